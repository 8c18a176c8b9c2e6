// elapsed.cpp - ELAPSED, the difference of two times of day written as hh:mm:ss.
#include "game.h"

namespace tiltblox {

namespace {

// A two-digit field of a time text, read without any validation.
int timeField(const std::string& text, size_t at) {
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// Two digits of a field; a field that is not 0..99 (only from a garbled time text)
// shows its last two digits so the result always keeps its eight characters.
void putField(std::string& result, size_t at, int value) {
    value = ((value % 100) + 100) % 100;
    result[at] = static_cast<char>('0' + value / 10);
    result[at + 1] = static_cast<char>('0' + value % 10);
}

}  // namespace

void ELAPSED(const std::string& start, const std::string& finish, std::string& result) {
    result = "        ";
    if (start.size() >= 8 && finish.size() >= 8) {
        int seconds = timeField(finish, 6) - timeField(start, 6);
        int minutes = timeField(finish, 3) - timeField(start, 3);
        int hours = timeField(finish, 0) - timeField(start, 0);
        if (seconds < 0) {
            seconds += 60;
            minutes -= 1;
        }
        if (minutes < 0) {
            minutes += 60;
            hours -= 1;
        }
        if (hours < 0) hours += 24;
        putField(result, 0, hours);
        result[2] = ':';
        putField(result, 3, minutes);
        result[5] = ':';
        putField(result, 6, seconds);
    } else {
        result.replace(0, 5, "ERROR");
    }
}

}  // namespace tiltblox
