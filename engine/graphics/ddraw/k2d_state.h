// k2d_state.h - the software backend's one process-wide state and its bitmap
// record. Everything runs on the window's thread; nothing is locked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "bitmap_list.h"
#include "blend_tables.h"
#include "display_model.h"
#include "k2dlib.h"
#include "kbitmap_api.h"
#include "kplat/display.h"
#include "kplat/surface.h"
#include "kplat/window.h"
#include "log_file.h"
#include "pixel_format.h"

// The record behind a KlBitmap handle; callers read width and height only.
struct DDBitmap : KlBitmap {
    kplat::Surface* surface = nullptr;  // null for an alpha-only bitmap
    kplat::Surface* backup = nullptr;   // system-memory copy of a display-memory surface
    uint8_t* alphaMap = nullptr;        // width x height levels 0..31, rows top-down
    uint8_t* lockCopy = nullptr;        // width x height x 4 bytes R, G, B, A
    DDBitmap* prev = nullptr;
    DDBitmap* next = nullptr;
};

inline DDBitmap* asRecord(KlBitmap* b) { return static_cast<DDBitmap*>(b); }

// The display data model (reset by klRelease) comes from DisplayModel.
struct K2DState : DisplayModel {
    // Set when the library is loaded.
    bool imageLibraryBound = false;
    KBitmapApi kbitmap;
    std::string projectDir;
    LogFile log;

    // Display objects.
    kplat::Display* display = nullptr;
    kplat::Surface* primary = nullptr;
    kplat::Surface* backBuffer = nullptr;  // attached (fullscreen) or our own (window)
    bool gammaControl = false;
    DisplayPixelFormat format;
    std::unique_ptr<BlendTables> blend;
    std::unique_ptr<ChannelTables> channels;  // 16-bit formats only

    BitmapList<DDBitmap> bitmaps;
};

K2DState& k2d();

// The surface drawing goes to: the destination's, or the back buffer when
// dest is null or has no surface.
kplat::Surface* targetSurface(KlBitmap* dest);

// Restores a lost bitmap surface and copies its backup back into it.
void restoreIfLost(DDBitmap* bitmap);

// Frees every bitmap of the store (klRelease).
void releaseAllBitmaps();

// The display set-up steps that klUpdateWindow repeats.
int32_t createBackBuffer();
