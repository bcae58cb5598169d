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
#include "screenshot_internal.h"
#include "surface_internal.h"
#include "window_internal.h"

namespace kplat {

namespace {

// Keeps the surfaces a program draws on and turns each finished picture into one gamma-corrected
// frame that goes to the window, the screenshot code and the frame capture. A cooperation mode has
// to be set first: exclusive mode then needs setDisplayMode, createPrimarySurface and flipPrimary
// in that order, while normal mode goes through presentToWindow, which makes its own primary when
// needed. Both routes meet in showFrame, which converts the pixels, and presentConverted, which
// delivers them. The converted frame stays in the Display, so an expose can repeat it without the
// surface it came from.
enum class Mode { None, Normal, Exclusive };

}  // namespace

// State shared by all functions here. It owns the two surfaces, the renderer and the texture; the
// window is only borrowed and may die first, which is why its liveness is tested before SDL
// objects tied to it are used.
struct Display {
    bool emulationOnly = false;
    Mode mode = Mode::None;
    Window* window = nullptr;
    // The three mode values stay 0 until setDisplayMode succeeds; createPrimarySurface reads
    // modeBits == 0 as "no mode chosen yet".
    int modeWidth = 0;
    int modeHeight = 0;
    int modeBits = 0;
    Surface* primary = nullptr;
    Surface* back = nullptr;

    // Gamma ramp as 8-bit look-ups, and the 565 expansion through it.
    uint16_t ramp[3][256];
    // True while the high byte of every ramp entry equals its index, which lets 32-bit frames skip
    // the look-ups.
    bool identityRamp = true;
    std::unique_ptr<uint32_t[]> expand565;  // built on first 16-bit frame, rebuilt with the ramp

