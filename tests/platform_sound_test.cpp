// platform_sound_test.cpp - tunes, tones, the bell and the sound queue on the virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace tiltblox {
namespace {

// One sounded entry without its start tick, so an expected sequence can be written as a plain
// list. The defaulted comparison lets EXPECT_EQ match whole vectors.
struct Entry {
    SoundKind kind;
    int frequency;
    int units;
    bool operator==(const Entry&) const = default;
};

// GoogleTest finds this operator through Entry's namespace and prints entries with it when a
// comparison fails.
std::ostream& operator<<(std::ostream& out, const Entry& e) {
    const char* kind = e.kind == SoundKind::tone ? "tone" : e.kind == SoundKind::bell ? "bell" : "silence";
    return out << kind << " " << e.frequency << " " << e.units;
}

// Virtual time since an earlier clock reading, in sound units: counts times units per second,
// divided by counts per second. The result keeps its fraction, so the tests compare it against
// bounds.
double unitsSince(uint64_t pit) {
    return static_cast<double>(headless::virtualPit() - pit) * soundUnitsPerSecond / backend::pitHz;
}

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override { headless::reset(); }

    // Lets everything queued play out and returns what sounded, in order.
    static std::vector<Entry> played() {
        // A tick is a little under 22 units, so dividing by 20 overestimates the ticks needed, and
        // the 2 extra cover the cut fraction and a partly elapsed first tick. For 48 units this
        // waits 4 ticks, about 88 units.
        waitTicks(static_cast<int>(soundUnitsPending() / 20) + 2);
        std::vector<Entry> entries;
        for (const SoundLogEntry& e : soundLog()) entries.push_back({e.kind, e.frequency, e.units});
        return entries;
    }

    // Every note makes two entries, a tone and then a silence, so four notes give eight entries.
    static std::vector<Entry> notes(const std::vector<int>& frequencies, int tone, int gap) {
        std::vector<Entry> entries;
        for (int f : frequencies) {
            entries.push_back({SoundKind::tone, f, tone});
            entries.push_back({SoundKind::silence, 0, gap});
        }
        return entries;
    }
};

TEST_F(SoundTest, TunesQueueTheirNotesWithTheRightPitchesAndLengths) {
    struct Case {
        const char* tune;
        std::vector<Entry> entries;
    };
    // The lengths follow from 800 units divided by L, cut to a whole number, then seven eighths of
    // tone and one eighth of silence, each cut again. L3 gives 266, hence 232 and 33; L64 gives
    // 12, hence 10 and 1.
    const Case cases[] = {
        {"MBO0L4C", notes({65}, 175, 25)},
        {"MBO2L32ABCABCABCABC",
         notes({440, 494, 262, 440, 494, 262, 440, 494, 262, 440, 494, 262}, 21, 3)},
        {"MBL32O1CDEFCDEF", notes({131, 147, 165, 175, 131, 147, 165, 175}, 21, 3)},
        {"MBO0L16CDEFGAB", notes({65, 73, 82, 87, 98, 110, 123}, 43, 6)},
        {"MBO1L64CDEFGAB", notes({131, 147, 165, 175, 196, 220, 247}, 10, 1)},
        {"MBO2L1C", notes({262}, 700, 100)},
        {"MBO6L2CB", notes({4186, 7902}, 350, 50)},
        {"MBO3L3E", notes({659}, 232, 33)},
    };
    for (const Case& c : cases) {
        // Octave, length and mode outlast a tune, so each case starts from a fresh platform and an
        // empty log.
        headless::reset();
        uint64_t before = headless::virtualPit();
        EXPECT_TRUE(playTune(c.tune)) << c.tune;
        // Only a tune whose entries all find a place can return without the clock moving.
        if (c.entries.size() <= soundQueueCapacity) {
            EXPECT_EQ(headless::virtualPit(), before) << c.tune << " returns at once";
        }
        EXPECT_EQ(played(), c.entries) << c.tune;
    }
}

