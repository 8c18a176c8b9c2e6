// bodies.cpp - the readers of pictures, saved games, score boards, key scripts and recordings,
// driven with arbitrary bytes through the game's own code on the headless machine.
#include "bodies.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "platform/shared/recording.h"
#include "reference.h"
#include "sim/scenario.h"
#include "textcheck.h"

namespace tiltblox::reliability {

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- the work folder

std::string workFolder;

void removeWorkFolder() {
    if (workFolder.empty()) return;
    std::error_code error;
    fs::current_path(fs::temp_directory_path(error), error);
    fs::remove_all(workFolder, error);
}

// A private folder, holding copies of the two pictures, made the current directory on the
// first use; the game's files are written there.
void enterWorkFolder() {
    if (!workFolder.empty()) return;
    std::error_code error;
    std::string pattern = (fs::temp_directory_path(error) / "tiltblox-fuzz-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) {
        std::perror("tiltblox fuzz: cannot make a work folder");
        std::abort();
    }
    workFolder = name.data();
    for (const char* picture : {gamePictureFile, titlePictureFile}) {
        fs::copy_file(fs::path(TILTBLOX_PICTURE_DIR) / picture, fs::path(workFolder) / picture, error);
    }
    fs::current_path(workFolder, error);
    std::atexit(removeWorkFolder);
}

bool writeBytes(const char* name, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(name, "wb");
    if (file == nullptr) return false;
    const bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

std::string readBytes(const char* name) {
    std::string content;
    if (!readFileLimited(name, content, 1u << 24)) return "<unreadable>";
    return content;
}

// The play field as start-up leaves it; prepared once and kept while the sprites and
// tables it made are still there.
void ensureGameScreen() {
    enterWorkFolder();
    if (tables.pageStart[1] == page1Start && sprites.cellSprites[7].width > 0) return;
    headless::reset();
    resetGameState();
    enterGraphicsMode();
    preparePlayField();
}

headless::ScriptKey keyAtWait(char character) {
    return headless::ScriptKey{headless::ScriptKey::When::atWait, 0, static_cast<unsigned char>(character), 0};
}

// Runs a game routine with these keys, each given at the next key wait. The answer is the
// reason the headless machine stopped the run, or "" when the routine returned.
template <typename Routine>
std::string runWithKeys(const std::string& keys, Routine routine) {
    std::vector<headless::ScriptKey> script;
    for (char c : keys) script.push_back(keyAtWait(c));
    flushKeyboard();
    headless::setKeys(script);
    headless::setStopTick(0);
    try {
        routine();
    } catch (const headless::Stop& stop) {
        return stop.reason + " " + std::to_string(stop.status);
    }
    return "";
}

// ---------------------------------------------------------------- pictures

const uint8_t* patternPage(int page) {
    static std::vector<uint8_t> patterns[2];
    std::vector<uint8_t>& pattern = patterns[page];
    if (pattern.empty()) {
        pattern.resize(pagePixelCount);
        for (int i = 0; i < pagePixelCount; ++i) pattern[i] = static_cast<uint8_t>((i * 5 + i / screenWidth * 3 + page * 7) & 15);
    }
    return pattern.data();
}

// ---------------------------------------------------------------- saved games

// The game resumes after the saved level with the quota 50 x level + 550 in 16 bits: the
// highest level it can resume from is 644 (a quota of 32750).
constexpr double highestResumedLevel = 644;

// A file exactly as the game writes it: three lines of blank, digits without a leading
// zero (or the single digit 0), blank, carriage return and line feed.
bool strictSavedGame(const std::string& content, double values[3]) {
    size_t pos = 0;
    for (int line = 0; line < 3; ++line) {
        if (pos >= content.size() || content[pos] != ' ') return false;
        ++pos;
        const size_t first = pos;
        double value = 0;
        while (pos < content.size() && content[pos] >= '0' && content[pos] <= '9') value = value * 10 + (content[pos++] - '0');
        const size_t digits = pos - first;
        if (digits == 0 || digits > 15 || (digits > 1 && content[first] == '0')) return false;
        if (content.compare(pos, 3, " \r\n") != 0) return false;
        pos += 3;
        values[line] = value;
    }
    return pos == content.size();
}

// ---------------------------------------------------------------- score boards

// Checks a board file as the game writes it: a header of four numbers and five entries of
// initials, level and score, scores in descending order. Answers what is wrong, or "".
std::string boardFault(const std::string& content, const std::string& expectInitials, double expectScore) {
    std::vector<std::string> lines = splitAt(content, "\r\n");
    if (lines.size() != 7 || !lines[6].empty()) return "the board written has not six CR LF lines";
    std::vector<std::string> header = splitAt(lines[0], ",");
    if (header.size() != 4) return "the board header has not four fields";
    for (const std::string& field : header) {
        if (!digitsOnly(unscrambled(field))) return "a board header field is not a number";
    }
    double previous = INFINITY;
    bool found = false;
    bool tied = false;
    for (int rank = 1; rank <= 5; ++rank) {
        std::vector<std::string> fields = splitAt(lines[rank], ",");
        if (fields.size() != 3) return "board entry " + std::to_string(rank) + " has not three fields";
        const std::string initials = unscrambled(fields[0]);
        std::string level = unscrambled(fields[1]);
        const std::string score = unscrambled(fields[2]);
        if (initials.empty() || initials.size() > 3) return "board entry " + std::to_string(rank) + " has no initials or more than 3";
        if (!level.empty() && level[0] == ' ') level.erase(0, 1);
        if (!digitsOnly(level)) return "board entry " + std::to_string(rank) + " has a level that is not a number";
        if (!digitsOnly(score)) return "board entry " + std::to_string(rank) + " has a score that is not a number: " + score;
        const double value = std::strtod(score.c_str(), nullptr);
        if (value > previous) return "the board written is not in descending order of score";
        previous = value;
        if (initials == expectInitials && value == expectScore) found = true;
        if (value == expectScore) tied = true;
    }
    // A new entry that ties a score already there may be sorted off the end of a board
    // whose file was not in order, as the bubbling of equal scores decides.
    if (!found && !tied) return "the new entry is not on the board written";
    return "";
}

// ---------------------------------------------------------------- key scripts

struct KeyName {
    const char* name;
    int character;
    int scan;
};
constexpr KeyName keyNames[] = {
    {"left", 0xE0, 0x4B}, {"right", 0xE0, 0x4D}, {"up", 0xE0, 0x48},     {"down", 0xE0, 0x50},
    {"space", ' ', 0x39}, {"enter", 13, 0x1C},   {"escape", 27, 0x01},   {"backspace", 8, 0x0E},
    {"kp4", '4', 0x4B},   {"kp5", '5', 0x4C},    {"kp6", '6', 0x4D},
};

// Writes keys back as script lines, so that they can be read again.
bool scriptOf(const std::vector<headless::ScriptKey>& keys, std::string& text) {
    for (const headless::ScriptKey& key : keys) {
        switch (key.when) {
            case headless::ScriptKey::When::atTick: text += std::to_string(key.tick); break;
            case headless::ScriptKey::When::afterPrevious: text += "+" + std::to_string(key.tick); break;
            case headless::ScriptKey::When::atWait: text += "wait"; break;
        }
        text += " ";
        const char* name = nullptr;
        for (const KeyName& named : keyNames) {
            if (named.character == key.character && named.scan == key.scan) name = named.name;
        }
        if (name != nullptr) text += name;
        else if (key.character > ' ' && key.character < 127) text += static_cast<char>(key.character);
        else return false;
        text += "\n";
    }
    return true;
}

bool sameKeys(const std::vector<headless::ScriptKey>& a, const std::vector<headless::ScriptKey>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].when != b[i].when || a[i].tick != b[i].tick || a[i].character != b[i].character ||
            a[i].scan != b[i].scan) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string pictureInput(const uint8_t* data, size_t size) {

    // Page and position from header bytes the loader does not read; a game picture (zeros
    // there) goes to page 0 at (0, 0) as the game loads it.
    const uint8_t spare[4] = {size > 68 ? data[68] : uint8_t{0}, size > 70 ? data[70] : uint8_t{0},
                              size > 71 ? data[71] : uint8_t{0}, size > 72 ? data[72] : uint8_t{0}};
    const int page = spare[0] & 1;
    const int x = static_cast<int8_t>(spare[1]) * 5 + (spare[2] & 7);
    const int y = static_cast<int8_t>(spare[3]) * 3;

    // The text page starts from a known pattern; the other page must not even be touched.
    std::memcpy(pagePixelsForWriting(page), patternPage(page), pagePixelCount);
    const uint64_t otherBefore = pageGeneration(1 - page);
    static std::vector<uint8_t> expected(pagePixelCount);
    std::memcpy(expected.data(), patternPage(page), pagePixelCount);
    const int expectedResult = referenceDecode(data, size, x, y, expected.data());

    selectTextPage(page == 1 ? page1Start : page0Start);
    const int result = decodePicture(data, size, x, y);
    selectTextPage(page0Start);

    if (result != expectedResult) {
        return "decodePicture answered " + std::to_string(result) + ", expected " + std::to_string(expectedResult);
    }
    if (pageGeneration(1 - page) != otherBefore) {
        return "decodePicture changed the page that is not the text page";
    }
    const uint8_t* decoded = pagePixels(page);
    if (std::memcmp(decoded, expected.data(), pagePixelCount) == 0) return "";
    for (int i = 0; i < pagePixelCount; ++i) {
        if (decoded[i] != expected[i]) {
            return "pixel (" + std::to_string(i % screenWidth) + ", " + std::to_string(i / screenWidth) + ") is " +
                   std::to_string(decoded[i]) + ", expected " + std::to_string(expected[i]);
        }
    }
    return "";
}

std::string savedGameInput(const uint8_t* data, size_t size) {
    ensureGameScreen();
    if (!writeBytes(savedGameFile, data, size)) return "cannot write the saved game";
    const std::string content(reinterpret_cast<const char*>(data), size);

    game.level = 0;
    game.score = 0;
    game.bonusBase = 0;
    selectTextPage(page1Start);
    const uint64_t page0Before = pageGeneration(0);
    const std::string stopped = runWithKeys("l", [] { offerSavedGame(); });
    selectTextPage(page0Start);

    if (!stopped.empty()) return "the saved-game offer stopped the run (" + stopped + ")";
    if (pageGeneration(0) != page0Before) return "the saved-game offer drew on the play page";
    if (readBytes(savedGameFile) != content) return "loading the saved game changed its file";
    const double level = game.level;
    const double score = game.score;
    const double base = game.bonusBase;
    if (level < 0 || level > highestResumedLevel) return "loaded level " + std::to_string(level) + " out of range";
    if (!std::isfinite(score) || score < 0 || score != std::floor(score)) return "loaded score is not a whole number";
    if (!std::isfinite(base) || base < 0 || std::fmod(base, 5000) != 0) return "loaded bonus base is not a multiple of 5000";

    double values[3];
    if (strictSavedGame(content, values) && values[0] <= highestResumedLevel && std::fmod(values[2], 5000) == 0 &&
        (level != values[0] || score != values[1] || base != values[2])) {
        return "a saved game as the game writes it was not loaded";
    }
    return "";
}

std::string scoreBoardInput(const uint8_t* data, size_t size) {
    ensureGameScreen();
    if (!writeBytes(scoreBoardFile, data, size)) return "cannot write the score board";
    const std::string content(reinterpret_cast<const char*>(data), size);

    if (size % 2 == 0) {
        game.boardMode = 0;
        const std::string stopped = runWithKeys("x", [] { showScoreBoardDuringPlay(); });
        if (!stopped.empty()) return "the board during play stopped the run (" + stopped + ")";
        if (textPage() != 0 || shownPage() != 0) return "the board during play did not give the play page back";
        if (readBytes(scoreBoardFile) != content) return "showing the board during play changed its file";
        return "";
    }

    // After a game with a score that beats every board the game can have written: the
    // initials ABC are typed, the board shown again, a key, then N at the play-again question.
    constexpr double newScore = 999999;
    game.boardMode = 1;
    game.score = newScore;
    game.level = 7;
    game.soundOff = 1;
    const std::string stopped = runWithKeys("ABCxn", [] { showScoreBoardAfterGame(); });
    game.boardMode = 0;
    game.soundOff = 0;
    game.score = 0;
    if (stopped != "exit 0") return "the board after a game did not end at the program exit (" + stopped + ")";
    const std::string written = readBytes(scoreBoardFile);
    if (written == content) return "";  // the board held only higher scores
    return boardFault(written, "ABC", newScore);
}

std::string keyScriptInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const headless::ScriptKey sentinel{headless::ScriptKey::When::atTick, 12345, 'z', 0x2C};
    std::vector<headless::ScriptKey> keys{sentinel};
    std::string error = "untouched";
    const bool ok = headless::parseKeyScript(text, keys, error);
    if (!ok) {
        if (error.empty() || error.rfind("line ", 0) != 0) return "a refused script without a line number in its error";
        if (keys.size() != 1 || !sameKeys(keys, {sentinel})) return "a refused script changed the keys";
        return "";
    }
    if (!error.empty()) return "an accepted script left an error text";
    for (const headless::ScriptKey& key : keys) {
        if (key.character < 1 || key.character > 255 || key.scan < 0 || key.scan > 255) return "a key out of range";
        if (key.when != headless::ScriptKey::When::atWait && key.tick > 999999999999ull) return "a tick count of more than twelve digits";
    }
    std::string again;
    if (!scriptOf(keys, again)) return "an accepted key that cannot be written back";
    std::vector<headless::ScriptKey> reread;
    std::string rereadError;
    if (!headless::parseKeyScript(again, reread, rereadError)) return "the keys written back are refused: " + rereadError;
    if (!sameKeys(keys, reread)) return "the keys written back read differently";
    return "";
}

