// sdlvideo.cpp - the window: the shown page sharp-scaled into the window's own pixels, the
// changed rows sent to the display when the page changes.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/shared/framepacing.h"
#include "platform/shared/scaling.h"
#include "platform/sdl/sdlinternal.h"
#include "platform/window.h"

namespace tiltblox::sdl {

namespace {

constexpr int textSource = 2;  // the source number of the text screen (pages are 0 and 1)

struct Video {
    window::Plan plan;               // the size and full screen of the next window, the scaling
    bool tried = false;
    bool ready = false;
    int canOpen = -1;  // -1 not yet tried
    SDL_Window* window = nullptr;
    // The picture is drawn straight into the window's pixels (no graphics library in
    // between): sharp-scaled into its area, a few rows each frame, black around it.
    SDL_Surface* surface = nullptr;  // the window's pixels as last drawn (made afresh by SDL on a resize)
    int surfaceWidth = 0;
    int surfaceHeight = 0;
    bool surfaceFilled = false;      // it holds the whole picture and its borders
    SDL_Surface* staging = nullptr;  // the picture's rows for a window of another pixel layout
    PictureArea area{};              // where the picture lies in the window
    PageScaling scaling;             // how the picture is scaled to its area
    bool graphics = false;
    bool fullScreen = false;
    bool ownFullScreen = false;      // full screen by covering the screen (no window manager)
    SDL_Rect windowed{};             // the window's place and size out of full screen
    bool settling = false;           // back from full screen, until the window has its size again
    ColourMode colourMode = ColourMode::standard;  // what the scaling was planned for
    std::vector<uint8_t> indexes;    // the picture the window shows, as colour indexes
    std::vector<uint8_t> composed;   // the picture with what is shown over it
    bool bare = false;               // this frame without what is shown over the picture
    bool indexesFilled = false;      // indexes hold a whole picture
    int source = -1;                 // what the last frame showed: page 0, 1 or the text screen
    uint64_t generation = 0;         // and its generation then
    bool repaint = false;            // the window needs the same frame drawn again
    FramePacing pacing;              // at most one frame each display refresh
};
Video video;

const uint8_t* currentPicture(int& source, uint64_t& generation) {
    if (video.graphics) {
        source = shownPage();
        generation = pageGeneration(source);
        return pagePixels(source);
    }
    source = textSource;
    generation = textScreen.generation;
    return textScreen.pixels;
}

void dropStaging() {
    if (video.staging) SDL_FreeSurface(video.staging);
    video.staging = nullptr;
}

// The window's first size: as the player left it, within the desktop; else the largest 4:3
// area within nine tenths of the desktop.
void firstWindowSize(int& width, int& height) {
    SDL_Rect usable{0, 0, 1024, 768};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = SDL_Rect{0, 0, 1024, 768};
    if (video.plan.width > 0 && video.plan.height > 0) {
        width = std::max(std::min(video.plan.width, usable.w), window::minWidth);
        height = std::max(std::min(video.plan.height, usable.h), window::minHeight);
        return;
    }
    width = std::min(usable.w * 9 / 10, usable.h * 9 / 10 * 4 / 3);
    width = std::max(width, 640);
    height = width * 3 / 4;
}

// Full screen on the desktop's own mode, or back to the window; false when it failed. Without
// a window manager to grant the request the window itself covers its display, and comes back
// to its own place and size.
bool setFullScreen(bool wanted) {
    if (wanted == video.fullScreen) return true;
    if (wanted) {
        SDL_GetWindowPosition(video.window, &video.windowed.x, &video.windowed.y);
        video.ownFullScreen = !windowManagerRuns(video.window);
        if (video.ownFullScreen) {
            SDL_Rect screen{0, 0, 0, 0};
            const int display = std::max(SDL_GetWindowDisplayIndex(video.window), 0);
            if (SDL_GetDisplayBounds(display, &screen) != 0 || screen.w <= 0 || screen.h <= 0) return false;
            SDL_SetWindowPosition(video.window, screen.x, screen.y);
            SDL_SetWindowSize(video.window, screen.w, screen.h);
        } else if (SDL_SetWindowFullscreen(video.window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            return false;
        }
    } else {
        if (video.ownFullScreen) {
            SDL_SetWindowSize(video.window, video.windowed.w, video.windowed.h);
            SDL_SetWindowPosition(video.window, video.windowed.x, video.windowed.y);
        } else if (SDL_SetWindowFullscreen(video.window, 0) != 0) {
            return false;
        }
        video.ownFullScreen = false;
        video.settling = true;
    }
    video.fullScreen = wanted;
    SDL_ShowCursor(wanted ? SDL_DISABLE : SDL_ENABLE);
    video.repaint = true;
    return true;
}

// The window's size changed: when the player made it so, it is remembered for the next
// start. Full screen, and the way back from it, are never the player's size: back from full
// screen the window settles at its own size again (SDL may first repeat the screen's size),
// and a size is the player's only once it has (SDL may tell of a resize from outside only as
// a change of size, so both kinds of event are looked at; `outside` for a resize the display
// itself reports).
void noteWindowSize(bool outside) {
    if (video.fullScreen ||
        (SDL_GetWindowFlags(video.window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)))
        return;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(video.window, &width, &height);
    const bool own = width == video.windowed.w && height == video.windowed.h;
    if (video.settling) {
        if (own || outside) video.settling = false;
        return;
    }
    if (own) return;
    video.windowed.w = width;
    video.windowed.h = height;
    video.plan.width = width;
    video.plan.height = height;
    window::windowResized(width, height);
}

void readRefreshRate() {
    SDL_DisplayMode mode;
    int rate = 60;
    if (video.window && SDL_GetWindowDisplayMode(video.window, &mode) == 0 && mode.refresh_rate > 0)
        rate = mode.refresh_rate;
    displayRefreshes(video.pacing, rate);
}

bool createWindow() {
    int width = 0;
    int height = 0;
    firstWindowSize(width, height);
    // Full screen from the start where the player left it so: no window first. On X the window
    // is made hidden and made full screen before it is shown, the way the display allows.
    const bool fullScreen = video.plan.fullScreen;
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool hiddenFirst = fullScreen && driver && SDL_strcasecmp(driver, "x11") == 0;
    // A window is shown only once it has its minimum size: on X, giving it one sets the window's
    // size again, which would undo a size the player (or a window manager) gave it meanwhile.
    const bool fullScreenAtOnce = fullScreen && !hiddenFirst;
    video.window = SDL_CreateWindow("TILTBLOX", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                        (fullScreenAtOnce ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_HIDDEN));
    if (!video.window) return false;
    video.windowed = SDL_Rect{0, 0, width, height};
    SDL_GetWindowPosition(video.window, &video.windowed.x, &video.windowed.y);
    video.settling = false;
    video.fullScreen = fullScreenAtOnce;
    video.ownFullScreen = false;
    SDL_SetWindowMinimumSize(video.window, window::minWidth, window::minHeight);
    if (hiddenFirst) setFullScreen(true);
    if (!fullScreenAtOnce) SDL_ShowWindow(video.window);
    // The window's pixels are the processor's own, never a texture of a graphics library.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_StopTextInput();  // keys are read as key presses; no input method in between
    video.indexes.assign(pagePixelCount, 0);
    video.indexesFilled = false;
    readRefreshRate();
    if (video.fullScreen) SDL_ShowCursor(SDL_DISABLE);
    video.pacing.presentedOnce = false;
    return true;
}

// Brings the indexes up to date with the picture; true with the first and last changed rows
// when any changed.
bool updateIndexes(const uint8_t* picture, int& first, int& last) {
    first = 0;
    last = screenHeight - 1;
    const bool changed =
        !video.indexesFilled || changedRows(picture, video.indexes.data(), screenHeight, first, last);
    if (!changed) return false;
    const size_t offset = static_cast<size_t>(first) * screenWidth;
    std::memcpy(video.indexes.data() + offset, picture + offset, static_cast<size_t>(last - first + 1) * screenWidth);
    video.indexesFilled = true;
    return true;
}

// Whether the window keeps its pixels in the layout the scaling writes (32 bits, blue in the
// low byte), so that rows are scaled straight into it.
bool takesScaledPixels(const SDL_Surface* surface) {
    return surface->format->format == SDL_PIXELFORMAT_RGB888 || surface->format->format == SDL_PIXELFORMAT_ARGB8888;
}

// Scales the window rows that show page rows first..last into the window's pixels; false
// when none does. `rows` is where they lie in the window.
bool drawRows(SDL_Surface* surface, int first, int last, SDL_Rect& rows) {
    int top = 0;
    int bottom = 0;
    if (!scaledRowsOf(video.scaling, first, last, top, bottom)) return false;
    rows = SDL_Rect{video.area.x, video.area.y + top, video.area.width, bottom - top + 1};
    if (takesScaledPixels(surface)) {
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
        uint8_t* at = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(rows.y) * surface->pitch +
                      static_cast<size_t>(rows.x) * sizeof(uint32_t);
        scaleRows(video.indexes.data(), video.scaling, top, bottom, reinterpret_cast<uint32_t*>(at),
                  surface->pitch / static_cast<int>(sizeof(uint32_t)));
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        return true;
    }
    if (!video.staging || video.staging->w != video.area.width || video.staging->h != video.area.height) {
        dropStaging();
        video.staging = SDL_CreateRGBSurfaceWithFormat(0, video.area.width, video.area.height, 32,
                                                       SDL_PIXELFORMAT_ARGB8888);
        if (!video.staging) return false;
    }
    uint8_t* at = static_cast<uint8_t*>(video.staging->pixels) + static_cast<size_t>(top) * video.staging->pitch;
    scaleRows(video.indexes.data(), video.scaling, top, bottom, reinterpret_cast<uint32_t*>(at),
              video.staging->pitch / static_cast<int>(sizeof(uint32_t)));
    SDL_Rect from{0, top, rows.w, rows.h};
    SDL_Rect to = rows;
    return SDL_BlitSurface(video.staging, &from, surface, &to) == 0;
}

// One frame: after a resize, a change of scaling or a repaint the whole window, otherwise
// only the rows of the page that changed.
void drawFrame(const uint8_t* page) {
    const uint8_t* picture =
        video.bare ? page : window::overlayCompose(page, video.composed, machinePit(), controllerPickedCharacter());
    SDL_Surface* surface = SDL_GetWindowSurface(video.window);
    if (!surface || surface->w <= 0 || surface->h <= 0) return;
    if (surface != video.surface || surface->w != video.surfaceWidth || surface->h != video.surfaceHeight) {
        video.surface = surface;
        video.surfaceWidth = surface->w;
        video.surfaceHeight = surface->h;
        video.surfaceFilled = false;
    }
    const PictureArea area = scaledArea(video.plan.scale, surface->w, surface->h);
    if (area.x != video.area.x || area.y != video.area.y || area.width != video.area.width ||
        area.height != video.area.height || video.scaling.width == 0 || video.plan.colours != video.colourMode) {
        video.area = area;
        video.colourMode = video.plan.colours;
        planScaling(video.scaling, area.width, area.height, shownColours(video.colourMode, egaPalette));
        video.surfaceFilled = false;
    }
    int first = 0;
    int last = 0;
    const bool changed = updateIndexes(picture, first, last);
    SDL_Rect rows;
    if (!video.surfaceFilled) {
        if (!area.whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        video.surfaceFilled = drawRows(surface, 0, screenHeight - 1, rows);
        SDL_UpdateWindowSurface(video.window);
    } else if (changed && drawRows(surface, first, last, rows)) {
        if (video.repaint)
            SDL_UpdateWindowSurface(video.window);
        else
            SDL_UpdateWindowSurfaceRects(video.window, &rows, 1);
    } else if (video.repaint) {
        SDL_UpdateWindowSurface(video.window);
    }
}

bool pictureChanged() {
    int source = 0;
    uint64_t generation = 0;
    currentPicture(source, generation);
    return source != video.source || generation != video.generation || !video.pacing.presentedOnce ||
           window::overlayChanged(machinePit(), controllerPickedCharacter());
}

void presentFrame() {
    int source = 0;
    uint64_t generation = 0;
    const uint8_t* picture = currentPicture(source, generation);
    drawFrame(picture);
    video.source = source;
    video.generation = generation;
    video.repaint = false;
    framePresented(video.pacing, machinePit());
}

}  // namespace

void videoFollowPlan(const window::Plan& plan) {
    if (plan.scale != video.plan.scale || plan.colours != video.plan.colours) video.repaint = true;
    video.plan = plan;
}

bool videoReady() {
    if (!video.tried) {
        video.tried = true;
        video.ready = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    return video.ready;
}

bool videoWindowOpen() { return video.window != nullptr; }
bool videoShowsGraphics() { return video.window != nullptr && video.graphics; }

namespace {

// With no display at all SDL falls back to a driver that draws nowhere; a window there is
// one nobody sees, so it counts as no display unless the player asked for that driver.
bool driverShowsNothing() {
    const char* current = SDL_GetCurrentVideoDriver();
    if (current == nullptr) return true;
    const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (named != nullptr && *named != '\0') return false;
    for (const char* invisible : {"offscreen", "dummy", "evdev"}) {
        if (SDL_strcasecmp(current, invisible) == 0) return true;
    }
    return false;
}

}  // namespace

bool videoCanOpenWindow() {
    if (video.window) return true;
    if (video.canOpen < 0) {
        video.canOpen = 0;
        if (videoReady() && !driverShowsNothing()) {
            SDL_Window* trial = SDL_CreateWindow("TILTBLOX", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                                 screenWidth, screenHeight, SDL_WINDOW_HIDDEN);
            if (trial) {
                video.canOpen = 1;
                SDL_DestroyWindow(trial);
            }
        }
    }
    return video.canOpen == 1;
}

void videoOpen(bool graphics) {
    if (!video.window && (!videoReady() || !createWindow())) return;
    video.graphics = graphics;
    video.pacing.presentedOnce = false;  // the next chance shows it, whatever it holds
    videoPresentIfDue(machinePit());
}

void videoClose() {
    dropStaging();
    if (video.window) SDL_DestroyWindow(video.window);
    video.window = nullptr;
    video.surface = nullptr;
    video.surfaceFilled = false;
    video.graphics = false;
    video.source = -1;
}

void videoHandleEvent(const SDL_Event& event) {
    if (!video.window) return;
    switch (event.type) {
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            video.repaint = true;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            noteWindowSize(event.window.event == SDL_WINDOWEVENT_RESIZED);
            video.repaint = true;
            break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            readRefreshRate();
            video.repaint = true;
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

void videoToggleFullScreen() {
    if (!video.window) return;
    const bool wanted = !video.fullScreen;
    if (setFullScreen(wanted)) {
        video.plan.fullScreen = wanted;
        window::fullScreenSwitched(wanted);
    }
    video.repaint = true;
}

bool videoFrameWaiting(uint64_t& dueAt) {
    if (!video.window) return false;
    if (!video.repaint && !pictureChanged()) return false;
    dueAt = nextFrameAt(video.pacing);
    return true;
}

void videoPresentIfDue(uint64_t now) {
    uint64_t dueAt = 0;
    if (!videoFrameWaiting(dueAt) || now < dueAt) return;
    presentFrame();
}

bool videoFullScreen() { return video.fullScreen; }

const uint8_t* videoShownPicture() {
    int source = 0;
    uint64_t generation = 0;
    return currentPicture(source, generation);
}

bool videoCaptureWindow(std::vector<uint32_t>& pixels, int& width, int& height, bool overlaid) {
    if (!video.window) return false;
    video.repaint = true;
    video.bare = !overlaid;
    presentFrame();
    video.bare = false;
    video.repaint = !overlaid;  // the next frame shows what is over the picture again
    SDL_Surface* surface = SDL_GetWindowSurface(video.window);
    if (!surface) return false;
    SDL_Surface* copy = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!copy) return false;
    width = copy->w;
    height = copy->h;
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(pixels.data() + static_cast<size_t>(y) * width,
                    static_cast<const uint8_t*>(copy->pixels) + static_cast<size_t>(y) * copy->pitch,
                    static_cast<size_t>(width) * sizeof(uint32_t));
    SDL_FreeSurface(copy);
    return width > 0 && height > 0;
}

}  // namespace tiltblox::sdl
