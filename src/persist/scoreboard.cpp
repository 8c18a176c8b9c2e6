// scoreboard.cpp - the top-5 score board: its scrambled file, its display and the initials entry.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "game.h"

namespace tiltblox {

// Every field of the board file is scrambled with this key; files written with another key
// cannot be read back, so it never changes.
constexpr char scoreBoardKey[9] = "Tb7kWq2X";
static_assert(std::char_traits<char>::length(scoreBoardKey) == 8, "the board key has 8 characters");

namespace {

// The four header integers: file layout version, entries, fields per entry, spare.
constexpr const char* boardHeader[4] = {"1", "5", "3", "0"};

// The board is a few hundred bytes; its entries are looked for in this much of the file.
constexpr size_t scoreBoardReadLimit = 64 * 1024;
constexpr size_t longestLevelText = 5;
constexpr size_t longestScoreText = 16;

// The board in memory, elements 1..6 (6 holds the new entry while it is sorted in).
std::string boardInitials[7];
std::string boardLevel[7];
std::string boardScore[7];
double boardValue[7];

// The last rewrite after a new entry did not happen: the board in memory is the one to show.
bool boardFromMemory = false;
// The last read found a board in the file (its header or an entry): a file the game wrote.
bool boardFound = false;

std::string scrambled(std::string text) {
    scramble(text, scoreBoardKey);
    return text;
}

void setDefaultEntry(int rank) {
    boardInitials[rank] = "___";
    boardLevel[rank] = "0";
    boardScore[rank] = "0";
}

std::string headerLine() {
    std::string line;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) line += ",";
        line += scrambled(boardHeader[i]);
    }
    return line + lineEnd;
}

// The file as it stands in memory, elements 1..5.
std::string boardFileContent() {
    std::string content = headerLine();
    for (int rank = 1; rank <= 5; ++rank) {
        content += scrambled(boardInitials[rank]) + "," + scrambled(boardLevel[rank]) + "," +
                   scrambled(boardScore[rank]) + lineEnd;
    }
    return content;
}

