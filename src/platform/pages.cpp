// pages.cpp - the two display pages and the page selections.
#include <array>

#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace tiltblox {

const uint32_t egaPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

namespace {

// One byte per pixel, row by row: pixel (x, y) is at y * 640 + x.
std::array<std::array<uint8_t, pagePixelCount>, 2> pages{};
uint64_t generations[2] = {0, 0};
int shown = 0;
int selectedTextPage = 0;

// Any start value other than page 1's names page 0.
int pageFromStart(int32_t start) { return start == page1Start ? 1 : 0; }

// Keeps the index in range: 2 or -1 gives page 0.
int validPage(int page) { return page == 1 ? 1 : 0; }

}  // namespace

// The generations go up instead of back to 0, so a count remembered from before cannot match the
// cleared page.
void resetPages() {
    for (auto& page : pages) page.fill(0);
    generations[0]++;
    generations[1]++;
    shown = 0;
    selectedTextPage = 0;
}

const uint8_t* pagePixels(int page) { return pages[validPage(page)].data(); }

// Counts the change when the pointer is handed out, before any write; later writes through a kept
// pointer go uncounted.
uint8_t* pagePixelsForWriting(int page) {
    int p = validPage(page);
    generations[p]++;
    return pages[p].data();
}

int shownPage() { return shown; }
int textPage() { return selectedTextPage; }
uint64_t pageGeneration(int page) { return generations[validPage(page)]; }

// Leaves the shown page alone, so a picture can be decoded into the hidden one.
void selectTextPage(int32_t start) { selectedTextPage = pageFromStart(start); }

void showPage(int32_t start) {
    shown = pageFromStart(start);
    backend::presentShownPage();
}

}  // namespace tiltblox
