// overlay.cpp - what the window shows over the game's picture: the key help card, the volume
// level, short notices and the controller's initials choice. Drawn into the window's own copy
// of the picture only; the game's pages never hold any of it.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "desktop/overlay.h"
#include "desktop/options.h"
#include "desktop/settings.h"
#include "platform/window.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace tiltblox::desktop {

namespace {

constexpr uint64_t levelShown = backend::pitHz * 3 / 2;  // 1.5 seconds
constexpr uint64_t noticeShown = backend::pitHz * 5 / 2;  // 2.5 seconds

// What is over the picture: two states are drawn alike when they are equal.
struct Shown {
    bool card = false;
    int level = -1;      // the volume shown, -1 none
    std::string notice;  // empty: none
    int picked = -1;     // the controller's initials choice, -1 none
    bool operator==(const Shown&) const = default;
    bool any() const { return card || level >= 0 || !notice.empty() || picked >= 0; }
};

struct Overlay {
    std::atomic<bool> card{false};  // read from other threads too
    int level = 0;
    uint64_t levelUntil = 0;
    std::string notice;
    uint64_t noticeUntil = 0;
    Shown composed;  // what the last composed picture showed
};
Overlay overlay;

Shown wanted(uint64_t now, int picked) {
    Shown shown;
    shown.card = overlay.card;
    if (now < overlay.levelUntil) shown.level = overlay.level;
    if (now < overlay.noticeUntil) shown.notice = overlay.notice;
    shown.picked = picked;
    return shown;
}

void fill(std::vector<uint8_t>& out, int x1, int y1, int x2, int y2, uint8_t colour) {
    for (int y = y1; y <= y2; ++y) std::memset(out.data() + static_cast<size_t>(y) * screenWidth + x1, colour, x2 - x1 + 1);
}

// A box with a frame two pixels wide.
void box(std::vector<uint8_t>& out, int x1, int y1, int x2, int y2, uint8_t frame, uint8_t inside) {
    fill(out, x1, y1, x2, y2, frame);
    fill(out, x1 + 2, y1 + 2, x2 - 2, y2 - 2, inside);
}

void text(std::vector<uint8_t>& out, const std::string& line, int x, int y, uint8_t foreground, uint8_t background) {
    drawGlyphs(out.data(), line, x, y, foreground, background);
}

uint8_t cardColour(CardStyle style) {
    switch (style) {
    case CardStyle::title:
        return 14;
    case CardStyle::section:
        return 11;
    case CardStyle::plain:
        break;
    }
    return 15;
}

// The card of keys (lines of 48 characters at most) in the middle of the picture.
void drawCard(std::vector<uint8_t>& out) {
    static const std::vector<CardLine> lines = helpCardLines(playKeysSummary(activeSettings().keys, 48));
    const int lineCount = static_cast<int>(lines.size());
    constexpr int width = 48 * 8 + 24;
    const int height = lineCount * 14 + 20;
    const int x1 = (screenWidth - width) / 2;
    const int y1 = (screenHeight - height) / 2;
    box(out, x1, y1, x1 + width - 1, y1 + height - 1, 15, 1);
    for (int i = 0; i < lineCount; ++i)
        text(out, lines[i].text, x1 + 12, y1 + 10 + i * 14, cardColour(lines[i].style), 1);
}

void drawLevel(std::vector<uint8_t>& out, int level) {
    std::string bar;
    for (int i = 0; i < 10; ++i) bar += static_cast<char>(i < (level + 5) / 10 ? 219 : 176);
    char number[16];
    std::snprintf(number, sizeof number, "%3d", level);
    const std::string line = " VOLUME " + std::string(number) + "  " + bar + " ";
    const int width = static_cast<int>(line.size()) * 8 + 8;
    const int x1 = screenWidth - width - 8;
    box(out, x1, 8, x1 + width - 1, 8 + 14 + 8 - 1, 15, 1);
    text(out, line, x1 + 4, 12, 14, 1);
}

void drawNotice(std::vector<uint8_t>& out, const std::string& notice) {
    const std::string line = " " + notice.substr(0, 46) + " ";
    const int width = static_cast<int>(line.size()) * 8 + 8;
    const int x1 = 8;
    box(out, x1, 8, x1 + width - 1, 8 + 14 + 8 - 1, 15, 1);
    text(out, line, x1 + 4, 12, 15, 1);
}

// Below the initials line: the character the controller types next, between arrows.
void drawPicked(std::vector<uint8_t>& out, int picked) {
    const std::string before = " CONTROLLER: UP, DOWN ";
    const std::string choice = std::string(" ") + static_cast<char>(picked) + " ";
    const std::string after = " A TYPES IT, START ENDS ";
    const int width = static_cast<int>(before.size() + choice.size() + after.size()) * 8 + 8;
    const int x1 = (screenWidth - width) / 2;
    const int y1 = 312;
    box(out, x1, y1, x1 + width - 1, y1 + 14 + 8 - 1, 15, 1);
    int x = x1 + 4;
    text(out, before, x, y1 + 4, 15, 1);
    x += static_cast<int>(before.size()) * 8;
    text(out, choice, x, y1 + 4, 1, 14);
    x += static_cast<int>(choice.size()) * 8;
    text(out, after, x, y1 + 4, 15, 1);
}

}  // namespace

void overlayShowCard(bool shown) { overlay.card = shown; }
bool overlayCardShown() { return overlay.card; }

void overlayShowLevel(int volume, uint64_t now) {
    overlay.level = volume;
    overlay.levelUntil = now + levelShown;
}

void overlayShowNotice(const std::string& notice, uint64_t now) {
    overlay.notice = notice;
    overlay.noticeUntil = now + noticeShown;
}

void overlayShowViewer(const std::string& text) {
    overlay.notice = text;
    overlay.noticeUntil = text.empty() ? 0 : UINT64_MAX;
}

}  // namespace tiltblox::desktop

namespace tiltblox::window {

using namespace tiltblox::desktop;

const uint8_t* overlayCompose(const uint8_t* picture, std::vector<uint8_t>& out, uint64_t now, int picked) {
    const Shown shown = wanted(now, picked);
    overlay.composed = shown;
    if (!shown.any()) return picture;
    out.assign(picture, picture + pagePixelCount);
    if (shown.picked >= 0) drawPicked(out, shown.picked);
    if (shown.level >= 0) drawLevel(out, shown.level);
    if (!shown.notice.empty()) drawNotice(out, shown.notice);
    if (shown.card) drawCard(out);
    return out.data();
}

bool overlayChanged(uint64_t now, int picked) { return !(wanted(now, picked) == overlay.composed); }

uint64_t overlayNextChange(uint64_t now) {
    uint64_t next = UINT64_MAX;
    if (now < overlay.levelUntil) next = std::min(next, overlay.levelUntil);
    if (now < overlay.noticeUntil) next = std::min(next, overlay.noticeUntil);
    return next;
}

}  // namespace tiltblox::window