    // The converted frame (x8r8g8b8 after gamma) and where it goes.
    std::vector<uint32_t> frame;
    int frameWidth = 0;
    int frameHeight = 0;
    // Set with the first converted frame and not cleared afterwards; it also tells releaseDisplay
    // that an expose handler was registered.
    bool shown = false;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
    // One failed attempt to create a renderer is remembered, so later frames go to the window
    // surface without trying again.
    bool rendererFailed = false;
    // The setting last given to the renderer, 0 or 1; -1 matches neither, so the next frame
    // applies its own.
    int vsync = -1;
};

namespace {

SurfaceMemory memoryOf(const Display* d) { return d->emulationOnly ? SurfaceMemory::System : SurfaceMemory::Display; }

// With the dummy and offscreen video drivers frames go straight to the window surface, and no
// renderer is created.
bool useWindowSurface() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

// Must run while d->window still names the window the renderer was made for. The pointers are
// cleared even if that window is gone, so the next frame starts with a new renderer.
void dropRenderer(Display* d) {
    // The renderer belongs to the window; only touch it while the window lives.
    if (isLiveWindow(d->window)) {
        // The texture goes first, because destroying a renderer also frees its textures.
        if (d->texture != nullptr) SDL_DestroyTexture(d->texture);
        if (d->renderer != nullptr) SDL_DestroyRenderer(d->renderer);
    }
    d->texture = nullptr;
    d->renderer = nullptr;
    d->textureWidth = d->textureHeight = 0;
    d->vsync = -1;
}

// Ramp entries are 16 bits wide, but only the high byte reaches the frame; value must be 0 to 255.
uint8_t rampByte(const Display* d, int channel, int value) {
    return static_cast<uint8_t>(d->ramp[channel][value] >> 8);
}

// Fills one entry for every possible 16-bit pixel, so converting a frame costs one look-up per
// pixel. It has to run again whenever the ramp changes.
void buildExpand565(Display* d) {
    if (!d->expand565) d->expand565.reset(new uint32_t[65536]);
    for (uint32_t p = 0; p < 65536; ++p) {
        // The low bits are left zero rather than filled from the high ones: with the identity ramp
        // 0xFFFF becomes 0x00F8FCF8, not 0x00FFFFFF.
        const int r = static_cast<int>(((p >> 11) & 0x1F) << 3);
        const int g = static_cast<int>(((p >> 5) & 0x3F) << 2);
        const int b = static_cast<int>((p & 0x1F) << 3);
        d->expand565[p] = (uint32_t(rampByte(d, 0, r)) << 16) | (uint32_t(rampByte(d, 1, g)) << 8) | rampByte(d, 2, b);
    }
}

// Converts the surface to the x8r8g8b8 frame through the gamma ramp.
void convertFrame(Display* d, const Surface& s) {
    d->frameWidth = s.width;
    d->frameHeight = s.height;
    d->frame.resize(static_cast<std::size_t>(s.width) * s.height);
    uint32_t* out = d->frame.data();
    if (s.bytesPerPixel == 4) {
        for (int y = 0; y < s.height; ++y, out += s.width) {
            const uint32_t* in = reinterpret_cast<const uint32_t*>(s.row(y));
            if (d->identityRamp) {
                // The unused top byte may hold anything in the surface; it is cleared so that
                // frames have the same layout on every path.
                for (int x = 0; x < s.width; ++x) out[x] = in[x] & 0x00FFFFFFu;
            } else {
                for (int x = 0; x < s.width; ++x) {
                    const uint32_t p = in[x];
                    out[x] = (uint32_t(rampByte(d, 0, (p >> 16) & 0xFF)) << 16) |
                             (uint32_t(rampByte(d, 1, (p >> 8) & 0xFF)) << 8) | rampByte(d, 2, p & 0xFF);
                }
            }
        }
    } else {
        // Any surface that is not 4 bytes per pixel is read as 565. The table is built only when
        // first needed, and setGammaRamp keeps it current from then on.
        if (!d->expand565) buildExpand565(d);
        const uint32_t* expand = d->expand565.get();
        for (int y = 0; y < s.height; ++y, out += s.width) {
            const uint16_t* in = reinterpret_cast<const uint16_t*>(s.row(y));
            for (int x = 0; x < s.width; ++x) out[x] = expand[in[x]];
        }
    }
}

void showWithWindowSurface(Display* d, SDL_Window* window) {
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (target == nullptr) return;
    // Wraps the frame's memory without copying it, so d->frame must not be resized before
    // SDL_FreeSurface.
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(d->frame.data(), d->frameWidth, d->frameHeight, 32,
                                                            d->frameWidth * 4, SDL_PIXELFORMAT_RGB888);
    if (frame == nullptr) return;
    const Letterbox box = windowLetterbox(d->window);
    SDL_Rect to{box.x, box.y, box.w, box.h};
    // A frame that fills its box exactly from the corner is copied as it is; otherwise the target
    // is blacked out first, so that the bars do not keep old pixels.
    if (to.w == d->frameWidth && to.h == d->frameHeight && to.x == 0 && to.y == 0) {
        SDL_BlitSurface(frame, nullptr, target, &to);
    } else {
        SDL_FillRect(target, nullptr, 0);
        SDL_BlitScaled(frame, nullptr, target, &to);  // nearest-pixel
    }
    SDL_FreeSurface(frame);
    SDL_UpdateWindowSurface(window);
}

// Returns false when there is no renderer or no texture, and the caller then falls back to the
// window surface. Renderer and texture are kept between frames.
bool showWithRenderer(Display* d, SDL_Window* window, bool waitForVsync) {
    if (d->renderer == nullptr && !d->rendererFailed) {
        d->renderer = SDL_CreateRenderer(window, -1, 0);
        if (d->renderer == nullptr) d->rendererFailed = true;
    }
    if (d->renderer == nullptr) return false;
    // A streaming texture has a fixed size, so a frame of other dimensions needs a new one. If
    // creation fails the pointer is null, and the next frame tries again.
    if (d->texture == nullptr || d->textureWidth != d->frameWidth || d->textureHeight != d->frameHeight) {
        if (d->texture != nullptr) SDL_DestroyTexture(d->texture);
        d->texture = SDL_CreateTexture(d->renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, d->frameWidth,
                                       d->frameHeight);
        if (d->texture == nullptr) return false;
        SDL_SetTextureScaleMode(d->texture, SDL_ScaleModeNearest);  // crisp pixels when scaled
        d->textureWidth = d->frameWidth;
        d->textureHeight = d->frameHeight;
    }
    const int vsync = waitForVsync ? 1 : 0;
    // The call is made only when the wish changes, not for every frame.
    if (vsync != d->vsync) {
        SDL_RenderSetVSync(d->renderer, vsync);
        d->vsync = vsync;
    }
    SDL_UpdateTexture(d->texture, nullptr, d->frame.data(), d->frameWidth * 4);
    const Letterbox box = windowLetterbox(d->window);
    const SDL_Rect to{box.x, box.y, box.w, box.h};
    SDL_SetRenderDrawColor(d->renderer, 0, 0, 0, 255);
    SDL_RenderClear(d->renderer);
    SDL_RenderCopy(d->renderer, d->texture, nullptr, &to);
    SDL_RenderPresent(d->renderer);
    return true;
}

// Converts the surface once and puts it on the window, then on to capture.
// Shows the converted frame in the window and to the frame capture.
void presentConverted(Display* d, bool waitForVsync) {
    // Without a live window nothing is drawn, but screenshots and capture still receive the frame;
    // capture then gets 0 x 0 as the window size.
    SDL_Window* window = isLiveWindow(d->window) ? sdlWindow(d->window) : nullptr;
    if (window != nullptr) {
        if (useWindowSurface() || !showWithRenderer(d, window, waitForVsync)) showWithWindowSurface(d, window);
    }
    offerScreenshotFrame(d->frame.data(), d->frameWidth, d->frameHeight, d->frameWidth * 4);
    if (isCaptureEnabled()) {
        int pw = 0, ph = 0;
        if (window != nullptr) SDL_GetWindowSizeInPixels(window, &pw, &ph);
        captureShownFrame(d->frame.data(), d->frameWidth, d->frameHeight, d->frameWidth * 4, pw, ph,
                          windowLetterbox(d->window));
    }
}

// An expose: the last frame once more, as it was shown.
void representLastFrame(void* user) {
    // Repeats the stored pixels without converting again, so a ramp set since then does not show
    // yet. It does not wait for vsync either.
    auto* d = static_cast<Display*>(user);
    if (d->shown) presentConverted(d, false);
}

void showFrame(Display* d, const Surface& s, bool waitForVsync) {
    convertFrame(d, s);
    d->shown = true;
    // Registered with every frame, since the window may have changed. The handler holds a bare
    // pointer to the display, which releaseDisplay must withdraw before deleting it.
    setWindowExposeHandler(d->window, representLastFrame, d);
    presentConverted(d, waitForVsync);
}

SurfaceFormat formatOfDepth(int bits) { return bits == 16 ? FORMAT_RGB565 : FORMAT_XRGB8888; }

}  // namespace

SurfaceFormat desktopFormat() {
    // Only the exact text "16" selects 565; an unset variable or any other value gives 32 bits.
    const char* depth = std::getenv("KPLAT_DESKTOP_DEPTH");
    return (depth != nullptr && std::strcmp(depth, "16") == 0) ? FORMAT_RGB565 : FORMAT_XRGB8888;
}

Display* createDisplay(bool emulationOnly) {
    auto d = std::make_unique<Display>();
    d->emulationOnly = emulationOnly;
    // Multiplying by 257 repeats the byte in both halves: 200 becomes 51400, or 0xC8C8, whose high
    // byte is 200 again. This matches identityRamp starting as true.
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i) d->ramp[c][i] = static_cast<uint16_t>(i * 257);
    return d.release();
}

