// replayindex.cpp - the index that ties the board's entries and the saved game to their
// recordings, and which recordings a full folder lets go.
#include <algorithm>

#include "desktop/replays.h"
#include "game.h"

namespace tiltblox::desktop {

// The entries of a board file: its lines after the header, as written.
std::vector<std::string> boardLines(const std::string& content) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Marks the first line, which is dropped whatever it holds, even when it is empty.
    bool header = true;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        // A last line without a newline still counts; start then passes the end of the content and
        // the loop stops.
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(start, end - start);
        // Without this the same entry with either kind of line ending would differ, and tieRun()
        // compares whole lines.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!header && !line.empty()) lines.push_back(line);
        header = false;
        start = end + 1;
    }
    return lines;
}

std::string hexOf(const std::string& bytes) {
    // Hex keeps a board line free of blanks and newlines, which separate the fields and lines of
    // the index. Each byte gives two lower-case digits, so "A1" becomes "4131".
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // Taken as unsigned, since a byte above 127 could otherwise be negative and index outside the
    // digits.
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

Entry entryOf(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        // The line is split while still as written and scrambled field by field afterwards, so
        // only the commas of the stored line separate fields. A missing field ends up empty; those
        // after the third are ignored.
        const size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    while (fields.size() < 3) fields.emplace_back();
    for (std::string& field : fields) scramble(field, scoreBoardKey);
    return Entry{fields[0], fields[1], fields[2]};
}

std::vector<IndexLine> parseIndex(const std::string& text) {
    std::vector<IndexLine> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t first = line.find(' ');
        const size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
        // A line needs two blanks to have its three parts, as in "saved - x.tbr"; others are
        // skipped without an error.
        if (second == std::string::npos) continue;
        IndexLine entry{line.substr(0, first), line.substr(first + 1, second - first - 1), line.substr(second + 1)};
        // A recording is a bare file name inside the replays folder, so one that is empty or holds
        // a slash or a blank drops the line.
        const bool named = !entry.recording.empty() && entry.recording.find('/') == std::string::npos &&
                           entry.recording.find(' ') == std::string::npos;
        if ((entry.what == "entry" || entry.what == "saved") && named) lines.push_back(entry);
    }
    return lines;
}

std::string indexText(const std::vector<IndexLine>& lines) {
    // Writes the form parseIndex() reads. Lines it skipped are not in the list, so they vanish
    // when the index is next written.
    std::string text;
    for (const IndexLine& line : lines) text += line.what + " " + line.boardLine + " " + line.recording + "\n";
    return text;
}

std::vector<std::string> recordingsToPrune(std::vector<std::string> names, const std::vector<std::string>& tied,
                                           int keep) {
    // Names begin with the date and time, so sorting puts the oldest first.
    std::sort(names.begin(), names.end());
    std::vector<std::string> pruned;
    size_t left = names.size();
    for (const std::string& name : names) {
        // Tied recordings count towards keep but are passed over. With five names, keep 3 and the
        // oldest tied, the second and third go; with many tied, more than keep may stay.
        if (left <= static_cast<size_t>(std::max(keep, 0))) break;
        if (std::find(tied.begin(), tied.end(), name) != tied.end()) continue;
        pruned.push_back(name);
        left--;
    }
    return pruned;
}

std::vector<std::string> tieRun(std::vector<IndexLine>& index, std::vector<std::string> boardBefore,
                                const std::vector<std::string>& boardAfter, bool wroteSavedGame,
                                const std::string& recording) {
    std::vector<std::string> earned;
    for (const std::string& line : boardAfter) {
        // Each old line accounts for one equal new line and is then used up: before {a, b} and
        // after {a, a, b}, the second a counts as earned.
        const auto old = std::find(boardBefore.begin(), boardBefore.end(), line);
        if (old != boardBefore.end()) {
            boardBefore.erase(old);
            continue;
        }
        earned.push_back(line);
        index.push_back(IndexLine{"entry", hexOf(line), recording});
    }
    if (wroteSavedGame) {
        // There is one saved game, so its new link replaces any earlier one.
        index.erase(std::remove_if(index.begin(), index.end(), [](const IndexLine& line) { return line.what == "saved"; }),
                    index.end());
        index.push_back(IndexLine{"saved", "-", recording});
    }
    // Entries no longer on the board lead nowhere: only those on it stay.
    std::vector<std::string> onBoard;
    for (const std::string& line : boardAfter) onBoard.push_back(hexOf(line));
    // The predicate uses up onBoard as it goes and holds it by reference, so copies made inside
    // remove_if share one list. Links for saved games pass untouched.
    index.erase(std::remove_if(index.begin(), index.end(),
                               [&](const IndexLine& line) {
                                   if (line.what != "entry") return false;
                                   const auto at = std::find(onBoard.begin(), onBoard.end(), line.boardLine);
                                   if (at == onBoard.end()) return true;
                                   onBoard.erase(at);  // two equal entries lead to two games
                                   return false;
                               }),
                index.end());
    return earned;
}

}  // namespace tiltblox::desktop
