// sdlvideo.cpp - the window: the shown page at 4:3, sharp-scaled, presented when it changes.
#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/shared/scaling.h"
#include "platform/sdl/sdlinternal.h"
#include "platform/sdl/settings.h"

namespace tiltblox::sdl {

namespace {

constexpr int textSource = 2;  // the source number of the text screen (pages are 0 and 1)

struct Video {
    bool tried = false;
    bool ready = false;
    int canOpen = -1;  // -1 not yet tried
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    // The picture as the window shows it, sharp-scaled to the size of its area and copied to
    // the window pixel for pixel.
    SDL_Texture* texture = nullptr;
    int textureWidth = 0;            // its size, 0 when there is no texture
    int textureHeight = 0;
    bool textureFilled = false;      // the texture holds the whole picture
    PageScaling scaling;             // how the picture is scaled to the texture
    int maxTextureWidth = 0;
    int maxTextureHeight = 0;
    bool graphics = false;
    bool fullScreen = false;
    uint32_t palette[16] = {};
    std::vector<uint8_t> indexes;    // the picture the window shows, as colour indexes
    bool indexesFilled = false;      // indexes hold a whole picture
    int source = -1;                 // what the last frame showed: page 0, 1 or the text screen
    uint64_t generation = 0;         // and its generation then
    bool repaint = false;            // the window needs the same frame drawn again
    uint64_t lastPresent = 0;
    bool presentedOnce = false;
    uint64_t framePit = backend::pitHz / 60;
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

void destroyTexture() {
    if (video.texture) SDL_DestroyTexture(video.texture);
    video.texture = nullptr;
    video.textureWidth = video.textureHeight = 0;
    video.textureFilled = false;
}

// The window's first size: as the player left it, within the desktop; else the largest 4:3
// area within nine tenths of the desktop.
void firstWindowSize(int& width, int& height) {
    SDL_Rect usable{0, 0, 1024, 768};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = SDL_Rect{0, 0, 1024, 768};
    const Settings& settings = activeSettings();
    if (settings.windowWidth > 0 && settings.windowHeight > 0) {
        width = std::max(std::min(settings.windowWidth, usable.w), minWindowWidth);
        height = std::max(std::min(settings.windowHeight, usable.h), minWindowHeight);
        return;
    }
    width = std::min(usable.w * 9 / 10, usable.h * 9 / 10 * 4 / 3);
    width = std::max(width, 640);
    height = width * 3 / 4;
}

// Full screen on the desktop's own mode, or back to the window; false when it failed.
bool setFullScreen(bool wanted) {
    if (SDL_SetWindowFullscreen(video.window, wanted ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
    video.fullScreen = wanted;
    SDL_ShowCursor(wanted ? SDL_DISABLE : SDL_ENABLE);
    video.repaint = true;
    return true;
}

// The player resized the window: its size is remembered for the next start.
void noteWindowSize() {
    if (video.fullScreen ||
        (SDL_GetWindowFlags(video.window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)))
        return;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(video.window, &width, &height);
    changeWindowSize(width, height);
}

void readRefreshRate() {
    SDL_DisplayMode mode;
    int rate = 60;
    if (video.window && SDL_GetWindowDisplayMode(video.window, &mode) == 0 && mode.refresh_rate > 0)
        rate = mode.refresh_rate;
    video.framePit = backend::pitHz / static_cast<uint64_t>(rate);
}

// Whether the renderer draws with an OpenGL that runs on the processor (Mesa's llvmpipe and
// the like, where there is no graphics card): every frame then costs the processor a
// window-sized draw, far more than the few changed rows of the picture.
bool drawsWithProcessorGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
    if (!SDL_GL_GetCurrentContext()) return false;
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    void* symbol = SDL_GL_GetProcAddress("glGetString");
    if (!symbol) return false;
    GetString getString = nullptr;
    std::memcpy(&getString, &symbol, sizeof getString);
    const GLubyte* name = getString(GL_RENDERER);
    if (!name) return false;
    std::string drawer(reinterpret_cast<const char*>(name));
    for (char& c : drawer) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* software : {"llvmpipe", "softpipe", "software", "swrast"})
        if (drawer.find(software) != std::string::npos) return true;
    return false;
}

// A renderer for the window: the graphics card's, with the frames at the display refresh.
// Where that is OpenGL on the processor, SDL's own software renderer writes straight into
// the window instead, which costs one copy of the picture a frame. A renderer named in
// SDL_RENDER_DRIVER is taken as it is.
SDL_Renderer* createRenderer(SDL_Window* window) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer && !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && drawsWithProcessorGl(renderer)) {
        SDL_DestroyRenderer(renderer);
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer)
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    }
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    return renderer;
}

