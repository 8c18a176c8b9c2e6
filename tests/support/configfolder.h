// configfolder.h - a temporary home for one test of the desktop game's files: a fresh folder
// holding home/ and pictures/ (the game's XDG_PICTURES_DIR), with config/ (its
// XDG_CONFIG_HOME) not made yet, as for a player who never changed a setting;
// for a game started as a child or for the settings code in this process. Everything in it
// is removed afterwards, its folders made searchable again first, and this process's
// environment is as before.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tiltblox::test {

struct ConfigFolder {
    // /tmp/tiltblox-NAME-XXXXXX with home/ and pictures/; `path` stays empty when it cannot be
    // made.
    explicit ConfigFolder(const std::string& name) {
        std::string pattern = "/tmp/tiltblox-" + name + "-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) return;
        path = pattern;
        config = path / "config";
        home = path / "home";
        pictures = path / "pictures";
        settingsFile = config / "tiltblox" / "settings";
        for (const std::filesystem::path& folder : {home, pictures}) std::filesystem::create_directory(folder);
    }
    ~ConfigFolder() {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            if (it->second) {
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                ::unsetenv(it->first.c_str());
            }
        }
        if (path.empty()) return;
        std::error_code ignored;
        for (const std::filesystem::path& folder : {path, config, settingsFile.parent_path()}) ::chmod(folder.c_str(), 0755);
        std::filesystem::remove_all(path, ignored);
    }
    ConfigFolder(const ConfigFolder&) = delete;
    ConfigFolder& operator=(const ConfigFolder&) = delete;

    // What a game started as a child gets: no display, a home and a config folder here, and
    // the silent audio driver.
    std::vector<std::string> environment() const {
        return {"PATH=/usr/bin:/bin", "HOME=" + home.string(), "XDG_CONFIG_HOME=" + config.string(),
                "SDL_AUDIODRIVER=dummy"};
    }
    // Points this process's XDG_CONFIG_HOME and XDG_PICTURES_DIR here, until the folder goes.
    void useInThisProcess() {
        set("XDG_CONFIG_HOME", config.string());
        set("XDG_PICTURES_DIR", pictures.string());
    }

    std::filesystem::path path, config, home, pictures, settingsFile;

private:
    void set(const std::string& variable, const std::string& value) {
        const char* old = std::getenv(variable.c_str());
        saved.emplace_back(variable, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(variable.c_str(), value.c_str(), 1);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

}  // namespace tiltblox::test