TEST_F(SoundTest, ALongTuneHoldsItsCallerUntilTheQueueHasRoom) {
    struct Case {
        const char* tune;
        size_t entries;     // two a note
        double toneUnits;   // of each note
        double gapUnits;
    };
    const Case cases[] = {
        {"MBO1L32CDEFGABCDEFGABCDEFGABCDEFGAB", 56, 21, 3},
        {"MBO1L32CDEFGABCDEFGABCDEFGABCDEFG", 52, 21, 3},  // the bonus-square jingle
        {"MBO1L16ABCDEFGGFEDCBAABCDEFG", 42, 43, 6},
        {"MBO1L32ABCDEFGABCDEFGABCDE", 38, 21, 3},  // fills the queue exactly
    };
    for (const Case& c : cases) {
        headless::reset();
        uint64_t before = headless::virtualPit();
        // The call comes back once its last entry has a place. With 56 entries, 38 are then
        // waiting and one is sounding, so 56 - 38 - 1 = 17 have finished.
        ASSERT_TRUE(playTune(c.tune));
        // Entries beyond the 38 places must wait; the first leaves the queue as it starts.
        size_t sounded = c.entries - soundQueueCapacity - 1;
        // Here the unsigned subtraction above has wrapped below zero; nothing needs to finish
        // before a tune of exactly 38 entries is queued.
        if (c.entries == soundQueueCapacity) sounded = 0;
        EXPECT_EQ(soundLog().size(), sounded + 1) << c.tune;
        // Entries alternate from a tone, so 17 finished ones are 9 tones and 8 silences: 9 * 21 +
        // 8 * 3 = 213 units of waiting.
        double tones = static_cast<double>((sounded + 1) / 2);
        double waited = unitsSince(before);
        double want = tones * c.toneUnits + static_cast<double>(sounded / 2) * c.gapUnits;
        EXPECT_GE(waited, want) << c.tune;
        // The upper bound shows that the caller is released as soon as a place comes free, not an
        // entry later.
        EXPECT_LT(waited, want + 1) << c.tune;
        EXPECT_EQ(played().size(), c.entries) << c.tune;
    }
}

TEST_F(SoundTest, JinglesStartedBackToBackPlayOneAfterTheOther) {
    ASSERT_TRUE(playTune("MBO1L32ABCD"));
    // The two tunes make 8 + 24 = 32 entries, which fit the queue together. The O2 here must not
    // change the pitch of the O1 notes still waiting.
    ASSERT_TRUE(playTune("MBO2L32ABCABCABCABC"));
    std::vector<Entry> want = notes({220, 247, 131, 147}, 21, 3);
    std::vector<Entry> second = notes({440, 494, 262, 440, 494, 262, 440, 494, 262, 440, 494, 262}, 21, 3);
    want.insert(want.end(), second.begin(), second.end());
    EXPECT_EQ(played(), want);
    // Each entry starts when the one before has ended: 24 units for every note.
    const std::vector<SoundLogEntry>& log = soundLog();
    for (size_t i = 0; i < log.size(); i++) {
        // The integer division counts whole notes and the remainder adds the tone of the current
        // one. Entry 3 starts at 24 + 21 = 45 units, which falls in tick 2. The ticks are
        // absolute, which works because the fixture's reset starts the clock at zero.
        double start = (i / 2) * 24.0 + (i % 2) * 21.0;
        uint32_t tick = static_cast<uint32_t>(start * backend::pitHz / soundUnitsPerSecond / 65536);
        EXPECT_EQ(log[i].tick, tick) << i;
    }
}

TEST_F(SoundTest, TextsOutsideTheTuneSubsetAreRejectedWholly) {
    // Many of these begin with a valid part, such as the A in MBA#, so a player that queued notes
    // while still reading would leave something pending. O7, L0 and L65 lie just outside the
    // ranges whose ends, O0, O6, L1 and L64, the table of valid tunes uses.
    const char* tunes[] = {"MBO1L32ABCDX", "MFO1A",  "MNA",   "MLA",  "MSA",  "MBT120A", "MBP4",
                           "MBA#",         "MBA+",   "MBA-",  "MBA.", "MBO7A", "MBL0A",   "MBL65A",
                           "MBOA",         "MBLA",   "MBA8",  "M",    "MX",   "mbo1a",   "MB O1A",
                           "MB>A",         "MBN10",  "MBO1L999999999999A"};
    for (const char* tune : tunes) {
        headless::reset();
        EXPECT_FALSE(playTune(tune)) << tune;
        EXPECT_EQ(soundUnitsPending(), 0) << tune;
        // Nothing pending is not enough: a note that had already started would show up in the log.
        waitTicks(5);
        EXPECT_TRUE(soundLog().empty()) << tune;
    }
    // A rejected text leaves the settings alone: "MB" in it does not switch to background.
    headless::reset();
    EXPECT_FALSE(playTune("MBO2X"));
    playTone(200, 1);
    uint64_t before = headless::virtualPit();
    playTone(300, 0.5);  // foreground: waits for the first tone
    // The second tone is only 11 units long, so a wait of this size can come only from the 22
    // units of the first.
    EXPECT_GE(unitsSince(before), 21.9);
}

