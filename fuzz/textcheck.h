// textcheck.h - small independent readers of the game's files for the checks of the fuzz
// targets and the soak player: fields split by hand, the board's scramble undone by hand.
#pragma once

#include <string>
#include <vector>

#include "game.h"

namespace tiltblox::reliability {

// The board's scramble undone without the game's own routine, so that a fault there shows.
inline std::string unscrambled(const std::string& field) {
    std::string text = field;
    for (size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char>(static_cast<unsigned char>(text[i]) ^ static_cast<unsigned char>(scoreBoardKey[i % 8]) ^ 128);
    }
    return text;
}

inline bool digitsOnly(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

inline std::vector<std::string> splitAt(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    size_t pos = 0;
    for (;;) {
        const size_t next = text.find(separator, pos);
        parts.push_back(text.substr(pos, next == std::string::npos ? std::string::npos : next - pos));
        if (next == std::string::npos) return parts;
        pos = next + separator.size();
    }
}

}  // namespace tiltblox::reliability
