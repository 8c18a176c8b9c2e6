// wholefile.h - a whole file read into a string, or written from one, for the tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tiltblox::test {

// The file's bytes as they are; "" when it cannot be read.
inline std::string readWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Makes the file hold exactly `text`, in place (no safe rewrite: the tests set up files).
inline void writeWhole(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

}  // namespace tiltblox::test
