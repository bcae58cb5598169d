// The software graphics backend's display: cooperation with the window,
// display modes, the primary surface with its back buffer, flips and copies
// to the window, and the gamma ramp applied as each frame is shown.
#include "kplat/display.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "frame_capture_internal.h"
#include "kplat/frame_capture.h"
#include "kplat/testing.h"
#include "kplat/window.h"
#include "present_path.h"
#include "screenshot_internal.h"
#include "surface_internal.h"
#include "window_internal.h"

namespace kplat {

namespace {

enum class Mode { None, Normal, Exclusive };

}  // namespace

struct Display {
    bool emulationOnly = false;
    Mode mode = Mode::None;
    Window* window = nullptr;
    int modeWidth = 0;
    int modeHeight = 0;
    int modeBits = 0;
    Surface* primary = nullptr;
    Surface* back = nullptr;

    // Gamma ramp as 8-bit look-ups, and the 565 expansion through it.
    uint16_t ramp[3][256];
    bool identityRamp = true;
    std::unique_ptr<uint32_t[]> expand565;  // built on first 16-bit frame, rebuilt with the ramp

    // The converted frame (x8r8g8b8 after gamma), kept for capture,
    // screenshots and tests; each row goes on to the window while in cache.
    std::vector<uint32_t> frame;
    int frameWidth = 0;
    int frameHeight = 0;
    bool shown = false;
    bool pathChosen = false;
    PresentPath path = PresentPath::WindowSurface;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
    bool rendererFailed = false;
    int vsync = -1;

