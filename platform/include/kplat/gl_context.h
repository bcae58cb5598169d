// kplat/gl_context.h - an OpenGL context on the game window.
//
// The OpenGL graphics backend draws with GL 1.1 itself (immediate mode,
// display lists, glBitmap); kplat only makes the context: a double-buffered
// compatibility context with at least the closest colour, alpha and depth bits
// the desktop offers, its description, make current, swap, and the gamma ramp.
//
// Order of use: chooseGlFormat() before the window is created (the desktop
// picks the window's pixel format when the window is made), then a window
// with WINDOW_OPENGL (kplat/window.h), then createGlContext() on it.
//
// Presenting (swapGlBuffers) hands the frame to frame capture when that is on
// (kplat/frame_capture.h), after the gamma ramp, which kplat applies to the
// back buffer itself just before the swap. It also keeps the frame (a copy on
// the GPU), so that when the desktop asks for the window again (an expose:
// the window uncovered, with no compositor keeping its picture) the last frame
// is shown once more, also while the caller draws nothing.
// Everything runs on the window's thread.
#pragma once

#include <cstdint>

#include "kplat/api.h"

namespace kplat {

struct Window;
struct GlContext;  // opaque

// What the caller asks for, in bits per pixel (colour: 16 or 32, the colour
// buffer's size; alpha and depth: bits of those buffers).
struct GlFormatRequest {
    int32_t colorBits;
    int32_t alphaBits;
    int32_t depthBits;
};

// The pixel format the context got.
struct GlFormatInfo {
    int32_t colorBits;  // whole colour buffer: red + green + blue + alpha bits
    int32_t alphaBits;
    int32_t depthBits;
    bool doubleBuffer;
    bool software;       // a software rasteriser (Mesa's llvmpipe, softpipe, swrast)
    char renderer[128];  // GL_RENDERER text, cut to fit
};

// Finds the pixel format closest to the request that the desktop can give a
// window (fewer depth or alpha bits where the request can't be met) and makes
// it the one of the next window created with WINDOW_OPENGL. False when video
// doesn't start or no double-buffered GL format exists (no GL at all, or a
// video driver without GL such as SDL's dummy driver).
KPLAT_API bool chooseGlFormat(const GlFormatRequest& request);

// Creates the context on a window made with WINDOW_OPENGL after
// chooseGlFormat(), makes it current and fills info (may be null) with the
// format it got. Null on failure (reason on stderr). The caller owns the
// context: destroyGlContext, before the window goes.
KPLAT_API GlContext* createGlContext(Window* window, GlFormatInfo* info);

// Makes the context not current and deletes it. Null is ignored.
KPLAT_API void destroyGlContext(GlContext* context);

// Whether swapGlBuffers waits for the display's refresh (off at creation);
// false when the context is null or the driver refuses.
KPLAT_API bool setGlVsync(GlContext* context, bool waitForVsync);

// Makes the context current on its window (null: no context current).
KPLAT_API bool makeGlCurrent(GlContext* context);

// Presents the back buffer: gamma (when kplat applies it), frame capture,
// then the swap. vsync is not waited for. The back buffer's contents are
// undefined afterwards.
KPLAT_API void swapGlBuffers(GlContext* context);

// Where the caller draws its frame, in GL window coordinates (origin
// bottom-left), one pixel a frame pixel: the whole drawable in a window; in
// fullscreen the fixed back buffer's size at the drawable's bottom-left
// corner, which swapGlBuffers then shows scaled into the letterbox.
struct GlViewport {
    int32_t x, y, width, height;
};
KPLAT_API GlViewport glFrameViewport(GlContext* context);

// The gamma ramp, 256 entries per channel, 0 to 65535. kplat applies it to
// every presented frame of the context; the desktop's own ramp is never
// changed. True when the ramp was taken.
KPLAT_API bool setGlGammaRamp(GlContext* context, const uint16_t red[256], const uint16_t green[256],
                              const uint16_t blue[256]);

// True for every context: kplat applies the gamma ramp to frames itself.
KPLAT_API bool isGlGammaInSoftware(GlContext* context);

}  // namespace kplat
