// clock.cpp - the time of day and the 24-bit random-number generator with its clock seeding.
#include <cstdio>
#include <cstring>

#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace tiltblox {

namespace {

constexpr uint32_t randomStartState = 0x050000;
uint32_t generatorState = randomStartState;

}  // namespace

// Rounded to the nearest second; the hours are not wrapped, so 23:59:59.50 reads 24:00:00.
std::string timeOfDayText() {
    backend::TimeOfDay now = backend::localTime();
    int h = now.hours, m = now.minutes, s = now.seconds;
    if (now.hundredths >= 50) {
        s++;
        if (s == 60) {
            s = 0;
            m++;
            if (m == 60) {
                m = 0;
                h++;
            }
        }
    }
    // Recorded as the digits read: HHMMSS.
    const int64_t shown = capture::clockTextRead(static_cast<int64_t>(h % 100) * 10000 + m * 100 + s);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(shown / 10000 % 100),
                  static_cast<int>(shown / 100 % 100), static_cast<int>(shown % 100));
    return text;
}

float secondsSinceMidnight() {
    const backend::TimeOfDay now = backend::localTime();
    const int64_t hundredths =
        capture::seedTimeRead(((now.hours * 60 + now.minutes) * 60 + now.seconds) * 100 + now.hundredths);
    const double seconds = static_cast<double>(hundredths / 100);
    return static_cast<float>(seconds + static_cast<double>(hundredths % 100) / 100.0);
}

// The two high 16-bit words of the double, XORed, become bits 8..23; the low byte stays.
void reseed(double seed) {
    uint64_t bits = 0;
    std::memcpy(&bits, &seed, sizeof bits);  // the double's bytes (not every library has bit_cast)
    uint32_t a = static_cast<uint32_t>((bits >> 32) & 0xFFFF);
    uint32_t b = static_cast<uint32_t>((bits >> 48) & 0xFFFF);
    generatorState = (generatorState & 0xFF) | ((a ^ b) << 8);
}

float random() {
    generatorState = (generatorState * 0xFD43FDu + 0xC39EC3u) & 0xFFFFFFu;
    return static_cast<float>(generatorState) / 16777216.0f;
}

void reseedFromClock() { reseed(secondsSinceMidnight()); }

int randomUpTo(int n) {
    float product = random() * static_cast<float>(n);
    return static_cast<int>(product) + 1;
}

uint32_t randomState() { return generatorState; }

void setRandomState(uint32_t state) { generatorState = state & 0xFFFFFF; }

}  // namespace tiltblox
