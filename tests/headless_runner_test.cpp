// headless_runner_test.cpp - the headless machine (key scripts, stops, shots, PNG files) and the
// scenario runner tiltblox-sim.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "pngcheck.h"
#include "support/desktop.h"
#include "support/gametest.h"
#include "support/wholefile.h"

namespace tiltblox {
namespace {

using headless::ScriptKey;
using When = ScriptKey::When;

using test::readWhole;
using test::writeWhole;

// ---------------------------------------------------------------- key scripts

TEST(KeyScript, ReadsEveryFormOfWhenAndKey) {
    std::vector<ScriptKey> keys;
    std::string error;
    // The script mixes line ends, a comment, a blank line, padding around the fields and a last
    // line without a newline. None of these may add or lose a key, so exactly 15 come out.
    const std::string script =
        "# a comment\n"
        "\n"
        "12 y\r\n"
        "+5 left\n"
        "  wait   space  \n"
        "0 right\n+0 up\n+1 down\n7 enter\n8 escape\n9 backspace\n"
        "10 kp4\n11 kp5\n12 kp6\n13 Q\n14 #\n15 ?";
    ASSERT_TRUE(headless::parseKeyScript(script, keys, error)) << error;
    ASSERT_EQ(keys.size(), 15u);
    EXPECT_EQ(keys[0].when, When::atTick);
    EXPECT_EQ(keys[0].tick, 12u);
    EXPECT_EQ(keys[0].character, 'y');
    EXPECT_EQ(keys[0].scan, 0x15);
    EXPECT_EQ(keys[1].when, When::afterPrevious);
    EXPECT_EQ(keys[1].tick, 5u);
    EXPECT_EQ(keys[1].scan, scanLeft);
    EXPECT_EQ(keys[2].when, When::atWait);
    EXPECT_EQ(keys[2].character, ' ');
    EXPECT_EQ(keys[3].scan, scanRight);
    EXPECT_EQ(keys[4].scan, 0x48);
    EXPECT_EQ(keys[5].scan, 0x50);
    EXPECT_EQ(keys[6].character, 13);
    EXPECT_EQ(keys[7].character, 27);
    EXPECT_EQ(keys[8].character, 8);
    // The parser keeps the digit of a keypad key next to its scan code. Turning the pair into what
    // the game reads happens later, when the key is polled.
    EXPECT_EQ(keys[9].character, '4');
    EXPECT_EQ(keys[9].scan, 0x4B);
    EXPECT_EQ(keys[10].character, '5');
    EXPECT_EQ(keys[10].scan, 0x4C);
    EXPECT_EQ(keys[11].scan, 0x4D);
    EXPECT_EQ(keys[12].character, 'Q');
    EXPECT_EQ(keys[12].scan, 0x10);
    EXPECT_EQ(keys[13].character, '#');  // only a line's first field starts a comment
    EXPECT_EQ(keys[14].character, '?');
    for (const ScriptKey& key : keys) EXPECT_NE(key.scan, 0) << key.character;
}

// Parsing and polling give different values for the same key. The keypad centre is parsed as '5'
// with scan 0x4C, but pollKey hands it over as character 0 with scan 0xFF, and arrows also arrive
// with character 0.
TEST(KeyScript, ArrowsAndTheKeypadCentreReadAsTheGameExpects) {
    std::vector<ScriptKey> keys;
    std::string error;
    ASSERT_TRUE(headless::parseKeyScript("0 left\n0 right\n0 kp5\n", keys, error));
    headless::reset();
    headless::setKeys(keys);
    waitTicks(1);
    // The three initialisers run from left to right, so the polls take the keys in script order.
    KeyPress left = pollKey(), right = pollKey(), centre = pollKey();
    EXPECT_EQ(left.character, 0);
    EXPECT_EQ(left.scan, scanLeft);
    EXPECT_EQ(right.character, 0);
    EXPECT_EQ(right.scan, scanRight);
    EXPECT_EQ(centre.character, 0);
    EXPECT_EQ(centre.scan, 0xFF);
}

TEST(KeyScript, MalformedLinesAreReportedWithTheirNumber) {
    struct Case {
        const char* script;
        const char* where;
    };
    const Case cases[] = {
        {"12\n", "line 1"},
        {"y\n", "line 1"},
        {"0 y\n\n# note\nsoon y\n", "line 4"},
        {"0 y\n+ y\n", "line 2"},
        {"0 y\n+x y\n", "line 2"},
        {"-3 y\n", "line 1"},
        {"1.5 y\n", "line 1"},
        {"wait yes\n", "line 1"},
        {"wait LEFT\n", "line 1"},
        {"3 y z\n", "line 1"},
        {"99999999999999999999 y\n", "line 1"},
        {"0 \xC3\xA9\n", "line 1"},
    };
    for (const Case& c : cases) {
        // One key is put in beforehand, so that a failed parse which cleared the list or added to
        // it would change the size.
        std::vector<ScriptKey> keys = {{When::atTick, 1, 'k', 0x25}};
        std::string error;
        EXPECT_FALSE(headless::parseKeyScript(c.script, keys, error)) << c.script;
        EXPECT_NE(error.find(c.where), std::string::npos) << c.script << " -> " << error;
        EXPECT_EQ(keys.size(), 1u) << "keys are left alone on an error";
    }
}

// ---------------------------------------------------------------- the virtual machine

class HeadlessTest : public ::testing::Test {
protected:
    // The machine is reached through free functions, and its state outlives a single test.
    // Resetting it here keeps the clock, keys and stop tick of one test out of the next. The
    // folder member is built before SetUp and removed after the test body.
    void SetUp() override { headless::reset(); }
    test::ScratchFolder folder;
};

TEST_F(HeadlessTest, TheStopTickEndsTheRunWhereverTheClockPassesIt) {
    // The second wait would end at tick 59. The clock must stand at exactly 50 when Stop is
    // thrown, so a long wait is cut at the stop tick and not checked only once it is over.
    headless::setStopTick(50);
    waitTicks(49);
    try {
        waitTicks(10);
        FAIL() << "the wait passed the stop tick";
    } catch (const headless::Stop& stop) {
        EXPECT_EQ(stop.reason, "until");
        EXPECT_EQ(stop.status, 0);
    }
    EXPECT_EQ(headless::virtualTick(), 50u);

    // Clock reads alone also reach it.
    headless::reset();
    headless::setStopTick(2);
    // The loop has no exit of its own. It ends only because reading the time moves the virtual
    // clock on, which lets a program that polls the clock without waiting still reach its stop
    // tick.
    EXPECT_THROW(
        for (;;) secondsSinceMidnight(), headless::Stop);
    EXPECT_EQ(headless::virtualTick(), 2u);

    // A key wait that would jump past it stops at it too.
    headless::reset();
    headless::setStopTick(30);
    // The only key is due at tick 100 and the stop at 30, so the wait has to end at the earlier of
    // the two.
    headless::setKeys({{When::atTick, 100, 'a', 0x1E}});
    EXPECT_THROW(waitKey(), headless::Stop);
    EXPECT_EQ(headless::virtualTick(), 30u);
}

TEST_F(HeadlessTest, ExitEndsTheRunWithItsStatusAndSilencesTheSpeaker) {
    // MB plays in the background, so notes are still queued when the exit comes and the zero at
    // the end shows that they were dropped.
    ASSERT_TRUE(playTune("MBO1L32ABCD"));
    try {
        platformExit(3);
    } catch (const headless::Stop& stop) {
        EXPECT_EQ(stop.reason, "exit");
        EXPECT_EQ(stop.status, 3);
    }
    EXPECT_EQ(soundUnitsPending(), 0);
}

TEST_F(HeadlessTest, DisplayQueryGraphicsModeAndTextScreen) {
    EXPECT_EQ(queryDisplay().kind, 1);
    headless::setDisplayAvailable(false);
    EXPECT_EQ(queryDisplay().kind, 0);

    headless::reset();
    // A drawn box and page 1 chosen for both text and display give enterGraphicsMode something to
    // undo. Without them, the zeros checked below could simply be left over from the reset.
    fillBox(0, 0, 9, 9, 4);
    selectTextPage(page1Start);
    showPage(page1Start);
    enterGraphicsMode();
    EXPECT_TRUE(headless::graphicsOpen());
    EXPECT_EQ(readPixel(5, 5), 0);
    EXPECT_EQ(shownPage(), 0);
    EXPECT_EQ(textPage(), 0);
    leaveGraphicsMode();
    EXPECT_FALSE(headless::graphicsOpen());

    textScreenPrint(10, 5, "HELLO THERE");
    textScreenClear();
    textScreenPrint(1, 1, "BYE");
    // The first line is still listed after the clear, so textScreenLines is a record of what was
    // printed and not the present contents of the screen.
    EXPECT_EQ(headless::textScreenLines(), (std::vector<std::string>{"HELLO THERE", "BYE"}));
}

// A PNG file's rows and palette, read back by Python's zlib.
bool decodePng(const std::string& png, std::string& pixels, std::string& palette, int& width,
               int& height) {
    // Colour type 3 is PNG's palette form, in which a pixel is an index. Other types are refused
    // because the callers compare pixels with colour numbers from 0 to 15.
    testing::DecodedPng decoded;
    if (!testing::decodePng(png, decoded) || decoded.colourType != 3) return false;
    width = decoded.width;
    height = decoded.height;
    pixels = decoded.pixels;
    palette = decoded.palette;
    return true;
}

TEST_F(HeadlessTest, PngFilesHoldTheExactPixelsAndPalette) {
    // A busy picture: stripes, a gradient of every colour and noise that defeats matching.
    std::vector<uint8_t> picture(37 * 23);
    // A fixed seed and wrapping unsigned arithmetic give the same noise each time, so a failure
    // can be repeated.
    uint32_t noise = 12345;
    for (size_t i = 0; i < picture.size(); i++) {
        noise = noise * 1103515245 + 12345;
        // The first 300 pixels form stripes of seven: pixels 0 to 6 are colour 0, 105 to 111
        // colour 15, and 112 starts again at 0. The rest take bits 16 to 19 of the generator,
        // because its lowest four bits repeat every 16 steps and would give the compressor easy
        // matches.
        picture[i] = static_cast<uint8_t>(i < 300 ? (i / 7) % 16 : (noise >> 16) % 16);
    }
    ASSERT_TRUE(headless::writeIndexedPng(picture.data(), 37, 23, "small.png"));
    std::string pixels, palette;
    int width = 0, height = 0;
    ASSERT_TRUE(decodePng("small.png", pixels, palette, width, height));
    EXPECT_EQ(width, 37);
    EXPECT_EQ(height, 23);
    EXPECT_EQ(pixels, std::string(picture.begin(), picture.end()));
    ASSERT_EQ(palette.size(), 48u);
    for (int c = 0; c < 16; c++) {
        // The casts matter where char is signed: a palette byte of 0xAA would otherwise become
        // negative and spill ones over the higher colour bytes when combined.
        uint32_t rgb = (static_cast<uint8_t>(palette[3 * c]) << 16) |
                       (static_cast<uint8_t>(palette[3 * c + 1]) << 8) |
                       static_cast<uint8_t>(palette[3 * c + 2]);
        EXPECT_EQ(rgb, egaPalette[c]) << c;
    }

    // A whole page with long runs, as the game screens are.
    enterGraphicsMode();
    fillBox(0, 0, 639, 349, 1);
    for (int i = 0; i < 16; i++) fillBox(i * 40, i * 20, i * 40 + 39, i * 20 + 30, i);
    drawBox(3, 3, 636, 346, 15);
    ASSERT_TRUE(headless::writePagePng(0, "page.png"));
    ASSERT_TRUE(decodePng("page.png", pixels, palette, width, height));
    EXPECT_EQ(width, screenWidth);
    EXPECT_EQ(height, screenHeight);
    EXPECT_EQ(pixels, std::string(pagePixels(0), pagePixels(0) + pagePixelCount));
    // The page has 640 x 350 = 224,000 pixels, or 112,000 bytes even at four bits each. A file
    // below 20,000 bytes therefore shows that the long runs really are compressed.
    EXPECT_LT(readWhole("page.png").size(), 20000u);

    EXPECT_FALSE(headless::writePagePng(0, "no/such/folder/page.png"));
}

TEST_F(HeadlessTest, ShotsAreTakenWhenTheClockReachesTheirTick) {
    enterGraphicsMode();
    headless::requestShot(10, "at10.png");
    // A shot at the largest tick stands for the end of the run. The clock does not get there;
    // finishRun takes the picture.
    headless::requestShot(UINT64_MAX, "end.png");
    headless::requestPages(20, "both");
    fillBox(0, 0, 99, 99, 4);
    // The wait runs from before tick 10 to after it in one call, and the box is repainted only
    // afterwards. Finding colour 4 in the file shows that the shot was taken while the clock
    // passed, not at the next drawing or at the end.
    waitTicks(15);
    fillBox(0, 0, 99, 99, 2);  // after the shot at tick 10
    std::string pixels, palette;
    int w = 0, h = 0;
    ASSERT_TRUE(decodePng("at10.png", pixels, palette, w, h));
    EXPECT_EQ(pixels[0], 4);
    // The clock is at about tick 15 here, so the pages asked for at tick 20 must not exist yet.
    // The next wait carries it past 20, and one request then writes both pages, named by the
    // prefix and the page number.
    EXPECT_FALSE(std::ifstream("both0.png").good());
    waitTicks(10);
    ASSERT_TRUE(decodePng("both0.png", pixels, palette, w, h));
    EXPECT_EQ(pixels[0], 2);
    EXPECT_TRUE(std::ifstream("both1.png").good());
    EXPECT_FALSE(std::ifstream("end.png").good());
    fillBox(0, 0, 99, 99, 9);
    headless::finishRun();
    ASSERT_TRUE(decodePng("end.png", pixels, palette, w, h));
    EXPECT_EQ(pixels[0], 9);
}

// The same calls give the same files and the same sound log, byte for byte.
TEST_F(HeadlessTest, RunsRepeatExactly) {
    // Each run starts with a reset and the same start clock, so whatever the first run leaves
    // behind in the machine would show as a difference in the second.
    auto run = [](const std::string& shot) {
        headless::reset();
        headless::setStartClock(7, 30, 0, 0);
        headless::setKeys({{When::atTick, 5, 'a', 0x1E}, {When::afterPrevious, 3, 0xE0, scanLeft}});
        headless::requestShot(UINT64_MAX, shot);
        enterGraphicsMode();
        std::vector<SoundLogEntry> log;
        for (int i = 0; i < 40; i++) {
            // Seeding from the virtual clock in every round ties the colours, boxes, tones and
            // waits to the time. A drift of the clock between the two runs would soon spread into
            // the picture and the sound log.
            reseedFromClock();
            int colour = randomUpTo(15);
            fillBox(randomUpTo(600), randomUpTo(300), 639, 349, colour);
            // A tune starts in rounds 0, 7, 14 and so on, so single tones are also played while
            // background notes may be pending.
            if (i % 7 == 0) playTune("MBO1L64ABCDABCDDCAB");
            playTone(100 + colour, 0.5);
            pollKey();
            waitTicks(randomUpTo(3));
        }
        headless::finishRun();
        std::string text;
        for (const SoundLogEntry& e : soundLog())
            text += std::to_string(e.tick) + " " + std::to_string(static_cast<int>(e.kind)) + " " +
                    std::to_string(e.frequency) + " " + std::to_string(e.units) + "\n";
        // The closing timer value is part of the compared text, so a difference in it fails the
        // test even if no sound entry changed.
        return text + std::to_string(headless::virtualPit());
    };
    std::string first = run("first.png");
    std::string second = run("second.png");
    EXPECT_EQ(first, second);
    // Two empty logs would also be equal; this makes sure that the runs recorded something.
    EXPECT_GT(first.size(), 100u);
    EXPECT_EQ(readWhole("first.png"), readWhole("second.png"));
}

// ---------------------------------------------------------------- the runner

struct RunnerOutput {
    int status;
    std::string out;
    std::string err;
};

// Runs the scenario runner in the current folder with these arguments (separated by blanks)
// and this process's environment; one that has not ended within two minutes is stopped.
RunnerOutput runRunner(const std::string& arguments) {
    std::vector<std::string> argv{std::string(TILTBLOX_BINARY_DIR) + "/tiltblox-sim"};
    // Arguments are split at white space and no quoting is understood, so a file name passed
    // through here must not contain a blank.
    std::istringstream words(arguments);
    for (std::string word; words >> word;) argv.push_back(word);
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) environment.emplace_back(*variable);
    test::Program program = test::startProgram(argv, environment, ".");
    const test::Finished finished = test::waitForProgram(program, 120);
    return {finished.status, finished.out, finished.err};
}

TEST_F(HeadlessTest, RunnerRejectsBadArgumentsAndScriptsClearly) {
    writeWhole("bad.keys", "0 y\nlater n\n");
    // The list covers an unknown option, a missing value, clocks out of range or incomplete, ticks
    // that are no number or zero, shots without a tick or a name, and key files that are absent,
    // malformed or a folder. Each must give status 2 and a message on the error stream, with
    // nothing on standard output.
    const char* arguments[] = {
        "--frobnicate",      "--clock",           "--clock 25:00:00.00", "--clock 10:00",
        "--clock 10:00:00.5", "--until abc",       "--until 0",           "--shot 10",
        "--shot soon:a.png", "--shot 10:",        "--pages x",           "--keys missing.keys",
        "--keys bad.keys",   "--keys .",
    };
    for (const char* argument : arguments) {
        RunnerOutput output = runRunner(argument);
        EXPECT_EQ(output.status, 2) << argument;
        EXPECT_NE(output.err.find("tiltblox-sim: "), std::string::npos) << argument;
        EXPECT_EQ(output.out, "") << argument;
    }
    // The parser's line number has to reach the user through the runner's own message; the bad
    // word is on the second line of the file.
    EXPECT_NE(runRunner("--keys bad.keys").err.find("line 2"), std::string::npos);
    RunnerOutput help = runRunner("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage"), std::string::npos);
}