bool createWindow() {
    int width = 0;
    int height = 0;
    firstWindowSize(width, height);
    video.window = SDL_CreateWindow("TILTBLOX", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!video.window) return false;
    SDL_SetWindowMinimumSize(video.window, minWindowWidth, minWindowHeight);
    video.renderer = createRenderer(video.window);
    if (!video.renderer) {
        SDL_DestroyWindow(video.window);
        video.window = nullptr;
        return false;
    }
    SDL_RendererInfo info;
    video.maxTextureWidth = video.maxTextureHeight = 16384;  // 0 below: no limit
    if (SDL_GetRendererInfo(video.renderer, &info) == 0) {
        if (info.max_texture_width > 0) video.maxTextureWidth = info.max_texture_width;
        if (info.max_texture_height > 0) video.maxTextureHeight = info.max_texture_height;
    }
    SDL_StopTextInput();  // keys are read as key presses; no input method in between
    argbPalette(egaPalette, video.palette);
    video.indexes.assign(pagePixelCount, 0);
    video.indexesFilled = false;
    readRefreshRate();
    video.fullScreen = false;
    video.presentedOnce = false;
    if (activeSettings().fullScreen) setFullScreen(true);
    return true;
}

// The 640 x 350 picture fills a 4:3 area as large as the window allows, in the middle,
// black around it (`whole` when there is nothing around it).
bool pictureArea(SDL_Rect& area, bool& whole) {
    int outputWidth = 0;
    int outputHeight = 0;
    if (SDL_GetRendererOutputSize(video.renderer, &outputWidth, &outputHeight) != 0 || outputWidth <= 0 ||
        outputHeight <= 0)
        return false;
    const PictureArea fit = fourByThreeArea(outputWidth, outputHeight);
    area = SDL_Rect{fit.x, fit.y, fit.width, fit.height};
    whole = fit.whole;
    return true;
}

// The texture is the size of the area, so that it is copied to the window unscaled: the
// picture is sharp-scaled into it here, a few rows each frame. Only when the area is larger
// than a texture may be does the renderer enlarge it further.
void fitTexture(const SDL_Rect& area) {
    int width = std::min(area.w, video.maxTextureWidth);
    int height = std::min(area.h, video.maxTextureHeight);
    if (video.texture && width == video.textureWidth && height == video.textureHeight) return;
    destroyTexture();
    // Opaque pixels in the window's own layout where it has the same bytes, so that a copy
    // into a window of 32-bit pixels is a plain copy.
    const Uint32 format =
        SDL_GetWindowPixelFormat(video.window) == SDL_PIXELFORMAT_RGB888 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
    video.texture = SDL_CreateTexture(video.renderer, format, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!video.texture) {
        width = screenWidth;
        height = screenHeight;
        video.texture = SDL_CreateTexture(video.renderer, format, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!video.texture) return;
    }
    const bool unscaled = width == area.w && height == area.h;
    SDL_SetTextureScaleMode(video.texture, unscaled ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    video.textureWidth = width;
    video.textureHeight = height;
    planScaling(video.scaling, width, height, video.palette);
}

// The texture rows that show page rows first..last, scaled afresh; false when the texture
// could not be written.
bool uploadRows(int first, int last) {
    int top = 0;
    int bottom = 0;
    if (!scaledRowsOf(video.scaling, first, last, top, bottom)) return true;
    SDL_Rect rows{0, top, video.textureWidth, bottom - top + 1};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(video.texture, &rows, &pixels, &pitch) != 0) return false;
    scaleRows(video.indexes.data(), video.scaling, top, bottom, static_cast<uint32_t*>(pixels),
              pitch / static_cast<int>(sizeof(uint32_t)));
    SDL_UnlockTexture(video.texture);
    return true;
}