std::string recordingInput(const uint8_t* data, size_t size) {
    enterWorkFolder();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    recording::Summary summary;
    std::string error;
    const bool readable = recording::summarize(bytes, summary, error);
    if (!readable) {
        if (error.empty()) return "a refused recording without a reason";
        std::string ignored;
        if (capture::startReplay(bytes, ignored)) return "a refused recording was replayed";
        return "";
    }
    if (summary.wholeBytes > size) return "more whole records than bytes";
    // What was read whole reads the same on its own.
    recording::Summary again;
    if (!recording::summarize(bytes.substr(0, summary.wholeBytes), again, error) || again.records != summary.records ||
        again.ticks != summary.ticks)
        return "the whole records read differently on their own";

    for (const char* name : {savedGameFile, scoreBoardFile, restartMarkerFile}) std::remove(name);
    headless::reset();
    headless::setStopTick(summary.ticks + 4 * 1092 + 1);
    if (!capture::startReplay(bytes, error)) return "a readable recording was not replayed: " + error;
    const sim::RunResult result = sim::runProgram();
    const capture::Verdict verdict = capture::verdict();
    capture::stop();
    if (result.reason == "escaped-new-game") return "the replayed game escaped its restart";
    if (verdict.state == capture::Verdict::running && result.reason == "until")
        return "the replay ran on past the recording";
    if (verdict.state != capture::Verdict::running && verdict.why.empty()) return "a verdict without a reason";
    return "";
}

}  // namespace tiltblox::reliability