void releaseDisplay(Display* display) {
    if (display == nullptr) return;
    // The handler goes first, so that no expose can reach the display once it is deleted.
    if (display->shown) setWindowExposeHandler(display->window, nullptr, nullptr);
    releasePrimarySurface(display);
    dropRenderer(display);
    delete display;
}

int32_t setNormalMode(Display* display, Window* window) {
    if (display == nullptr || !isLiveWindow(window)) return SURFACE_ERR_INVALID;
    // Has to come before the new window is stored, because dropRenderer checks the old one.
    // Setting the same window again keeps the renderer.
    if (display->window != window) dropRenderer(display);
    display->window = window;
    display->mode = Mode::Normal;
    return SURFACE_OK;
}

// The window must already be fullscreen; this call does not switch it.
int32_t setExclusiveMode(Display* display, Window* window) {
    if (display == nullptr || !isLiveWindow(window) || !isWindowFullscreen(window)) return SURFACE_ERR_INVALID;
    if (display->window != window) dropRenderer(display);
    display->window = window;
    display->mode = Mode::Exclusive;
    return SURFACE_OK;
}

// Records the mode and sets the window's logical size, but leaves existing surfaces alone. A
// changed mode reaches them only through another createPrimarySurface.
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
    // The old surfaces go before anything can fail, so pointers from an earlier call are stale
    // even when this one returns null.
    releasePrimarySurface(display);
    if (display->mode == Mode::Exclusive) {
        if (display->modeBits == 0) return nullptr;
        const SurfaceFormat f = formatOfDepth(display->modeBits);
        display->primary = createSurface(display->modeWidth, display->modeHeight, f, memoryOf(display));
        display->back = createSurface(display->modeWidth, display->modeHeight, f, memoryOf(display));
        // The pair is kept or dropped as a whole, so a flip never meets a primary without its back
        // buffer from here.
        if (display->primary == nullptr || display->back == nullptr) {
            releasePrimarySurface(display);
            return nullptr;
        }
        return display->primary;
    }
    Rect client{};
    if (!windowClientRect(display->window, &client)) return nullptr;
    // A client area of zero size still gets a surface of 1 x 1.
    const int w = std::max(1, client.right - client.left);
    const int h = std::max(1, client.bottom - client.top);
    display->primary = createSurface(w, h, desktopFormat(), memoryOf(display));
    return display->primary;
}