TEST_F(SoundTest, SettingsCarryOverFromOneTuneToTheNext) {
    // A text with settings and no notes is valid and queues nothing; the bare C after it takes its
    // octave, length and background mode from here.
    ASSERT_TRUE(playTune("MBO2L16"));
    ASSERT_TRUE(playTune("C"));
    EXPECT_EQ(played(), notes({262}, 43, 6));
}

TEST_F(SoundTest, TonesRoundTheirLengthToWholeUnits) {
    ASSERT_TRUE(playTune("MB"));
    struct Case {
        double frequency, ticks;
        std::vector<Entry> entries;
    };
    // One tick is just under 22 units: 0.1 ticks is about 2.2 and becomes 2, while 0.01 is about
    // 0.2 and becomes no entry at all. Frequencies below 37 turn into silence of the same length,
    // and 36.9 shows that the limit is tested before the pitch is rounded.
    const Case cases[] = {
        {100, 0.1, {{SoundKind::tone, 100, 2}}},
        {100, 0.05, {{SoundKind::tone, 100, 1}}},
        {200, 1, {{SoundKind::tone, 200, 22}}},
        {200, 0.5, {{SoundKind::tone, 200, 11}}},
        {300, 0.5, {{SoundKind::tone, 300, 11}}},
        {100, 0.01, {}},
        {100, 0, {}},
        {100, -3, {}},
        {30, 1, {{SoundKind::silence, 0, 22}}},
        {36.9, 2, {{SoundKind::silence, 0, 44}}},
        {37, 1, {{SoundKind::tone, 37, 22}}},
        {440.6, 1, {{SoundKind::tone, 441, 22}}},
    };
    for (const Case& c : cases) {
        // Only the log is cleared, because a full reset would bring back foreground mode and the
        // tones would wait.
        clearSoundLog();
        uint64_t before = headless::virtualPit();
        playTone(c.frequency, c.ticks);
        EXPECT_EQ(headless::virtualPit(), before) << "background tones return at once";
        EXPECT_EQ(played(), c.entries) << c.frequency << " Hz " << c.ticks << " ticks";
    }
}

TEST_F(SoundTest, ForegroundTonesWaitForTheQueueAndBackgroundTonesDoNot) {
    // Foreground mode is in force from the start of the platform.
    playTone(200, 1);
    uint64_t before = headless::virtualPit();
    playTone(300, 1);
    EXPECT_GE(unitsSince(before), 21.9);
    // The call returns when its own tone starts; waiting for that tone to end as well would take
    // about 44 units.
    EXPECT_LT(unitsSince(before), 23);

    headless::reset();
    ASSERT_TRUE(playTune("MBO1L32A"));
    before = headless::virtualPit();
    playTone(300, 1);
    playTone(200, 1);
    EXPECT_EQ(headless::virtualPit(), before);
    // Tones from playTone carry no silence after them, unlike the notes of a tune.
    std::vector<Entry> want = notes({220}, 21, 3);
    want.push_back({SoundKind::tone, 300, 22});
    want.push_back({SoundKind::tone, 200, 22});
    EXPECT_EQ(played(), want);

    // A tone to a full queue waits until an entry has started.
    headless::reset();
    ASSERT_TRUE(playTune("MB"));
    for (int i = 0; i < soundQueueCapacity; i++) playTone(100 + i, 1);  // one sounds, 37 wait
    before = headless::virtualPit();
    // This tone takes the last free place, so it is the next one that finds the queue full and
    // waits for the first 22 units to end.
    playTone(500, 1);
    playTone(600, 1);
    EXPECT_GE(unitsSince(before), 22);
    EXPECT_LT(unitsSince(before), 23);
}

