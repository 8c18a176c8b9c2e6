// options.h - the desktop game's options, in one table: the parser, --help, the usage line and
// the manual page's OPTIONS section are all read from it.
#pragma once

#include <string>

namespace tiltblox::desktop {

enum class OptionName { fullScreen, window, scale, colours, volume, mute, dataDir, help, version };

struct Option {
    OptionName name;
    const char* spelling;     // "--scale"
    const char* value;        // what it takes, as --help names it ("MODE"); nullptr: nothing
    const char* manualValue;  // and as the manual page names it ("mode")
    const char* usage;        // its part of the usage line; "" when it shares the one before
    const char* help;         // --help's lines; continued lines as they stand beneath the first
    const char* manual;       // the manual page's paragraph (roff)
};

// Every option, in the order --help and the manual page give them.
const Option* optionsBegin();
const Option* optionsEnd();
// The option spelled so ("--scale"), or nullptr.
const Option* optionSpelled(const std::string& spelling);

std::string usageLine();
std::string helpText();
// The manual page's OPTIONS section, from its .SH line on.
std::string manualOptions();

}  // namespace tiltblox::desktop