bool allDigits(const std::string& text, size_t longest) {
    if (text.empty() || text.size() > longest) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool initialsCharacter(char c) {
    unsigned char code = static_cast<unsigned char>(c);
    return code >= 48 && code <= 122;
}

// Initials as the entry stores them: 1 to 3 accepted characters, padded with blanks
// ("???" and "___" are made of accepted characters too).
bool validInitials(const std::string& text) {
    if (text.empty() || text.size() > 3 || !initialsCharacter(text[0])) return false;
    size_t pos = 1;
    while (pos < text.size() && initialsCharacter(text[pos])) ++pos;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    return pos == text.size();
}

// The text fields of one line, read by the field rules of the game's files.
std::vector<std::string> lineFields(const std::string& line) {
    std::vector<std::string> fields;
    FieldReader reader{line};
    do {
        fields.push_back(readTextField(reader));
    } while (fieldsLeft(reader) && fields.size() <= 4);
    if (!line.empty() && line.back() == ',') fields.emplace_back();  // an empty last field
    return fields;
}

bool integerText(const std::string& text) {
    const size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
    return text.size() > digits && text.find_first_not_of("0123456789", digits) == std::string::npos;
}

bool unscrambledEntry(std::vector<std::string>& fields);

// The header holds integers only, however many; its values are not needed. An entry the game
// itself writes (three fields, initials of exactly three characters, "007,5,60" when digits
// were typed) is an entry, never the header.
bool isHeader(std::vector<std::string> fields) {
    if (fields.size() == 3 && fields[0].size() == 3 && unscrambledEntry(fields)) return false;
    for (std::string& field : fields) {
        scramble(field, scoreBoardKey);
        STRIP(field);
        if (!integerText(field)) return false;
    }
    return true;
}

// The fields of one entry line unscrambled, the level stripped; false when they are not an
// entry the game can have written.
bool unscrambledEntry(std::vector<std::string>& fields) {
    if (fields.size() != 3) return false;
    for (std::string& field : fields) scramble(field, scoreBoardKey);
    STRIP(fields[1]);
    return validInitials(fields[0]) && allDigits(fields[1], longestLevelText) && allDigits(fields[2], longestScoreText);
}

// One entry line unscrambled into rank `rank`; false (and nothing kept) when it is not
// an entry the game can have written.
bool readEntry(std::vector<std::string> fields, int rank) {
    if (!unscrambledEntry(fields)) return false;
    boardInitials[rank] = fields[0];
    boardLevel[rank] = fields[1];
    boardScore[rank] = fields[2];
    return true;
}

// The board's text read into the five ranks (with `keep`; without it only looked at). Every
// entry that reads correctly counts, in its order, whatever lies between or after them (blank
// lines, damaged lines, more than the board holds); a first line that is an entry rather than
// a header counts as one. True when it holds a board (its header or an entry).
bool scanBoard(std::string content, bool keep) {
    if (content.size() > scoreBoardReadLimit) {
        // The file goes on past the limit: the line the limit cuts is dropped whole, never
        // kept shortened.
        content.resize(scoreBoardReadLimit);
        const size_t lastEnd = content.find_last_of("\r\n");
        content.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
    }

    bool found = false;
    int rank = 1;
    bool first = true;
    size_t pos = 0;
    while (rank <= 5 && pos < content.size()) {
        // A line ends at a carriage return (with its line feed) or at a line feed alone.
        size_t end = content.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = content.size();
        const std::string line = content.substr(pos, end - pos);
        pos = end;
        if (pos < content.size() && content[pos] == '\r') ++pos;
        if (pos < content.size() && content[pos] == '\n') ++pos;
        if (line.find_first_not_of(' ') == std::string::npos) continue;  // a blank line

        std::vector<std::string> fields = lineFields(line);
        if (first && isHeader(fields)) {
            first = false;
            found = true;
            continue;
        }
        first = false;
        if (keep ? readEntry(fields, rank) : unscrambledEntry(fields)) {
            ++rank;
            found = true;
        }
    }
    return found;
}

// Reads the five entries from the start of the file; the default entry fills the remaining
// ranks. The file itself is left alone.
FileState readBoard() {
    for (int rank = 1; rank <= 5; ++rank) setDefaultEntry(rank);
    boardFound = false;

    std::string content;
    const FileState state = readFileStart(scoreBoardFile, content, scoreBoardReadLimit + 1);
    if (state != FileState::readable) return state;
    boardFound = scanBoard(content, true);
    return state;
}

void drawBoard() {
    selectTextPage(page1Start);
    blankTitlePanel();
    selectFont8x14();
    drawTextCell(" TILTBLOX SCORE BOARD ", 13, 45, 4, 15);
    drawTextCell("  NAME    SCORE     LEVEL", 15, 44, 14, 1);
    for (int rank = 1; rank <= 5; ++rank) {
        std::string initials = boardInitials[rank];
        if (initials.size() == 1) initials += "  ";
        if (initials.size() == 2) initials += " ";
        drawTextCell(numberToText(rank) + ":  " + initials + "    " + boardScore[rank], 16 + rank, 42, 11, 1);
        drawTextCell(boardLevel[rank], 16 + rank, 64, 11, 1);
    }
}

}  // namespace

void scramble(std::string& text, const std::string& key) {
    if (text.empty() || key.empty()) return;
    for (size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char>(static_cast<unsigned char>(text[i]) ^
                                    static_cast<unsigned char>(key[i % key.size()]) ^ 128);
    }
}

