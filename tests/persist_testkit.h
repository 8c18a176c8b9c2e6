// persist_testkit.h - what the file and game-over tests share: raw files, a folder made
// read-only, the board file decoded, and text read back from either page.
#pragma once

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "game.h"
#include "screen_check.h"
#include "support/wholefile.h"

namespace tiltblox {

namespace persisttest {

inline std::string readRaw(const std::string& name) { return test::readWhole(name); }
inline void writeRaw(const std::string& name, const std::string& content) { test::writeWhole(name, content); }

// The board's field scramble written out once more, byte by byte.
inline std::string unscrambleField(const std::string& field) {
    std::string text = field;
    for (size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char>(static_cast<unsigned char>(text[i]) ^
                                    static_cast<unsigned char>(scoreBoardKey[i % 8]) ^ 128);
    }
    return text;
}
inline std::string scrambleField(const std::string& text) { return unscrambleField(text); }

struct BoardEntry {
    std::string initials;
    std::string level;
    std::string score;
    bool operator==(const BoardEntry&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const BoardEntry& entry) {
    return out << "{\"" << entry.initials << "\",\"" << entry.level << "\",\"" << entry.score << "\"}";
}

inline std::vector<BoardEntry> defaultBoard() { return std::vector<BoardEntry>(5, {"___", "0", "0"}); }

// A board file as the game writes it, from plain entries.
inline std::string boardFile(const std::vector<BoardEntry>& entries) {
    std::string content = scrambleField("7") + "," + scrambleField("1") + "," + scrambleField("2") + "," +
                          scrambleField("3") + "\r\n";
    for (const BoardEntry& entry : entries) {
        content += scrambleField(entry.initials) + "," + scrambleField(entry.level) + "," +
                   scrambleField(entry.score) + "\r\n";
    }
    return content;
}

// Splits a board file into its lines (each must end in CR LF) and fields (split at commas).
inline std::vector<std::vector<std::string>> boardFields(const std::string& content) {
    std::vector<std::vector<std::string>> lines;
    size_t pos = 0;
    while (pos < content.size()) {
        size_t end = content.find("\r\n", pos);
        if (end == std::string::npos) {
            ADD_FAILURE() << "board line without CR LF at byte " << pos;
            break;
        }
        std::vector<std::string> fields;
        std::string line = content.substr(pos, end - pos);
        size_t start = 0;
        for (;;) {
            size_t comma = line.find(',', start);
            fields.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        lines.push_back(fields);
        pos = end + 2;
    }
    return lines;
}

// The five entries of the board file, unscrambled; fails the test on a malformed layout.
inline std::vector<BoardEntry> boardEntries(const std::string& content) {
    std::vector<BoardEntry> entries;
    auto lines = boardFields(content);
    EXPECT_EQ(lines.size(), 6u);
    for (size_t n = 1; n < lines.size(); ++n) {
        EXPECT_EQ(lines[n].size(), 3u) << "line " << n + 1;
        if (lines[n].size() != 3) continue;
        entries.push_back({unscrambleField(lines[n][0]), unscrambleField(lines[n][1]),
                           unscrambleField(lines[n][2])});
    }
    return entries;
}

// Reads back text drawn in fg on bg from pixel (x, y) of a page; a cell that shows no
// character in exactly these colours reads as '#'.
inline std::string pageTextAt(int page, int x, int y, int length, int fg, int bg) {
    const uint8_t* pixels = pagePixels(page);
    std::string text;
    for (int n = 0; n < length; ++n) {
        const int x0 = x + n * 8;
        const int y0 = y;
        char found = '#';
        for (int pass = 0; pass < 2 && found == '#'; ++pass) {  // printable characters first
            for (int ch = pass == 0 ? 32 : 0; ch < (pass == 0 ? 127 : 256) && found == '#'; ++ch) {
                bool same = true;
                for (int r = 0; r < 14 && same; ++r) {
                    for (int k = 0; k < 8 && same; ++k) {
                        const bool on = (font8x14[ch][r] & (0x80u >> k)) != 0;
                        same = pixels[(y0 + r) * screenWidth + x0 + k] == (on ? fg : bg);
                    }
                }
                if (same) found = static_cast<char>(ch);
            }
        }
        text += found;
    }
    return text;
}

// The same at a text cell (row, column).
inline std::string pageText(int page, int row, int column, int length, int fg, int bg) {
    return pageTextAt(page, (column - 1) * 8, (row - 1) * 14, length, fg, bg);
}

// Counts the pixels of one colour in a rectangle of a page (corners included).
inline int countColour(int page, int x1, int y1, int x2, int y2, int colour) {
    const uint8_t* pixels = pagePixels(page);
    int count = 0;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) count += pixels[y * screenWidth + x] == colour;
    }
    return count;
}

inline std::vector<uint8_t> pageCopy(int page) {
    const uint8_t* pixels = pagePixels(page);
    return std::vector<uint8_t>(pixels, pixels + pagePixelCount);
}

// Makes a folder read-only for as long as it lives: a read-only bind mount over itself
// when running as root (where permissions do not stop writes), otherwise a chmod. The
// current directory is re-entered so that relative names go through the read-only view.
// `ready` is false, with `why` saying so, when neither way works here.
struct ReadOnlyFolder {
    explicit ReadOnlyFolder(const std::string& folder) : path(folder) {
        if (::geteuid() == 0) {
            if (::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0) {
                why = std::string("cannot bind-mount the folder: ") + std::strerror(errno);
                return;
            }
            mounted = true;
            if (::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
                why = std::string("cannot remount the folder read-only: ") + std::strerror(errno);
                return;
            }
        } else if (::chmod(path.c_str(), 0555) != 0) {
            why = std::string("cannot chmod the folder: ") + std::strerror(errno);
            return;
        }
        if (::chdir(path.c_str()) != 0) {
            why = "cannot re-enter the folder";
            return;
        }
        std::ofstream probe("probe.tmp");
        if (probe) {
            probe.close();
            std::remove("probe.tmp");
            why = "the folder still takes new files";
            return;
        }
        ready = true;
    }
    ~ReadOnlyFolder() {
        if (mounted) {
            [[maybe_unused]] int left = ::chdir("/");
            ::umount2(path.c_str(), MNT_DETACH);
        } else {
            ::chmod(path.c_str(), 0755);
        }
        [[maybe_unused]] int back = ::chdir(path.c_str());
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    std::string path;
    bool mounted = false;
    bool ready = false;
    std::string why;
};

}  // namespace persisttest
}  // namespace tiltblox