    // The window surface as last drawn to: its bars are black and stay so
    // until the surface, its size or the picture's placement changes.
    SDL_Surface* target = nullptr;
    void* targetPixels = nullptr;
    int targetWidth = 0;
    int targetHeight = 0;
    Letterbox targetBox{0, 0, 0, 0};
    int targetFrameWidth = 0;
    std::vector<int> columns;  // frame column of each target column of the placement
};

namespace {

SurfaceMemory memoryOf(const Display* d) { return d->emulationOnly ? SurfaceMemory::System : SurfaceMemory::Display; }

void forgetTarget(Display* d) {
    d->target = nullptr;
    d->targetPixels = nullptr;
    d->targetWidth = d->targetHeight = 0;
}

void dropRenderer(Display* d) {
    // The renderer belongs to the window; only touch it while the window lives.
    if (isLiveWindow(d->window)) {
        if (d->texture != nullptr) SDL_DestroyTexture(d->texture);
        if (d->renderer != nullptr) SDL_DestroyRenderer(d->renderer);
    }
    d->texture = nullptr;
    d->renderer = nullptr;
    d->textureWidth = d->textureHeight = 0;
    d->vsync = -1;
    d->pathChosen = false;
    forgetTarget(d);
}

uint8_t rampByte(const Display* d, int channel, int value) {
    return static_cast<uint8_t>(d->ramp[channel][value] >> 8);
}

void buildExpand565(Display* d) {
    if (!d->expand565) d->expand565.reset(new uint32_t[65536]);
    for (uint32_t p = 0; p < 65536; ++p) {
        const int r = static_cast<int>(((p >> 11) & 0x1F) << 3);
        const int g = static_cast<int>(((p >> 5) & 0x3F) << 2);
        const int b = static_cast<int>((p & 0x1F) << 3);
        d->expand565[p] = (uint32_t(rampByte(d, 0, r)) << 16) | (uint32_t(rampByte(d, 1, g)) << 8) | rampByte(d, 2, b);
    }
}

void sizeFrame(Display* d, const Surface& s) {
    d->frameWidth = s.width;
    d->frameHeight = s.height;
    d->frame.resize(static_cast<std::size_t>(s.width) * s.height);
    if (s.bytesPerPixel != 4 && !d->expand565) buildExpand565(d);
}

// Converts a row of pixels through the ramp into out and, when given, into
// also: one pass, each pixel stored twice while in a register.
template <typename Pixel, typename Convert>
void convertPixels(const Pixel* in, int width, uint32_t* out, uint32_t* also, Convert convert) {
    if (also == nullptr) {
        for (int x = 0; x < width; ++x) out[x] = convert(in[x]);
    } else {
        for (int x = 0; x < width; ++x) {
            const uint32_t p = convert(in[x]);
            out[x] = p;
            also[x] = p;
        }
    }
}

// Converts row y of the surface to the x8r8g8b8 frame through the gamma ramp
// (and to also, a row of the window, when given) and returns the frame's row.
const uint32_t* convertRow(Display* d, const Surface& s, int y, uint32_t* also = nullptr) {
    uint32_t* out = d->frame.data() + static_cast<std::size_t>(y) * s.width;
    if (s.bytesPerPixel == 4) {
        const uint32_t* in = reinterpret_cast<const uint32_t*>(s.row(y));
        if (d->identityRamp) {
            convertPixels(in, s.width, out, also, [](uint32_t p) { return p & 0x00FFFFFFu; });
        } else {
            convertPixels(in, s.width, out, also, [d](uint32_t p) {
                return (uint32_t(rampByte(d, 0, (p >> 16) & 0xFF)) << 16) |
                       (uint32_t(rampByte(d, 1, (p >> 8) & 0xFF)) << 8) | rampByte(d, 2, p & 0xFF);
            });
        }
    } else {
        const uint32_t* expand = d->expand565.get();
        const uint16_t* in = reinterpret_cast<const uint16_t*>(s.row(y));
        convertPixels(in, s.width, out, also, [expand](uint16_t p) { return expand[p]; });
    }
    return out;
}

void convertFrame(Display* d, const Surface& s) {
    sizeFrame(d, s);
    for (int y = 0; y < s.height; ++y) convertRow(d, s, y);
}

bool isXrgb(const SDL_PixelFormat* f) {
    return f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000u && f->Gmask == 0x0000FF00u && f->Bmask == 0x000000FFu;
}

// The converted frame onto a window surface by SDL's blits: for a surface in
// another format than x8r8g8b8, and for an expose.
void blitToOtherFormat(Display* d, SDL_Surface* target, const Letterbox& box) {
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(d->frame.data(), d->frameWidth, d->frameHeight, 32,
                                                            d->frameWidth * 4, SDL_PIXELFORMAT_RGB888);
    if (frame == nullptr) return;
    SDL_Rect to{box.x, box.y, box.w, box.h};
    if (to.w == d->frameWidth && to.h == d->frameHeight && to.x == 0 && to.y == 0) {
        SDL_BlitSurface(frame, nullptr, target, &to);
    } else {
        SDL_FillRect(target, nullptr, 0);
        SDL_BlitScaled(frame, nullptr, target, &to);  // nearest-pixel
    }
    SDL_FreeSurface(frame);
}

// Makes the bars black and maps the placement's columns when the window
// surface, its size or the placement is new; otherwise they are as drawn.
void prepareTarget(Display* d, SDL_Surface* target, const Letterbox& box) {
    const bool same = target == d->target && target->pixels == d->targetPixels && target->w == d->targetWidth &&
                      target->h == d->targetHeight && box.x == d->targetBox.x && box.y == d->targetBox.y &&
                      box.w == d->targetBox.w && box.h == d->targetBox.h && d->frameWidth == d->targetFrameWidth;
    if (same) return;
    SDL_FillRect(target, nullptr, 0);
    d->target = target;
    d->targetPixels = target->pixels;
    d->targetWidth = target->w;
    d->targetHeight = target->h;
    d->targetBox = box;
    d->targetFrameWidth = d->frameWidth;
    d->columns.resize(static_cast<std::size_t>(std::max(box.w, 0)));
    for (int x = 0; x < box.w; ++x) d->columns[x] = static_cast<int>(int64_t{x} * d->frameWidth / box.w);
}

// Converts the surface once, each row going straight on to its rows of the
// window surface (nearest-pixel when scaled).
void showWithWindowSurface(Display* d, const Surface& s, SDL_Window* window) {
    SDL_Surface* target = SDL_GetWindowSurface(window);
    sizeFrame(d, s);
    const Letterbox box = windowLetterbox(d->window);
    if (target == nullptr || !isXrgb(target->format) || box.w <= 0 || box.h <= 0) {
        convertFrame(d, s);
        forgetTarget(d);
        if (target != nullptr) {
            blitToOtherFormat(d, target, box);
            SDL_UpdateWindowSurface(window);
        }
        return;
    }
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) {
        convertFrame(d, s);
        return;
    }
    prepareTarget(d, target, box);
    const int x0 = std::max(0, box.x), x1 = std::min(target->w, box.x + box.w);
    const int y1 = std::min(target->h, box.y + box.h);
    int ty = std::max(0, box.y);
    const bool unscaledColumns = box.w == s.width && box.x >= 0 && box.x + box.w <= target->w;
    auto targetRow = [target](int ty) {
        return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) +
                                           static_cast<std::size_t>(ty) * target->pitch);
    };
    auto showsRow = [&](int ty, int y) { return ty < y1 && int64_t{ty - box.y} * s.height / box.h == y; };
    for (int y = 0; y < s.height; ++y) {
        if (unscaledColumns && showsRow(ty, y)) {
            // The first window row of this frame row is written by the conversion itself.
            const uint32_t* row = convertRow(d, s, y, targetRow(ty++) + box.x);
            for (; showsRow(ty, y); ++ty)
                std::memcpy(targetRow(ty) + box.x, row, static_cast<std::size_t>(s.width) * 4);
            continue;
        }
        const uint32_t* row = convertRow(d, s, y);
        for (; showsRow(ty, y); ++ty) {
            uint32_t* out = targetRow(ty);
            const int* column = d->columns.data() - box.x;
            for (int x = x0; x < x1; ++x) out[x] = row[column[x]];
        }
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    SDL_UpdateWindowSurface(window);
}