TEST_F(HeadlessTest, RunnerRunsRepeatExactly) {
    if (!std::ifstream("TILTBLOX.OV0").good() || !std::ifstream("TILTBLOX.OV1").good())
        GTEST_SKIP() << "the generated pictures are not built";
    writeWhole("play.keys",
               "# through the title into the first level\n"
               "wait space\nwait y\nwait n\n+40 left\n+3 left\n+20 right\n+9 space\n"
               "+30 right\n+30 right\n+5 space\n+60 left\n");
    // The two runs differ only in the names of their output files. As their printed output must be
    // equal too, the runner may not mention those names on a successful run.
    std::string common = "--clock 11:22:33.44 --keys play.keys --until 4000 --shot 500:";
    RunnerOutput first = runRunner(common + "a500.png --shot end:aend.png --pages 900:ap --sound a.sound");
    RunnerOutput second = runRunner(common + "b500.png --shot end:bend.png --pages 900:bp --sound b.sound");
    EXPECT_EQ(first.status, second.status);
    EXPECT_EQ(first.out, second.out);
    EXPECT_EQ(first.err, second.err);
    // The last line says where and why the run stopped.
    ASSERT_FALSE(first.out.empty());
    EXPECT_EQ(first.out.back(), '\n');
    // The search starts just before the final newline, so it finds the one that ends the previous
    // line. For "a\nb\n" it starts at index 2, finds index 1 and leaves "b\n". With a single line
    // nothing is found, and npos + 1 wraps to 0, which keeps the whole text.
    std::string last = first.out.substr(first.out.rfind('\n', first.out.size() - 2) + 1);
    if (last.size() == first.out.size()) last = first.out;
    EXPECT_EQ(last.rfind("ticks=", 0), 0u) << last;
    EXPECT_NE(last.find(" stopped="), std::string::npos) << last;
    for (const char* suffix : {"500.png", "end.png", "p0.png", "p1.png", ".sound"}) {
        std::string a = readWhole(std::string("a") + suffix);
        std::string b = readWhole(std::string("b") + suffix);
        // Only the sound log may be empty, since a run can be silent; an empty picture means that
        // it was not written.
        EXPECT_FALSE(a.empty() && std::string(suffix) != ".sound") << suffix;
        EXPECT_EQ(a, b) << suffix;
    }
    // Every sound line reads "tick tone|silence|bell frequency units", ticks never going back.
    std::istringstream lines(readWhole("a.sound"));
    std::string kind;
    long tick = 0, previous = 0, frequency = 0, units = 0;
    while (lines >> tick >> kind >> frequency >> units) {
        EXPECT_TRUE(kind == "tone" || kind == "silence" || kind == "bell") << kind;
        EXPECT_GE(tick, previous);
        EXPECT_GT(units, 0);
        previous = tick;
    }
    // The loop also ends at a field that cannot be read. Only reaching the end of the input shows
    // that every line had the expected four fields.
    EXPECT_TRUE(lines.eof());
}

