// webvideo.cpp - the canvas: the shown page at 4:3, sharp-scaled, drawn only where it changed.
#include <emscripten.h>

#include <cstring>
#include <vector>

#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/shared/framepacing.h"
#include "platform/shared/scaling.h"
#include "platform/web/webinternal.h"

namespace tiltblox::web {

namespace {

struct Video {
    bool open = false;
    int width = 0;                    // the canvas's pixels
    int height = 0;
    PageScaling scaling;
    ColourMode colours = ColourMode::standard;
    std::vector<uint32_t> picture;    // the canvas's pixels as last drawn
    std::vector<uint8_t> indexes;     // the page they show, as colour indexes
    bool filled = false;              // the canvas holds a whole picture
    int page = -1;                    // what the last frame showed
    uint64_t generation = 0;
    FramePacing pacing;               // at most one frame each display refresh
};
Video video;

// The canvas takes bytes red, green, blue, alpha: the colours with red and blue changed round
// (the scaling blends the three colours alike, whichever order they have).
ShownColours canvasColours() {
    ShownColours shown = shownColours(video.colours, egaPalette);
    swapRedAndBlue(shown);
    return shown;
}

// Plans the scaling afresh when the page gave the canvas another size.
void fitCanvas() {
    const int size = tb_canvas_size();
    const int width = size >> 16 & 0xFFFF;
    const int height = size & 0xFFFF;
    if (width <= 0 || height <= 0 || (width == video.width && height == video.height)) return;
    video.width = width;
    video.height = height;
    planScaling(video.scaling, width, height, canvasColours());
    video.picture.assign(static_cast<size_t>(width) * height, 0xFF000000u);
    video.filled = false;
}

bool pictureChanged() {
    const int page = shownPage();
    return page != video.page || pageGeneration(page) != video.generation || !video.pacing.presentedOnce;
}

void drawFrame() {
    fitCanvas();
    if (video.width == 0) return;
    const int page = shownPage();
    const uint8_t* picture = pagePixels(page);
    int first = 0;
    int last = screenHeight - 1;
    if (video.filled && !changedRows(picture, video.indexes.data(), screenHeight, first, last)) return;
    const size_t offset = static_cast<size_t>(first) * screenWidth;
    std::memcpy(video.indexes.data() + offset, picture + offset, static_cast<size_t>(last - first + 1) * screenWidth);
    int top = 0;
    int bottom = 0;
    if (!scaledRowsOf(video.scaling, first, last, top, bottom)) return;
    scaleRows(video.indexes.data(), video.scaling, top, bottom,
              video.picture.data() + static_cast<size_t>(top) * video.width, video.width);
    tb_present(video.picture.data(), video.width, video.height, top, bottom);
    video.filled = true;
}

}  // namespace

void videoSetColours(ColourMode mode) {
    if (mode == video.colours) return;
    video.colours = mode;
    // Planned afresh at the next frame, which draws the whole picture.
    video.width = video.height = 0;
    video.filled = false;
    video.pacing.presentedOnce = false;
}

ColourMode videoColours() { return video.colours; }

void videoOpen() {
    video.indexes.assign(pagePixelCount, 0);
    video.width = video.height = 0;
    video.open = true;
    video.pacing.presentedOnce = false;
    // Frames follow the display's real time, also when the page runs its clock faster: the
    // pictures in between, which no screen could show, are not drawn.
    video.pacing.framePit = backend::pitHz / 60 * static_cast<uint64_t>(tb_clock_rate());
    videoPresentIfDue(backend::nowPit());
}

void videoClose() {
    video.open = false;
    video.page = -1;
}

bool videoFrameWaiting(uint64_t& dueAt) {
    if (!video.open) return false;
    const int size = tb_canvas_size();
    const bool resized = (size >> 16 & 0xFFFF) != video.width || (size & 0xFFFF) != video.height;
    if (!resized && !pictureChanged()) return false;
    dueAt = nextFrameAt(video.pacing);
    return true;
}

void videoPresentIfDue(uint64_t now) {
    uint64_t dueAt = 0;
    if (tb_page_hidden() || !videoFrameWaiting(dueAt) || now < dueAt) return;
    video.page = shownPage();
    video.generation = pageGeneration(video.page);
    drawFrame();
    framePresented(video.pacing, backend::nowPit());
}

}  // namespace tiltblox::web

extern "C" {

// The colour mode by its number (as ColourMode counts them, the page's facts.colourModes): 1
// when it is one.
EMSCRIPTEN_KEEPALIVE int tb_set_colours(int mode) {
    if (mode < 0 || mode >= tiltblox::colourModeCount) return 0;
    tiltblox::web::videoSetColours(static_cast<tiltblox::ColourMode>(mode));
    return 1;
}

// What the canvas shows for colour index `index` in the colour mode now, as 0xRRGGBB.
EMSCRIPTEN_KEEPALIVE int tb_shown_colour(int index) {
    const tiltblox::ShownColours shown = tiltblox::shownColours(tiltblox::web::videoColours(), tiltblox::egaPalette);
    return static_cast<int>(shown.colour[index & 15] & 0xFFFFFFu);
}

// Where the picture lies in an area of the page: x, y, width, height.
EMSCRIPTEN_KEEPALIVE const int* tb_picture_area(int width, int height) {
    static int area[4];
    const tiltblox::PictureArea fit = tiltblox::fourByThreeArea(width, height);
    area[0] = fit.x;
    area[1] = fit.y;
    area[2] = fit.width;
    area[3] = fit.height;
    return area;
}

}  // extern "C"
