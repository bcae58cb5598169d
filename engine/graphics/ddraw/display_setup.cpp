// Opening and closing the display: window creation, the display objects of
// window and fullscreen mode, presenting, gamma and the display-mode queries.
#include <cstdio>
#include <new>

#include "gamma_ramp.h"
#include "k2d_state.h"
#include "message_box.h"
#include "message_loop.h"

namespace {

// The step names passed to fail tell a reader of the log which stage of setup stopped, while the
// message says why.
const char* const STEP_INIT = "InitializeDirectX";
const char* const STEP_MAIN = "CreateMainBuffer";
const char* const STEP_BACK = "CreateBackBuffer";

// The middle argument of writeError stays empty because these errors concern no particular item,
// only the step.
void fail(const char* step, const char* message) { k2d().log.writeError(step, "", message); }

// Releases the display objects, then the window when it is ours. The display
// goes first so that nothing it drew with outlives the window.
void releaseDisplayObjects() {
    // This reads fullscreen and ownWindow, so it has to run before resetToDefaults. Pointers are
    // cleared as it goes, which leaves the state with no reference to a released object.
    K2DState& s = k2d();
    if (!s.fullscreen) kplat::releaseSurface(s.backBuffer);  // fullscreen: the display owns it
    s.backBuffer = nullptr;
    s.primary = nullptr;
    s.gammaControl = false;
    kplat::releaseDisplay(s.display);
    s.display = nullptr;
    // The blend and channel tables were built for the pixel format of this display, so they go
    // with it; setUpDisplay builds new ones.
    s.blend.reset();
    s.channels.reset();
    // A window handed in by the program is left standing and only forgotten; one that is ours is
    // hidden and destroyed.
    if (s.ownWindow && s.window != nullptr) {
        kplat::hideWindow(s.window);
        kplat::destroyWindow(s.window);
    }
    s.window = nullptr;
}

// Works in a fixed order: display object, cooperative level and mode, primary surface, back
// buffer, pixel format, blend tables. Each stage uses what the earlier ones left in the state. On
// failure it returns false and leaves the partly built objects in place, so the caller must go
// through abandon. The width and height matter only in fullscreen; in a window the back buffer
// takes its size from the state's area.
bool setUpDisplay(int width, int height) {
    K2DState& s = k2d();
    s.display = kplat::createDisplay(s.software != 0);
    if (s.display == nullptr) {
        fail(STEP_INIT, "Can't create DirectDraw object.");
        return false;
    }
    if (s.fullscreen) {
        if (kplat::setExclusiveMode(s.display, s.window) != kplat::SURFACE_OK) {
            fail(STEP_INIT, "Can't set exclusive DirectDraw cooperative level.");
            return false;
        }
        // Only 16 and 32 bits are ever requested, which are the two depths the blend loops are
        // chosen by.
        const int bits = s.use32Bit ? 32 : 16;
        char line[64];
        std::snprintf(line, sizeof line, "DisplayMode : %dx%d %dbit", width, height, bits);
        s.log.write(line);
        // A refused mode is not fatal at first: 640x480 at 16 bits is tried, and setup goes on if
        // that works. The depth in use can then differ from use32Bit, so later code must go by
        // s.format.
        if (kplat::setDisplayMode(s.display, width, height, bits) != kplat::SURFACE_OK) {
            fail(STEP_INIT, "Can't set selected display mode. Try default 640x480 16bit");
            if (kplat::setDisplayMode(s.display, 640, 480, 16) != kplat::SURFACE_OK) {
                fail(STEP_INIT, "Can't set default display mode.");
                return false;
            }
        }
    } else if (kplat::setNormalMode(s.display, s.window) != kplat::SURFACE_OK) {
        fail(STEP_INIT, "Can't set normal DirectDraw cooperative level.");
        return false;
    }

    s.primary = kplat::createPrimarySurface(s.display);
    if (s.primary == nullptr) {
        fail(STEP_MAIN, "Can't create primary surface.");
        return false;
    }
    if (s.fullscreen) {
        s.gammaControl = kplat::hasGammaControl(s.display);
        s.log.write(s.gammaControl ? "GammaControl : OK" : "GammaControl : Not supported");
    }
    s.log.write("PrimarySurface : OK");

    if (!createBackBuffer()) return false;
    s.log.write("SecondarySurface : OK");
    // The format is read back from the back buffer instead of being derived from the requested
    // depth, so it also holds after the fallback mode or with whatever format the desktop has.
    const kplat::SurfaceFormat f = kplat::surfaceFormat(s.backBuffer);
    s.format = analysePixelFormat(static_cast<uint32_t>(f.bitsPerPixel), f.redMask, f.greenMask, f.blueMask,
                                  f.alphaMask, f.alphaMask != 0);
    // A window inherits the desktop's depth, which may be one the blends can't handle, hence the
    // check and the visible warning. Fullscreen asked for 16 or 32 bits itself.
    if (!s.fullscreen && s.format.depth != 16 && s.format.depth != 32) {
        fail(STEP_BACK, "Unsupported pixel format.");
        showDepthWarning("Unsupported display bit depth.\nOnly 16 or 32-bit modes are supported.");
        return false;
    }
    char line[64];
    std::snprintf(line, sizeof line, "PixelFormat : FMT%u_RGB%d%d%d", s.format.depth, s.format.redBits,
                  s.format.greenBits, s.format.blueBits);
    s.log.write(line);

    s.blend = buildBlendTables();
    // Channel tables exist only at depth 16. The drawing code dereferences s.channels at that
    // depth without a test, so setup must not succeed without them.
    if (s.format.depth == 16) {
        // The nothrow form turns an allocation failure into a null pointer, which the check below
        // reports like any other failed step.
        s.channels.reset(new (std::nothrow) ChannelTables);
        if (s.channels) buildChannelTables(s.format, s.channels.get());
    }
    if (!s.blend || (s.format.depth == 16 && !s.channels)) {
        fail(STEP_INIT, "Can't create blend tables.");
        return false;
    }
    return true;
}

// Ends a failed initialization: what was made is released at once, since
// klRelease does nothing for a library that never became initialized.
int32_t abandon() {
    // Release comes before the reset because it needs the handles and the window flags that the
    // reset clears. The 0 returned lets an init function end with "return abandon()".
    releaseDisplayObjects();
    k2d().resetToDefaults();
    return 0;
}

}  // namespace

