// picturefolder.h - what the benchmarks that play whole games share: a temporary current
// folder holding the two pictures, for the length of the run.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace tiltblox::bench {

struct PictureFolder {
    // `prefix`: the start of the folder's name, the process id its end.
    explicit PictureFolder(const std::string& prefix) {
        previous = std::filesystem::current_path();
        path = std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        for (const char* name : {"TILTBLOX.OV0", "TILTBLOX.OV1"})
            std::filesystem::copy_file(std::filesystem::path(TILTBLOX_PICTURE_DIR) / name, path / name,
                                       std::filesystem::copy_options::overwrite_existing);
        std::filesystem::current_path(path);
    }
    ~PictureFolder() {
        std::error_code ignored;
        std::filesystem::current_path(previous, ignored);
        std::filesystem::remove_all(path, ignored);
    }
    PictureFolder(const PictureFolder&) = delete;
    PictureFolder& operator=(const PictureFolder&) = delete;

    std::filesystem::path previous;
    std::filesystem::path path;
};

}  // namespace tiltblox::bench