// Gives a surface only after createPrimarySurface has succeeded in exclusive mode; the display
// keeps ownership.
Surface* attachedBackBuffer(Display* display) { return display != nullptr ? display->back : nullptr; }

void releasePrimarySurface(Display* display) {
    if (display == nullptr) return;
    releaseSurface(display->back);
    releaseSurface(display->primary);
    display->back = nullptr;
    display->primary = nullptr;
}

// Shows what was drawn into the back buffer. Afterwards the back buffer holds the picture shown
// before, not an empty one.
int32_t flipPrimary(Display* display, bool waitForVsync) {
    if (display == nullptr || display->primary == nullptr || display->back == nullptr) return SURFACE_ERR_INVALID;
    Surface* front = display->primary;
    Surface* back = display->back;
    if (front->lost || back->lost) return SURFACE_ERR_LOST;
    // A lock on either surface refuses the flip, since the swap would move the pixels away from
    // whoever is working on them.
    if (front->locked || back->locked) return SURFACE_ERR_LOCKED;
    // The surfaces keep their identities; only the pixels change places.
    std::swap(front->pixels, back->pixels);
    showFrame(display, *front, waitForVsync);
    return SURFACE_OK;
}

// The window is painted from the source; the primary merely receives a copy of it. A lost or
// locked source is refused before anything changes.
int32_t presentToWindow(Display* display, Surface* source, bool waitForVsync) {
    if (display == nullptr || source == nullptr || display->mode != Mode::Normal) return SURFACE_ERR_INVALID;
    if (source->lost) return SURFACE_ERR_LOST;
    if (source->locked) return SURFACE_ERR_LOCKED;
    // The primary follows the window's client area.
    Rect client{};
    if (!windowClientRect(display->window, &client)) return SURFACE_ERR_INVALID;
    const int w = std::max(1, client.right - client.left);
    const int h = std::max(1, client.bottom - client.top);
    // A new client size replaces the primary, so pointers to the former one must not be kept
    // across this call.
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
    // The copy into the primary is cropped, not scaled: a 640 x 480 source in an 800 x 600 window
    // fills only the top left 640 x 480 pixels.
    const int cw = std::min(w, source->width);
    const int ch = std::min(h, source->height);
    if (source->format.bitsPerPixel == primary->format.bitsPerPixel) {
        copyRect(primary, 0, 0, source, SurfaceRect{0, 0, cw, ch}, false);
    } else {
        // A back buffer of another depth than the desktop: convert on the way.
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x) {
                // The depths differ here, so a 16-bit source means a 32-bit primary and the
                // reverse. Pure red 0xF800 becomes 0x00F80000.
                if (source->bytesPerPixel == 2) {
                    const uint16_t p = reinterpret_cast<const uint16_t*>(source->row(y))[x];
                    reinterpret_cast<uint32_t*>(primary->row(y))[x] =
                        (((p >> 11) & 0x1Fu) << 19) | (((p >> 5) & 0x3Fu) << 10) | ((p & 0x1Fu) << 3);
                } else {
                    // Keeps the top 5, 6 and 5 bits of the channels: 0x00808080 gives 0x8000 |
                    // 0x0400 | 0x0010 = 0x8410.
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

// Stores the ramp in any mode, without asking hasGammaControl. It touches no converted frame, so
// the effect begins with the next one shown.
int32_t setGammaRamp(Display* display, const uint16_t red[256], const uint16_t green[256], const uint16_t blue[256]) {
    if (display == nullptr || red == nullptr || green == nullptr || blue == nullptr) return SURFACE_ERR_INVALID;
    const uint16_t* channels[3] = {red, green, blue};
    bool identity = true;
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i) {
            display->ramp[c][i] = channels[c][i];
            // Only high bytes are compared, as only they are used: 0xC800 at index 200 counts as
            // identity just like 0xC8C8.
            identity = identity && (channels[c][i] >> 8) == i;
        }
    display->identityRamp = identity;
    // A table not built yet needs no work, because convertFrame will build it from the new ramp.
    if (display->expand565) buildExpand565(display);
    return SURFACE_OK;
}

// The pixels are those after gamma. The pointer refers to the display's own buffer, which the next
// frame overwrites and may reallocate, so copy what must last.
const uint32_t* lastShownFrame(const Display* display, int* width, int* height) {
    if (display == nullptr || !display->shown) return nullptr;
    if (width != nullptr) *width = display->frameWidth;
    if (height != nullptr) *height = display->frameHeight;
    return display->frame.data();
}

}  // namespace kplat
