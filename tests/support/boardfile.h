// boardfile.h - the score board a whole game wrote, read back as its fields, unscrambled, for
// the tests that play a game through a real window or controller and look at the board after.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "game.h"
#include "support/wholefile.h"

namespace tiltblox::test {

// The board file's fields in file order (the header's four, then three an entry); none when
// the file cannot be read.
inline std::vector<std::string> boardFields(const std::filesystem::path& file) {
    std::vector<std::string> fields;
    std::string field;
    for (char c : readWhole(file)) {
        if (c == ',' || c == '\r' || c == '\n') {
            if (!field.empty()) {
                scramble(field, scoreBoardKey);
                fields.push_back(field);
            }
            field.clear();
        } else {
            field += c;
        }
    }
    return fields;
}

}  // namespace tiltblox::test