// Converts the surface once, each row going straight on to the streaming
// texture; the renderer scales it.
bool showWithRenderer(Display* d, const Surface& s, SDL_Window* window, bool waitForVsync) {
    if (d->renderer == nullptr && !d->rendererFailed) {
        d->renderer = SDL_CreateRenderer(window, -1, 0);
        if (d->renderer == nullptr) d->rendererFailed = true;
    }
    if (d->renderer == nullptr) return false;
    if (d->texture == nullptr || d->textureWidth != s.width || d->textureHeight != s.height) {
        if (d->texture != nullptr) SDL_DestroyTexture(d->texture);
        d->texture =
            SDL_CreateTexture(d->renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, s.width, s.height);
        if (d->texture == nullptr) return false;
        SDL_SetTextureScaleMode(d->texture, SDL_ScaleModeNearest);  // crisp pixels when scaled
        d->textureWidth = s.width;
        d->textureHeight = s.height;
    }
    const int vsync = waitForVsync ? 1 : 0;
    if (vsync != d->vsync) {
        SDL_RenderSetVSync(d->renderer, vsync);
        d->vsync = vsync;
    }
    sizeFrame(d, s);
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(d->texture, nullptr, &pixels, &pitch) != 0) {
        convertFrame(d, s);
        return false;
    }
    for (int y = 0; y < s.height; ++y)
        convertRow(d, s, y,
                   reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + static_cast<std::size_t>(y) * pitch));
    SDL_UnlockTexture(d->texture);
    const Letterbox box = windowLetterbox(d->window);
    const SDL_Rect to{box.x, box.y, box.w, box.h};
    SDL_SetRenderDrawColor(d->renderer, 0, 0, 0, 255);
    SDL_RenderClear(d->renderer);
    SDL_RenderCopy(d->renderer, d->texture, nullptr, &to);
    SDL_RenderPresent(d->renderer);
    return true;
}

// Hands the converted frame on to a waiting screenshot and to frame capture.
void handOn(Display* d, SDL_Window* window) {
    offerScreenshotFrame(d->frame.data(), d->frameWidth, d->frameHeight, d->frameWidth * 4);
    if (isCaptureEnabled()) {
        int pw = 0, ph = 0;
        if (window != nullptr) SDL_GetWindowSizeInPixels(window, &pw, &ph);
        captureShownFrame(d->frame.data(), d->frameWidth, d->frameHeight, d->frameWidth * 4, pw, ph,
                          windowLetterbox(d->window));
    }
}

SDL_Window* liveSdlWindow(Display* d) { return isLiveWindow(d->window) ? sdlWindow(d->window) : nullptr; }