namespace {

// The board on page 1 as the mode asks, with the initials entry of a new result, until the
// player's key.
void runScoreBoard() {
    if (fileState(scoreBoardFile) == FileState::missing) {
        // Made under the rewrite lock, so that another copy's new board is never replaced.
        const int lock = lockForRewrite(scoreBoardFile);
        if (fileState(scoreBoardFile) == FileState::missing) {
            for (int rank = 1; rank <= 5; ++rank) setDefaultEntry(rank);
            writeFileSafely(scoreBoardFile, boardFileContent());  // not written: shown all the same
        }
        unlockRewrite(lock);
    }
    boardFromMemory = false;

    for (;;) {
        if (!boardFromMemory) readBoard();
        drawBoard();

        if (game.boardMode == 0) game.boardQualifies = 0;
        if (game.boardMode == 1 && game.score > 0) {
            game.boardQualifies = 0;
            for (int rank = 1; rank <= 5; ++rank) {
                if (game.score >= textToNumber(boardScore[rank])) game.boardQualifies = 1;
            }
        }
        if (game.boardQualifies == 0) drawTextCell("< ANY KEY TO CONTINUE >", 19, 3, 15, 1);
        showPage(page1Start);

        if (game.boardQualifies == 0) break;
        if (game.soundOff == 0) playTune("MBO1L32ABCCBAABCCBA");
        enterInitials();
        game.boardMode = 2;
        game.boardQualifies = 0;
    }

    flushKeyboard();
    waitAnyKey();
    drawTextCell(std::string(25, ' '), 19, 3, 1, 1);
}

}  // namespace

void showScoreBoardDuringPlay() {
    game.boardMode = 0;
    runScoreBoard();
    selectTextPage(page0Start);
    showPage(page0Start);
}

[[noreturn]] void showScoreBoardAfterGame() {
    game.boardMode = 1;
    runScoreBoard();
    askAnotherGame();
}

void enterInitials() {
    for (int k = 1; k <= 4; ++k) {
        drawTextCell("YOU ARE IN THE TOP 5!", 19, 3, 15, 1);
        waitTicks(2);
        if (k != 4) drawTextCell(std::string(21, ' '), 19, 3, 1, 1);
        waitTicks(2);
    }
    waitSeconds(1);

    std::string initials;
    drawTextCell("INPUT YOUR INITIALS: -> ___", 21, 2, 15, 1);
    if (game.soundOff == 0) playTone(200, 0.5);
    for (;;) {
        KeyPress key = waitKey();
        if (key.character == 13) break;
        if (key.character < 48 || key.character > 122) continue;
        initials += static_cast<char>(key.character);
        drawTextCell(initials, 21, 26, 14, 1);
        if (game.soundOff == 0) playTone(100, 0.1);
        if (initials.size() == 3) {
            waitTicks(5);
            break;
        }
    }
    drawTextCell(std::string(27, ' '), 21, 2, 1, 1);
    drawTextCell(std::string(21, ' '), 19, 3, 1, 1);

    STRIP(initials);
    if (initials.empty()) initials = "???";
    while (initials.size() < 3) initials += " ";

    // Another copy of the game may have written the board since it was shown: the new entry
    // goes into the board as it is now, read again under the rewrite lock. A board that is
    // there but cannot be read is never written: the default board takes the entry, in memory.
    const int lock = lockForRewrite(scoreBoardFile);
    const FileState state = readBoard();

    for (int i = 1; i <= 5; ++i) boardValue[i] = textToNumber(boardScore[i]);
    boardValue[6] = game.score;
    boardInitials[6] = initials;
    boardLevel[6] = numberToText(static_cast<int>(game.level));
    // Score texts travel with their entries: a score read from the board is written back as
    // it was read, so that even one too long for the number form stays readable.
    boardScore[6] = numberToText(game.score);
    STRIP(boardScore[6]);

    // Bubbles the best score up to each rank in turn; equal neighbours swap too, which
    // decides where a tie lands.
    for (int k = 2; k <= 7; ++k) {
        for (int i = 6; i >= k; --i) {
            if (boardValue[i - 1] <= boardValue[i]) {
                std::swap(boardValue[i - 1], boardValue[i]);
                std::swap(boardLevel[i - 1], boardLevel[i]);
                std::swap(boardInitials[i - 1], boardInitials[i]);
                std::swap(boardScore[i - 1], boardScore[i]);
            }
        }
    }

    // A board that cannot be written is still shown, from memory, with the new entry.
    boardFromMemory = state == FileState::unusable || !writeFileSafely(scoreBoardFile, boardFileContent(), boardFound);
    unlockRewrite(lock);
    if (boardFromMemory) {
        for (int i = 1; i <= 5; ++i) STRIP(boardLevel[i]);
    }
}

// Whether a board file's text holds a board the game reads, the board in memory untouched.
bool boardReadable(const std::string& content) { return scanBoard(content, false); }

}  // namespace tiltblox
