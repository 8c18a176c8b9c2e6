// words.h - what the readers of names typed by the player share (the settings file, the own
// keys, the colour modes): a text in lower case, a text without the blanks around it, and a
// name found in a table of names.
#pragma once

#include <cctype>
#include <string>

namespace tiltblox {

inline std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

inline std::string trimmed(const std::string& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
    return text.substr(first, last - first);
}

// The place of `name`, in any case, among the `count` lower-case `names`; -1 when it is none.
inline int indexOfName(const char* const* names, int count, const std::string& name) {
    const std::string word = lowered(name);
    for (int i = 0; i < count; ++i)
        if (word == names[i]) return i;
    return -1;
}

}  // namespace tiltblox