TEST_F(SoundTest, ForegroundTunesReturnWhenTheyHavePlayedOut) {
    uint64_t before = headless::virtualPit();
    ASSERT_TRUE(playTune("O2L16AB"));
    // Two L16 notes of 43 + 6 units make 98, so the wait includes the silence after the last note.
    EXPECT_GE(unitsSince(before), 98);
    EXPECT_EQ(soundUnitsPending(), 0);
}

TEST_F(SoundTest, TheBellSoundsAfterTheJingleBeforeIt) {
    ASSERT_TRUE(playTune("MBO1L32ABCD"));
    uint64_t before = headless::virtualPit();
    beep();
    EXPECT_GE(unitsSince(before), 96);  // the jingle has played out
    std::vector<Entry> entries = played();
    // Four notes give eight entries, and the bell is the ninth. It starts no earlier than 96
    // units, which lies in tick 4.
    ASSERT_EQ(entries.size(), 9u);
    EXPECT_EQ(entries.back().kind, SoundKind::bell);
    EXPECT_GT(entries.back().units, 0);
    EXPECT_GT(entries.back().frequency, 0);
    EXPECT_GE(soundLog().back().tick, 4u);

    // Two bells in a row sound one after the other.
    headless::reset();
    beep();
    beep();
    ASSERT_EQ(played().size(), 2u);
    EXPECT_GT(soundLog()[1].tick, soundLog()[0].tick);
}

TEST_F(SoundTest, ResetSilencesTheQueueAndRestoresForegroundMode) {
    ASSERT_TRUE(playTune("MBO1L32ABCDABCDABCD"));
    // One tick is about 22 units, so the reset comes while the tune is under way, with most of its
    // 24 entries still waiting.
    waitTicks(1);
    resetSound();
    EXPECT_EQ(soundUnitsPending(), 0);
    EXPECT_EQ(soundUnitsUntilNextStart(), 0);
    size_t sounded = soundLog().size();
    // Twenty ticks are over 430 units and the whole tune is 288, so any entry that survived the
    // reset would have sounded by now.
    waitTicks(20);
    EXPECT_EQ(soundLog().size(), sounded);
    playTone(200, 1);
    uint64_t before = headless::virtualPit();
    playTone(200, 1);
    EXPECT_GE(unitsSince(before), 21.9);
}

TEST_F(SoundTest, PullReportsWhatSoundedAndSilenceWhenIdle) {
    SoundSpan spans[8];
    // An idle pull still fills the whole time asked for, with a single span of silence.
    ASSERT_EQ(soundPull(10, spans, 8), 1);
    EXPECT_EQ(spans[0].kind, SoundKind::silence);
    EXPECT_DOUBLE_EQ(spans[0].units, 10);

    ASSERT_TRUE(playTune("MBO2L32AB"));
    EXPECT_DOUBLE_EQ(soundUnitsPending(), 48);
    // The first tone starts as soon as it is queued, so the next start is that of the silence 21
    // units later.
    EXPECT_DOUBLE_EQ(soundUnitsUntilNextStart(), 21);
    // Pulling moves playback on by the time asked for and cuts the last span to fit: 21 + 3 + 6 =
    // 30. The second tone keeps 15 units, and with its silence of 3 that leaves 18 pending.
    int count = soundPull(30, spans, 8);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(spans[0].kind, SoundKind::tone);
    EXPECT_EQ(spans[0].frequency, 440);
    EXPECT_DOUBLE_EQ(spans[0].units, 21);
    EXPECT_EQ(spans[1].kind, SoundKind::silence);
    EXPECT_DOUBLE_EQ(spans[1].units, 3);
    EXPECT_EQ(spans[2].frequency, 494);
    EXPECT_DOUBLE_EQ(spans[2].units, 6);
    EXPECT_DOUBLE_EQ(soundUnitsUntilNextStart(), 15);
    EXPECT_DOUBLE_EQ(soundUnitsPending(), 18);

    // The last silence of the tune and the idle time after it are one span.
    count = soundPull(40, spans, 8);
    ASSERT_EQ(count, 2);
    EXPECT_DOUBLE_EQ(spans[0].units, 15);
    EXPECT_EQ(spans[1].kind, SoundKind::silence);
    // 3 units of the tune's silence and 22 idle units.
    EXPECT_DOUBLE_EQ(spans[1].units, 25);
    EXPECT_EQ(soundUnitsPending(), 0);
}

}  // namespace
}  // namespace tiltblox
