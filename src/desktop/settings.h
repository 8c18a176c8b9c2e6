// settings.h - the desktop settings kept between runs in a small commented text file: what the
// player's changes leave behind (volume, full screen, window size, scaling, colours) and what
// the player writes there (own keys for play, whether runs are recorded and how many kept).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/shared/colourmodes.h"
#include "platform/shared/playkeys.h"
#include "platform/shared/scaling.h"
#include "platform/window.h"

namespace tiltblox::desktop {

using tiltblox::ScaleMode;  // how the picture fills the window

struct Settings {
    int volume = 100;            // 0 silent .. 100 full
    bool fullScreen = false;
    int windowWidth = 0;         // 0 x 0: the first size is chosen from the desktop
    int windowHeight = 0;
    ScaleMode scale = ScaleMode::sharp;
    ColourMode colours = ColourMode::standard;
    PlayKeys keys;               // the `key ACTION = KEYS` lines; the game never rewrites them
    bool record = true;          // every run recorded into replays/
    int keep = 100;              // recordings kept, 1 .. maxKept
};

constexpr int maxKept = 100000;

constexpr int minWindowWidth = window::minWidth;
constexpr int minWindowHeight = window::minHeight;
constexpr int maxWindowSide = 16384;

// What the command line sets for one run, over the settings file.
struct SettingsOverride {
    std::optional<int> volume;
    std::optional<bool> fullScreen;
    std::optional<ScaleMode> scale;
    std::optional<ColourMode> colours;
};

// ---------------------------------------------------------------- the file's text

// The settings a file's text gives, starting from the defaults; every line that is neither
// blank, a comment nor a known setting with a good value is described in `complaints`
// ("line N: what is wrong").
Settings parseSettings(const std::string& text, std::vector<std::string>& complaints);

// The text to write: `previous` with the value of every known setting replaced and the
// missing ones added, so that the player's own comments and lines stay; the commented
// default file when `previous` is empty. `which` (bits 1 << n, n the setting's place in
// volume, fullscreen, window size, scale) limits the rewritten lines to those settings.
std::string settingsText(const std::string& previous, const Settings& settings, unsigned which = ~0u);

// "sharp", "integer", "square"; and back (false for another word).
const char* scaleModeName(ScaleMode mode);
bool scaleModeFromName(const std::string& name, ScaleMode& mode);
// A whole number 1..maxKept from digits alone.
bool keepFromText(const std::string& text, int& keep);
// A whole number 0..100 from digits alone.
bool volumeFromText(const std::string& text, int& volume);

// $XDG_CONFIG_HOME/tiltblox/settings, or ~/.config/tiltblox/settings when that is unset or
// not an absolute path; empty when neither names a folder.
std::string settingsPath();

// ---------------------------------------------------------------- this run

// Reads the settings file (once; a damaged or unknown line is reported on stderr, escaped
// and cut short, and ignored; a file that cannot be read is reported with what stands at
// its name) and lays the command line over it for this run. Temporaries that a write cut
// short left beside it are cleared away. Nothing here throws.
void loadSettings(const SettingsOverride& commandLine);

// What this run uses. Safe to read from the audio thread for the volume.
const Settings& activeSettings();
int activeVolume();

// The player changed something in the game: it is used from now on and remembered in the
// file (written at once, but the window size, which changes in many small steps, at exit).
// Only the changed setting is remembered, into the file as it is at that moment (re-read under
// a lock, so another copy's changes stay); what the command line set for this run stays out
// of the file, and so does a file that is there but cannot be read. A write that fails is
// reported on stderr once and the game goes on.
void changeVolume(int volume);
void changeFullScreen(bool fullScreen);
void changeWindowSize(int width, int height);
void changeScaleMode(ScaleMode mode);
void changeColourMode(ColourMode mode);
void writeChangedSettings();  // the pending window size, if any (at exit)

}  // namespace tiltblox::desktop