TEST_F(HeadlessTest, RunnerStopsWhenTheScriptIsUsedUp) {
    if (!std::ifstream("TILTBLOX.OV0").good() || !std::ifstream("TILTBLOX.OV1").good())
        GTEST_SKIP() << "the generated pictures are not built";
    // No stop tick is given, so the run can only end by itself, at a wait for a key after the
    // single one has been used.
    writeWhole("short.keys", "wait space\n");
    RunnerOutput output = runRunner("--keys short.keys");
    EXPECT_EQ(output.status, 0);
    EXPECT_NE(output.out.find("stopped=keys"), std::string::npos) << output.out;
}

// An output that cannot be written is an error of the run, whichever option asked for it.
TEST_F(HeadlessTest, RunnerReportsOutputsItCannotWrite) {
    for (const char* option : {"--shot 10:no-such-folder/a.png", "--shot end:no-such-folder/a.png",
                               "--pages 10:no-such-folder/p", "--sound no-such-folder/a.sound"}) {
        RunnerOutput output = runRunner(std::string(option) + " --until 20");
        EXPECT_EQ(output.status, 2) << option;
        EXPECT_NE(output.err.find("tiltblox-sim: cannot write"), std::string::npos) << option << ": " << output.err;
        EXPECT_NE(output.err.find("no-such-folder/"), std::string::npos) << option << ": " << output.err;
    }
}

