// kplat/display.h - the software graphics backend's display: the screen it
// draws to, its primary surface and the way frames reach the window.
//
// Window mode: the primary surface is the window's client area; frames are
// copied into it from a back buffer of the caller's (presentToWindow), clipped
// to the window. Exclusive fullscreen mode: a display mode of a given size and
// depth, shown in the desktop-sized fullscreen window scaled with black bars
// and crisp nearest-pixel scaling; the primary surface has one attached back
// buffer and frames are shown by flipping.
//
// Each shown frame is converted to the window once (an SDL streaming texture,
// or the window surface where there is no renderer), through the gamma ramp,
// and handed to frame capture (kplat/frame_capture.h) when that is on.
// Results are the SURFACE_* codes of kplat/surface.h. Everything runs on the
// window's thread.
#pragma once

#include <cstdint>

#include "kplat/api.h"
#include "kplat/surface.h"

namespace kplat {

struct Window;
struct Display;  // opaque

// The desktop's pixel format: 32-bit x8r8g8b8, or 16-bit 565 when the
// environment variable KPLAT_DESKTOP_DEPTH is 16 (for tests of 16-bit windows).
KPLAT_API SurfaceFormat desktopFormat();

// A display object; emulationOnly asks for one that never uses display
// hardware (its surfaces all live in system memory). The caller owns it:
// releaseDisplay, which also releases its primary surface.
KPLAT_API Display* createDisplay(bool emulationOnly);
KPLAT_API void releaseDisplay(Display* display);

// Cooperation with a window: normal (window mode) or exclusive fullscreen.
// The window must be live. Exclusive mode needs a fullscreen window.
KPLAT_API int32_t setNormalMode(Display* display, Window* window);
KPLAT_API int32_t setExclusiveMode(Display* display, Window* window);

// The display mode of exclusive mode: width x height (1 to 4096) at 16 or 32
// bits per pixel. The window shows that size from then on.
KPLAT_API int32_t setDisplayMode(Display* display, int width, int height, int bitsPerPixel);

// The primary surface. Exclusive mode: of the display mode's size and depth,
// with one attached back buffer (attachedBackBuffer), flippable. Normal mode:
// the window's client area in the desktop format. Owned by the display; null
// when the mode isn't set or memory is short.
KPLAT_API Surface* createPrimarySurface(Display* display);
KPLAT_API Surface* attachedBackBuffer(Display* display);
// Releases the primary surface (and its back buffer) early.
KPLAT_API void releasePrimarySurface(Display* display);

// Exclusive mode: swaps the primary surface and its back buffer and shows the
// new primary. waitForVsync paces to the display where the renderer can.
// SURFACE_ERR_LOST when either surface is lost (restore both, then flip).
KPLAT_API int32_t flipPrimary(Display* display, bool waitForVsync);

// Normal mode: copies the whole source (same depth as the primary, or
// converted when it differs) into the primary at the window's client area,
// clipped to it, and shows the source in the window: 1:1 when the sizes
// agree, else scaled as kplat/window.h's picture scaling says.
// waitForVsync paces to the display where the renderer can.
KPLAT_API int32_t presentToWindow(Display* display, Surface* source, bool waitForVsync = false);

// Gamma: a ramp of 256 entries per channel, 0 to 65535, applied to every
// frame when it is shown, in exclusive and normal mode alike (the desktop's
// ramp is never changed). hasGammaControl is true in exclusive mode.
KPLAT_API bool hasGammaControl(const Display* display);
KPLAT_API int32_t setGammaRamp(Display* display, const uint16_t red[256], const uint16_t green[256],
                               const uint16_t blue[256]);

}  // namespace kplat
