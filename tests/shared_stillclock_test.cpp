// shared_stillclock_test.cpp - the game's clock that stands still while the machine's runs on
// (the help card, a hidden page): it never runs back, it stays where it stopped, and it goes
// on behind the machine's by exactly the time it stood.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/backend.h"
#include "platform/shared/stillclock.h"

namespace tiltblox {
namespace {

constexpr uint64_t second = backend::pitHz;

struct Step {
    enum What { look, stand, goOn } what;
    double at;         // the machine's time, in seconds
    double game;       // what the game's clock then says, in seconds
    double behind;     // and how far it is behind the machine's
};

struct ClockCase {
    const char* what;
    std::vector<Step> steps;
};

TEST(SharedStillClockTest, StandsStillAndGoesOnBehindByTheTimeItStood) {
    const ClockCase cases[] = {
        {"never still", {{Step::look, 0, 0, 0}, {Step::look, 5, 5, 0}}},
        {"once",
         {{Step::look, 2, 2, 0}, {Step::stand, 3, 3, 0}, {Step::look, 4, 3, 1}, {Step::look, 9, 3, 6},
          {Step::goOn, 10, 3, 7}, {Step::look, 12, 5, 7}}},
        {"twice, the stands adding up",
         {{Step::stand, 1, 1, 0}, {Step::goOn, 2, 1, 1}, {Step::look, 3, 2, 1}, {Step::stand, 4, 3, 1},
          {Step::goOn, 7, 3, 4}, {Step::look, 8, 4, 4}}},
        {"standing when already still changes nothing",
         {{Step::stand, 1, 1, 0}, {Step::stand, 3, 1, 2}, {Step::goOn, 4, 1, 3}, {Step::look, 5, 2, 3}}},
        {"going on when not still changes nothing",
         {{Step::goOn, 1, 1, 0}, {Step::look, 2, 2, 0}, {Step::stand, 2, 2, 0}, {Step::goOn, 3, 2, 1},
          {Step::goOn, 6, 5, 1}}},
    };
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(c.what);
        StillClock clock;
        double lastGame = 0;
        for (const Step& step : c.steps) {
            const uint64_t now = static_cast<uint64_t>(step.at * second);
            if (step.what == Step::stand) standStillAt(clock, now);
            if (step.what == Step::goOn) goOnAt(clock, now);
            const double game = static_cast<double>(gameTimeAt(clock, now)) / second;
            EXPECT_DOUBLE_EQ(game, step.game) << "at " << step.at << " s";
            EXPECT_DOUBLE_EQ(static_cast<double>(gameTimeBehind(clock, now)) / second, step.behind)
                << "at " << step.at << " s";
            EXPECT_GE(game, lastGame) << "the game's clock ran back at " << step.at << " s";
            lastGame = game;
        }
    }
}

}  // namespace
}  // namespace tiltblox