// A picture's name held by a link: the picture replaces the link and what it led to is left as
// it was; a FIFO at the name is refused at once rather than waited on.
TEST_F(HeadlessTest, RunnerReplacesLinksAtItsPicturesAndRefusesWhatIsNotAFile) {
    if (!std::ifstream("TILTBLOX.OV0").good() || !std::ifstream("TILTBLOX.OV1").good())
        GTEST_SKIP() << "the generated pictures are not built";
    struct LinkCase {
        const char* option;
        const char* name;
    };
    // Between them the cases cover single shots and page pairs, each taken both during the run and
    // at its end, as these could be written by different paths.
    for (const LinkCase c : {LinkCase{"--shot end:shot.png", "shot.png"}, LinkCase{"--shot 10:shot.png", "shot.png"},
                             LinkCase{"--pages 10:page", "page0.png"}, LinkCase{"--pages end:page", "page1.png"}}) {
        SCOPED_TRACE(c.option);
        writeWhole("kept.txt", "the player's own\n");
        // A page request writes both pages, so the page0.png case also leaves a page1.png behind.
        // It has to go before the next case, because symlink fails on a name that exists.
        std::remove(c.name);
        ASSERT_EQ(::symlink("kept.txt", c.name), 0);
        const RunnerOutput output = runRunner(std::string(c.option) + " --until 20");
        EXPECT_EQ(output.status, 0) << output.err;
        EXPECT_TRUE(readWhole("kept.txt") == "the player's own\n") << "written through the link";
        struct stat info {};
        // lstat looks at the name itself. stat would follow a surviving link to kept.txt, report a
        // regular file and hide the failure.
        ASSERT_EQ(::lstat(c.name, &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode)) << "the link is still there";
        testing::DecodedPng png;
        EXPECT_TRUE(testing::decodePng(c.name, png)) << "no picture at " << c.name;
        std::remove(c.name);
    }
    // Opening a FIFO for writing normally blocks until someone reads from it, and nobody does
    // here. A runner that simply opened the name would hang until the two-minute limit.
    ASSERT_EQ(::mkfifo("fifo.png", 0600), 0);
    for (const char* option : {"--shot end:fifo.png", "--shot 5:fifo.png"}) {
        SCOPED_TRACE(option);
        const RunnerOutput output = runRunner(std::string(option) + " --until 20");
        EXPECT_EQ(output.status, 2) << output.err;
        EXPECT_NE(output.err.find("tiltblox-sim: cannot write the picture"), std::string::npos) << output.err;
    }
    for (const std::string& name : {std::string("shot.png"), std::string("page0.png"), std::string("fifo.png")})
        for (int n = 0; n < 3; ++n)
            EXPECT_FALSE(std::ifstream(name + ".part" + std::to_string(n)).good()) << "a part was left: " << name;
}

