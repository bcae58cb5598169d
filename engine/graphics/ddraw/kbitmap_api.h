// kbitmap_api.h - the six functions of the small image library the software
// backend decodes pictures with. It holds one current image: kbLoadBitmap
// decodes one, kbGetBitmap / kbGetBitmapEx copy it out, kbFreeBitmap drops it.
#pragma once

#include <cstdint>

namespace kplat {
struct Module;
}

// Sources of kbLoadBitmap.
constexpr int32_t KB_SOURCE_FILE = 0;
constexpr int32_t KB_SOURCE_RAW_RESOURCE = 2;
constexpr int32_t KB_SOURCE_BITMAP_RESOURCE = 3;

// Formats of kbGetBitmap: 24-bit rows (blue, green, red, rows padded to 4
// bytes) and 8-bit grey rows.
constexpr int32_t KB_FORMAT_BGR24 = 2;
constexpr int32_t KB_FORMAT_GREY8 = 19;

using KbLoadBitmapFn = int32_t (*)(const char* name, int32_t reserved, int32_t source, const char* type,
                                   uint16_t* width, uint16_t* height);
using KbGetBitmapFn = int32_t (*)(uint8_t* buffer, int32_t format);
using KbGetBitmapExFn = int32_t (*)(uint8_t* buffer, int32_t format, int32_t width, int32_t height, int32_t reserved);
using KbFreeBitmapFn = void (*)();
using KbOtherFn = void (*)();

struct KBitmapApi {
    kplat::Module* module = nullptr;
    bool fromEngineFolder = false;
    KbLoadBitmapFn loadBitmap = nullptr;
    KbGetBitmapFn getBitmap = nullptr;
    KbGetBitmapExFn getBitmapEx = nullptr;
    KbFreeBitmapFn freeBitmap = nullptr;
    KbOtherFn computeBufferSize = nullptr;  // bound, never called
    KbOtherFn setBitmap = nullptr;          // bound, never called
};
