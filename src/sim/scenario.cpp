// scenario.cpp - runs the whole program from its entry on the headless machine.
#include "sim/scenario.h"

#include "game.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"

namespace tiltblox::sim {

RunResult runProgram() {
    RunResult result{"exit", 0, 0};
    resetGameState();
    try {
        result.status = programEntry();
    } catch (const headless::Stop& stop) {
        result.reason = stop.reason;
        result.status = stop.status;
    } catch (const NewGame&) {
        // The play-again question restarts inside the program; one that escapes is a fault.
        result.reason = "escaped-new-game";
        result.status = 1;
    }
    result.ticks = headless::virtualPit() / backend::pitCountsPerTick;
    headless::finishRun();
    return result;
}

bool parseClockText(const std::string& text, int& hours, int& minutes, int& seconds,
                    int& hundredths) {
    int values[4] = {0, 0, 0, 0};
    const char separators[4] = {':', ':', '.', '\0'};
    size_t pos = 0;
    for (int field = 0; field < 4; field++) {
        size_t start = pos;
        while (pos < text.size() && pos - start < 2 && text[pos] >= '0' && text[pos] <= '9') {
            values[field] = values[field] * 10 + (text[pos] - '0');
            pos++;
        }
        if (pos - start != 2) return false;
        if (field == 3) break;
        if (pos == text.size() && field == 2) break;  // the hundredths may be left out
        if (pos >= text.size() || text[pos] != separators[field]) return false;
        pos++;
    }
    if (pos != text.size()) return false;
    if (values[0] > 23 || values[1] > 59 || values[2] > 59) return false;
    hours = values[0];
    minutes = values[1];
    seconds = values[2];
    hundredths = values[3];
    return true;
}

}  // namespace tiltblox::sim
