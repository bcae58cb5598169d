// display_model.h - the part of a graphics backend's state that describes the
// display as callers see it: the window, its client area, the callbacks and
// the switches of the init functions. Both backends keep it the same way; each
// state derives from it and adds its own display objects.
#pragma once

#include <cstdint>

#include "k2dlib.h"
#include "kplat/window.h"

// The largest window side a backend opens, in pixels: beyond it no surface
// or texture of the window's size could be made.
inline constexpr int MAX_WINDOW_SIDE = 16384;

struct DisplayModel {
    int initialized = 0;
    int fullscreen = 0;
    int ownWindow = 1;
    kplat::Window* window = nullptr;
    kplat::Rect area{0, 0, 0, 0};
    int active = 0;                     // kept by klRelease
    KlFrameCallback onFrame = nullptr;  // null: the built-in one
    KlMouseCallback onMouse = nullptr;
    KlKeyCallback onKey = nullptr;
    KlMessageCallback onMessage = nullptr;
    int showCursor = 1;
    int vsync = 1;
    int software = 0;
    int use32Bit = 0;

    int areaWidth() const { return area.right - area.left; }
    int areaHeight() const { return area.bottom - area.top; }

    // Takes the caller's callbacks and switches; null keeps the defaults.
    void applyCallbacks(const KlCallbacks* callbacks);
    // Back to the state of a freshly loaded library; active and use32Bit stay.
    void resetToDefaults();
    // The first steps of klInitWindowMode and klInitFullscreenMode: the
    // caller's callbacks and the area of a window of the library's own. A
    // window area that would start off the screen is moved onto it.
    void beginWindowMode(int x, int y, int width, int height, const KlCallbacks* callbacks);
    // Whether klInitWindowMode may open a window at (x, y) of that size: each
    // side 1 to MAX_WINDOW_SIDE, and the area's right and bottom edges within
    // the int range (a position near the limit would wrap around).
    static bool windowModeFits(int x, int y, int width, int height);
    void beginFullscreenMode(int width, int height, int32_t use32Bit, const KlCallbacks* callbacks);
    // Adopts a caller's window for klInitWindowModeEx: false (and nothing
    // changed) for a null or unusable window.
    bool adoptWindow(KlWindow window, int32_t software);
    // Reads the window's client area after a move or resize; an empty area
    // becomes 10 pixels wide or high. False when the window has no area.
    bool readClientArea();
    // Fills mode for klGetDisplayMode (mode may be null); 0 before an init.
    int32_t describe(KlDisplayMode* mode, int bitsPerPixel) const;
    // klSetWindowCaption.
    int32_t setCaption(const char* text) const;
};