// Brings the indexes and the texture up to date with the picture, scaling changed rows only.
void updatePicture(const uint8_t* picture) {
    int first = 0;
    int last = screenHeight - 1;
    const bool changed =
        !video.indexesFilled || changedRows(picture, video.indexes.data(), screenHeight, first, last);
    if (changed) {
        const size_t offset = static_cast<size_t>(first) * screenWidth;
        std::memcpy(video.indexes.data() + offset, picture + offset,
                    static_cast<size_t>(last - first + 1) * screenWidth);
        video.indexesFilled = true;
    }
    if (!video.texture) return;
    if (!video.textureFilled)
        video.textureFilled = uploadRows(0, screenHeight - 1);
    else if (changed && !uploadRows(first, last))
        video.textureFilled = false;
}

void drawFrame(const uint8_t* picture) {
    SDL_Rect area;
    bool whole = false;
    if (!pictureArea(area, whole)) return;
    fitTexture(area);
    updatePicture(picture);
    if (!whole || !video.texture) {
        SDL_SetRenderDrawColor(video.renderer, 0, 0, 0, 255);
        SDL_RenderClear(video.renderer);
    }
    if (video.texture) SDL_RenderCopy(video.renderer, video.texture, nullptr, &area);
    SDL_RenderPresent(video.renderer);
}

bool pictureChanged() {
    int source = 0;
    uint64_t generation = 0;
    currentPicture(source, generation);
    return source != video.source || generation != video.generation || !video.presentedOnce;
}

}  // namespace

bool videoReady() {
    if (!video.tried) {
        video.tried = true;
        video.ready = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    return video.ready;
}

bool videoWindowOpen() { return video.window != nullptr; }
bool videoShowsGraphics() { return video.window != nullptr && video.graphics; }

bool videoCanOpenWindow() {
    if (video.window) return true;
    if (video.canOpen < 0) {
        video.canOpen = 0;
        if (videoReady()) {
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
    video.presentedOnce = false;  // the next chance shows it, whatever it holds
    videoPresentIfDue(backend::nowPit());
}

void videoClose() {
    destroyTexture();
    if (video.renderer) SDL_DestroyRenderer(video.renderer);
    if (video.window) SDL_DestroyWindow(video.window);
    video.renderer = nullptr;
    video.window = nullptr;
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
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            video.repaint = true;
            break;
        case SDL_WINDOWEVENT_RESIZED:
            noteWindowSize();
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
    case SDL_RENDER_TARGETS_RESET:
        video.repaint = true;
        break;
    case SDL_RENDER_DEVICE_RESET:
        destroyTexture();
        video.repaint = true;
        break;
    default:
        break;
    }
}

void videoToggleFullScreen() {
    if (!video.window) return;
    const bool wanted = !video.fullScreen;
    if (setFullScreen(wanted)) changeFullScreen(wanted);
    video.repaint = true;
}

bool videoFrameWaiting(uint64_t& dueAt) {
    if (!video.window || !video.renderer) return false;
    if (!video.repaint && !pictureChanged()) return false;
    dueAt = video.presentedOnce ? video.lastPresent + video.framePit : 0;
    return true;
}

void videoPresentIfDue(uint64_t now) {
    uint64_t dueAt = 0;
    if (!videoFrameWaiting(dueAt) || now < dueAt) return;
    int source = 0;
    uint64_t generation = 0;
    const uint8_t* picture = currentPicture(source, generation);
    drawFrame(picture);
    video.source = source;
    video.generation = generation;
    video.repaint = false;
    video.presentedOnce = true;
    video.lastPresent = backend::nowPit();
}

}  // namespace tiltblox::sdl