// The tick count is reported in full, however long the virtual run.
TEST_F(HeadlessTest, RunnerReportsTicksBeyondThirtyTwoBits) {
    if (!std::ifstream("TILTBLOX.OV0").good() || !std::ifstream("TILTBLOX.OV1").good())
        GTEST_SKIP() << "the generated pictures are not built";
    // 2^32 is 4294967296, so the key is due 104 ticks beyond it and the stop comes 204 beyond. A
    // count cut to 32 bits would report ticks=204. The run is still short, because a wait for a
    // key jumps the virtual clock forward.
    writeWhole("late.keys", "4294967400 x\n");
    RunnerOutput output = runRunner("--keys late.keys --until 4294967500");
    EXPECT_EQ(output.status, 0) << output.err;
    EXPECT_EQ(output.out, "ticks=4294967500 stopped=until\n");
}

TEST_F(HeadlessTest, RunnerReportsTheStartUpFailureWithoutPictures) {
    // The results are ignored on purpose: a picture that was never built is as good as one just
    // removed.
    std::remove("TILTBLOX.OV0");
    std::remove("TILTBLOX.OV1");
    // Neither keys nor a stop tick are given, so the run has to end through the program's own
    // exit, and the requested sound log and end picture must still be written.
    RunnerOutput first = runRunner("--sound a.sound --shot end:a.png");
    RunnerOutput second = runRunner("--sound b.sound --shot end:b.png");
    EXPECT_EQ(first.out, second.out);
    EXPECT_EQ(first.status, second.status);
    EXPECT_NE(first.out.find("stopped=exit"), std::string::npos) << first.out;
    EXPECT_EQ(readWhole("a.sound"), readWhole("b.sound"));
    // Equality alone would also hold for two empty logs; the bell proves that the failure was
    // recorded.
    EXPECT_NE(readWhole("a.sound").find("bell"), std::string::npos);
    EXPECT_EQ(readWhole("a.png"), readWhole("b.png"));
}

}  // namespace
}  // namespace tiltblox