// Returns 1 with s.backBuffer set, or 0 with it null. It serves both first setup and window
// resizing, so in a window it drops the previous buffer first; after a failure the old one is gone
// too.
int32_t createBackBuffer() {
    K2DState& s = k2d();
    if (s.fullscreen) {
        // The fullscreen back buffer is fetched from the display, not created, which is why it is
        // never released here.
        s.backBuffer = kplat::attachedBackBuffer(s.display);
    } else {
        kplat::releaseSurface(s.backBuffer);
        s.backBuffer = nullptr;
        const int w = s.areaWidth();
        const int h = s.areaHeight();
        const kplat::SurfaceFormat f = kplat::desktopFormat();
        s.backBuffer = kplat::createSurface(w, h, f, kplat::SurfaceMemory::Display);
        // Display memory is tried first, and system memory is used only when that fails.
        if (s.backBuffer == nullptr) s.backBuffer = kplat::createSurface(w, h, f, kplat::SurfaceMemory::System);
    }
    if (s.backBuffer == nullptr) {
        fail(STEP_BACK, "Can't create surface.");
        return 0;
    }
    return 1;
}

extern "C" {

KL_API int32_t klInitWindowMode(int32_t x, int32_t y, int32_t width, int32_t height, int32_t resizable,
                                const KlCallbacks* callbacks) {
    K2DState& s = k2d();
    // These refusals come before any change to the state, so a second init call leaves a running
    // display alone.
    if (s.initialized || !s.imageLibraryBound || !DisplayModel::windowModeFits(x, y, width, height)) return 0;
    s.beginWindowMode(x, y, width, height, callbacks);
    // The window is placed by s.area, which beginWindowMode must have filled in beforehand.
    attachOwnWindow(s, kplat::createWindow(s.area.left, s.area.top, width, height, resizable != 0, "Game"));
    if (s.window == nullptr) return abandon();
    if (!setUpDisplay(width, height)) return abandon();
    // The flag is set last, so klRelease and klShowBuffer refuse to act on a setup that did not
    // finish.
    s.initialized = 1;
    return 1;
}

KL_API int32_t klInitFullscreenMode(uint16_t width, uint16_t height, int32_t use32Bit, const KlCallbacks* callbacks) {
    K2DState& s = k2d();
    if (s.initialized || !s.imageLibraryBound || width == 0 || height == 0) return 0;
    s.beginFullscreenMode(width, height, use32Bit, callbacks);
    attachOwnWindow(s, kplat::createFullscreenWindow(width, height, "Kestrel App"));
    if (s.window == nullptr) return abandon();
    if (!setUpDisplay(width, height)) return abandon();
    s.initialized = 1;
    return 1;
}

KL_API int32_t klInitWindowModeEx(KlWindow window, int32_t reserved, int32_t software) {
    (void)reserved;
    K2DState& s = k2d();
    if (!s.imageLibraryBound || !s.adoptWindow(window, software)) return 0;
    // The caller passes no size here; it comes from the area of the adopted window.
    if (!setUpDisplay(s.areaWidth(), s.areaHeight())) return abandon();
    s.initialized = 1;
    return 1;
}

KL_API int32_t klRelease(void) {
    K2DState& s = k2d();
    // A call without a finished init, or a second release, returns 0 and touches nothing.
    if (!s.initialized) return 0;
    releaseDisplayObjects();
    releaseAllBitmaps();
    s.resetToDefaults();
    return 1;
}

KL_API int32_t klPrepareBuffer(int32_t clear, uint32_t color) {
    K2DState& s = k2d();
    if (!clear || s.backBuffer == nullptr) return 0;
    // A lost surface is restored before the fill, as its memory can't be written until then.
    if (kplat::isSurfaceLost(s.backBuffer)) kplat::restoreSurface(s.backBuffer);
    return kplat::fillRect(s.backBuffer, nullptr, colorToPixel(s.format, color));
}

KL_API int32_t klShowBuffer(void) {
    K2DState& s = k2d();
    if (!s.initialized) return kplat::SURFACE_ERR_INVALID;
    if (s.fullscreen) {
        const int32_t status = kplat::flipPrimary(s.display, s.vsync != 0);
        // After a loss both surfaces are restored and the frame is not flipped again; the caller
        // gets the result of restoring the back buffer and draws the next frame afresh.
        if (status == kplat::SURFACE_ERR_LOST) {
            kplat::restoreSurface(s.primary);
            return kplat::restoreSurface(s.backBuffer);
        }
        return status;
    }
    const int32_t status = kplat::presentToWindow(s.display, s.backBuffer, s.vsync != 0);
    if (status == kplat::SURFACE_ERR_LOST) return kplat::restoreSurface(s.backBuffer);  // the frame is dropped
    return status;
}

KL_API int32_t klUpdateWindow(void) {
    K2DState& s = k2d();
    if (s.fullscreen) return 1;
    if (s.backBuffer == nullptr || s.window == nullptr) return 0;
    // The new client area must be read first, since createBackBuffer sizes the buffer from it. The
    // old picture is not carried over, so the window needs a redraw afterwards.
    if (!s.readClientArea()) return 0;
    return createBackBuffer();
}

KL_API int32_t klSetGamma(int32_t red, int32_t green, int32_t blue) {
    K2DState& s = k2d();
    // One row of 256 sixteen-bit entries for each channel, in the order red, green, blue.
    uint16_t ramp[3][256];
    buildGammaRamp(red, green, blue, ramp);
    // The display applies the ramp to each frame it shows, in a window as in
    // fullscreen, so gamma changes the game's own picture and never the desktop.
    if (s.display == nullptr) return 0;
    return kplat::setGammaRamp(s.display, ramp[0], ramp[1], ramp[2]);
}

KL_API int32_t klGetDisplayMode(KlDisplayMode* mode) {
    const K2DState& s = k2d();
    return s.describe(mode, static_cast<int>(s.format.depth));
}

KL_API int32_t klSetWindowCaption(const char* text) { return k2d().setCaption(text); }

KL_API int32_t klBeginMainLoop(void) { return runMainLoop(k2d()); }

}  // extern "C"
