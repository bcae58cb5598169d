// graphics_binding.h - the game's record of the graphics library's entry points.
//
// Every part of the game draws through this record, never through the library's
// symbols directly, so that either backend (or a test double) can stand behind it.
// The shell fills it by looking the names of GRAPHICS_ENTRY_NAMES up, in that order,
// in the loaded module; the fields follow the same order.
#pragma once

#include <cstddef>

#include "k2dlib.h"

namespace bulwark {

struct GraphicsBinding {
    void* module = nullptr;  // the loaded library; null while nothing is bound
    KL_FN_klGetVersion klGetVersion = nullptr;
    KL_FN_klInitFullscreenMode klInitFullscreenMode = nullptr;
    KL_FN_klInitWindowMode klInitWindowMode = nullptr;
    KL_FN_klRelease klRelease = nullptr;
    KL_FN_klBeginMainLoop klBeginMainLoop = nullptr;
    KL_FN_klColor klColor = nullptr;
    KL_FN_klPrepareBuffer klPrepareBuffer = nullptr;
    KL_FN_klShowBuffer klShowBuffer = nullptr;
    KL_FN_klCreateBitmap klCreateBitmap = nullptr;
    KL_FN_klSetBitmapColorKey klSetBitmapColorKey = nullptr;
    KL_FN_klLoadBitmapFile klLoadBitmapFile = nullptr;
    KL_FN_klLoadBitmapRes klLoadBitmapRes = nullptr;
    KL_FN_klReleaseBitmap klReleaseBitmap = nullptr;
    KL_FN_klDrawBitmap klDrawBitmap = nullptr;
    KL_FN_klDrawPoint klDrawPoint = nullptr;
    KL_FN_klDrawLine klDrawLine = nullptr;
    KL_FN_klDrawRect klDrawRect = nullptr;
    KL_FN_klDrawEllipse klDrawEllipse = nullptr;
    KL_FN_klDrawTextGDI klDrawTextGDI = nullptr;
    KL_FN_klGetDisplayMode klGetDisplayMode = nullptr;
    KL_FN_klGetProjectDir klGetProjectDir = nullptr;
    KL_FN_klSetWindowCaption klSetWindowCaption = nullptr;
    KL_FN_klUpdateWindow klUpdateWindow = nullptr;
    KL_FN_klDrawBitmapAlpha klDrawBitmapAlpha = nullptr;
    KL_FN_klLoadBitmapAlphaRes klLoadBitmapAlphaRes = nullptr;
    KL_FN_klLoadBitmapAlphaFile klLoadBitmapAlphaFile = nullptr;
    KL_FN_klLockBitmap klLockBitmap = nullptr;
    KL_FN_klUnlockBitmap klUnlockBitmap = nullptr;
    KL_FN_klCreateBitmapAlpha klCreateBitmapAlpha = nullptr;
    KL_FN_klSetGamma klSetGamma = nullptr;
    KL_FN_klWriteLog klWriteLog = nullptr;
    KL_FN_klInitWindowModeEx klInitWindowModeEx = nullptr;
    KL_FN_klGetState klGetState = nullptr;
    KL_FN_klDrawText klDrawText = nullptr;
    KL_FN_klDrawTextEx klDrawTextEx = nullptr;
    KL_FN_klBackupBitmap klBackupBitmap = nullptr;
};

inline constexpr std::size_t GRAPHICS_ENTRY_COUNT = 36;

// The entry-point names in lookup order (the order of the record's fields).
inline constexpr const char* GRAPHICS_ENTRY_NAMES[GRAPHICS_ENTRY_COUNT] = {
    "klGetVersion",         "klInitFullscreenMode",
    "klInitWindowMode",     "klRelease",
    "klBeginMainLoop",      "klColor",
    "klPrepareBuffer",      "klShowBuffer",
    "klCreateBitmap",       "klSetBitmapColorKey",
    "klLoadBitmapFile",     "klLoadBitmapRes",
    "klReleaseBitmap",      "klDrawBitmap",
    "klDrawPoint",          "klDrawLine",
    "klDrawRect",           "klDrawEllipse",
    "klDrawTextGDI",        "klGetDisplayMode",
    "klGetProjectDir",      "klSetWindowCaption",
    "klUpdateWindow",       "klDrawBitmapAlpha",
    "klLoadBitmapAlphaRes", "klLoadBitmapAlphaFile",
    "klLockBitmap",         "klUnlockBitmap",
    "klCreateBitmapAlpha",  "klSetGamma",
    "klWriteLog",           "klInitWindowModeEx",
    "klGetState",           "klDrawText",
    "klDrawTextEx",         "klBackupBitmap",
};

}  // namespace bulwark