// An expose: the last frame once more, as it was shown (already converted).
void representLastFrame(void* user) {
    auto* d = static_cast<Display*>(user);
    if (!d->shown) return;
    SDL_Window* window = liveSdlWindow(d);
    if (window != nullptr) {
        bool shown = false;
        if (d->renderer != nullptr && d->texture != nullptr && d->textureWidth == d->frameWidth &&
            d->textureHeight == d->frameHeight) {
            SDL_UpdateTexture(d->texture, nullptr, d->frame.data(), d->frameWidth * 4);
            const Letterbox box = windowLetterbox(d->window);
            const SDL_Rect to{box.x, box.y, box.w, box.h};
            SDL_SetRenderDrawColor(d->renderer, 0, 0, 0, 255);
            SDL_RenderClear(d->renderer);
            SDL_RenderCopy(d->renderer, d->texture, nullptr, &to);
            SDL_RenderPresent(d->renderer);
            shown = true;
        }
        SDL_Surface* target = shown ? nullptr : SDL_GetWindowSurface(window);
        if (target != nullptr) {
            forgetTarget(d);  // the bars are drawn again with the next frame
            blitToOtherFormat(d, target, windowLetterbox(d->window));
            SDL_UpdateWindowSurface(window);
        }
    }
    handOn(d, window);
}

// Shows the surface on the window by the path the machine suits, then hands
// the converted frame on to screenshots and capture.
void showFrame(Display* d, const Surface& s, bool waitForVsync) {
    d->shown = true;
    setWindowExposeHandler(d->window, representLastFrame, d);
    SDL_Window* window = liveSdlWindow(d);
    if (window == nullptr) {
        convertFrame(d, s);
    } else {
        if (!d->pathChosen) {
            d->path = choosePresentPath();
            d->pathChosen = true;
        }
        if (d->path == PresentPath::WindowSurface || !showWithRenderer(d, s, window, waitForVsync))
            showWithWindowSurface(d, s, window);
    }
    handOn(d, window);
}

SurfaceFormat formatOfDepth(int bits) { return bits == 16 ? FORMAT_RGB565 : FORMAT_XRGB8888; }

}  // namespace

SurfaceFormat desktopFormat() {
    const char* depth = std::getenv("KPLAT_DESKTOP_DEPTH");
    return (depth != nullptr && std::strcmp(depth, "16") == 0) ? FORMAT_RGB565 : FORMAT_XRGB8888;
}

Display* createDisplay(bool emulationOnly) {
    auto d = std::make_unique<Display>();
    d->emulationOnly = emulationOnly;
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i) d->ramp[c][i] = static_cast<uint16_t>(i * 257);
    return d.release();
}

void releaseDisplay(Display* display) {
    if (display == nullptr) return;
    if (display->shown) setWindowExposeHandler(display->window, nullptr, nullptr);
    releasePrimarySurface(display);
    dropRenderer(display);
    delete display;
}

int32_t setNormalMode(Display* display, Window* window) {
    if (display == nullptr || !isLiveWindow(window)) return SURFACE_ERR_INVALID;
    if (display->window != window) dropRenderer(display);
    display->window = window;
    display->mode = Mode::Normal;
    return SURFACE_OK;
}

int32_t setExclusiveMode(Display* display, Window* window) {
    if (display == nullptr || !isLiveWindow(window) || !isWindowFullscreen(window)) return SURFACE_ERR_INVALID;
    if (display->window != window) dropRenderer(display);
    display->window = window;
    display->mode = Mode::Exclusive;
    return SURFACE_OK;
}

int32_t setDisplayMode(Display* display, int width, int height, int bitsPerPixel) {
    if (display == nullptr || display->mode != Mode::Exclusive) return SURFACE_ERR_INVALID;
    if (width < 1 || height < 1 || width > 4096 || height > 4096 || (bitsPerPixel != 16 && bitsPerPixel != 32))
        return SURFACE_ERR_UNSUPPORTED;
    display->modeWidth = width;
    display->modeHeight = height;
    display->modeBits = bitsPerPixel;
    setLogicalSize(display->window, width, height);
    return SURFACE_OK;
}

Surface* createPrimarySurface(Display* display) {
    if (display == nullptr || display->mode == Mode::None) return nullptr;
    releasePrimarySurface(display);
    if (display->mode == Mode::Exclusive) {
        if (display->modeBits == 0) return nullptr;
        const SurfaceFormat f = formatOfDepth(display->modeBits);
        display->primary = createSurface(display->modeWidth, display->modeHeight, f, memoryOf(display));
        display->back = createSurface(display->modeWidth, display->modeHeight, f, memoryOf(display));
        if (display->primary == nullptr || display->back == nullptr) {
            releasePrimarySurface(display);
            return nullptr;
        }
        return display->primary;
    }
    Rect client{};
    if (!windowClientRect(display->window, &client)) return nullptr;
    const int w = std::max(1, client.right - client.left);
    const int h = std::max(1, client.bottom - client.top);
    display->primary = createSurface(w, h, desktopFormat(), memoryOf(display));
    return display->primary;
}

Surface* attachedBackBuffer(Display* display) { return display != nullptr ? display->back : nullptr; }

void releasePrimarySurface(Display* display) {
    if (display == nullptr) return;
    releaseSurface(display->back);
    releaseSurface(display->primary);
    display->back = nullptr;
    display->primary = nullptr;
}

int32_t flipPrimary(Display* display, bool waitForVsync) {
    if (display == nullptr || display->primary == nullptr || display->back == nullptr) return SURFACE_ERR_INVALID;
    Surface* front = display->primary;
    Surface* back = display->back;
    if (front->lost || back->lost) return SURFACE_ERR_LOST;
    if (front->locked || back->locked) return SURFACE_ERR_LOCKED;
    // The surfaces keep their identities; only the pixels change places.
    std::swap(front->pixels, back->pixels);
    showFrame(display, *front, waitForVsync);
    return SURFACE_OK;
}

int32_t presentToWindow(Display* display, Surface* source, bool waitForVsync) {
    if (display == nullptr || source == nullptr || display->mode != Mode::Normal) return SURFACE_ERR_INVALID;
    if (source->lost) return SURFACE_ERR_LOST;
    if (source->locked) return SURFACE_ERR_LOCKED;
    // The primary follows the window's client area.
    Rect client{};
    if (!windowClientRect(display->window, &client)) return SURFACE_ERR_INVALID;
    const int w = std::max(1, client.right - client.left);
    const int h = std::max(1, client.bottom - client.top);
    if (display->primary == nullptr || display->primary->width != w || display->primary->height != h) {
        releasePrimarySurface(display);
        display->primary = createSurface(w, h, desktopFormat(), memoryOf(display));
        if (display->primary == nullptr) return SURFACE_ERR_NO_MEMORY;
    }
    Surface* primary = display->primary;
    if (primary->lost) restoreSurface(primary);
    // The picture is the source: a window of another size (resized, fullscreen
    // with Alt+Enter, a high-DPI drawable) shows it scaled with black bars.
    setLogicalSize(display->window, source->width, source->height);
    const int cw = std::min(w, source->width);
    const int ch = std::min(h, source->height);
    if (source->format.bitsPerPixel == primary->format.bitsPerPixel) {
        copyRect(primary, 0, 0, source, SurfaceRect{0, 0, cw, ch}, false);
    } else {
        // A back buffer of another depth than the desktop: convert on the way.
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x) {
                if (source->bytesPerPixel == 2) {
                    const uint16_t p = reinterpret_cast<const uint16_t*>(source->row(y))[x];
                    reinterpret_cast<uint32_t*>(primary->row(y))[x] =
                        (((p >> 11) & 0x1Fu) << 19) | (((p >> 5) & 0x3Fu) << 10) | ((p & 0x1Fu) << 3);
                } else {
                    const uint32_t p = reinterpret_cast<const uint32_t*>(source->row(y))[x];
                    reinterpret_cast<uint16_t*>(primary->row(y))[x] =
                        static_cast<uint16_t>(((p >> 8) & 0xF800u) | ((p >> 5) & 0x07E0u) | ((p >> 3) & 0x001Fu));
                }
            }
    }
    showFrame(display, *source, waitForVsync);
    return SURFACE_OK;
}

bool hasGammaControl(const Display* display) { return display != nullptr && display->mode == Mode::Exclusive; }

int32_t setGammaRamp(Display* display, const uint16_t red[256], const uint16_t green[256], const uint16_t blue[256]) {
    if (display == nullptr || red == nullptr || green == nullptr || blue == nullptr) return SURFACE_ERR_INVALID;
    const uint16_t* channels[3] = {red, green, blue};
    bool identity = true;
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i) {
            display->ramp[c][i] = channels[c][i];
            identity = identity && (channels[c][i] >> 8) == i;
        }
    display->identityRamp = identity;
    if (display->expand565) buildExpand565(display);
    return SURFACE_OK;
}

const uint32_t* lastShownFrame(const Display* display, int* width, int* height) {
    if (display == nullptr || !display->shown) return nullptr;
    if (width != nullptr) *width = display->frameWidth;
    if (height != nullptr) *height = display->frameHeight;
    return display->frame.data();
}

}  // namespace kplat
