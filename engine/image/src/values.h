// The library's process-wide settings ("values", keys 0 to 27).
#pragma once

#include <cstdint>

#include "kbitmapgl.h"

namespace kimage {

struct Values {
    int32_t detectByName = -1;
    int32_t outAlign = 4, inAlign = 4;
    int32_t outLsbFirst = 0, inLsbFirst = 0;
    int32_t outTopDown = 0, inTopDown = 0;
    int32_t yFromTop = 0;
    KbFormat outFormat = 1, inFormat = 1;
    int32_t dither = -1;
    int32_t ditherMethod = 1;
    KbBmpOptions bmpOptions = {0, 4, 0, 0, 1, 1};
    int32_t thumbWidth = 100, thumbHeight = 100;
    int32_t newContents = 0;
    int32_t rotateDegrees = 0, rotateReverse = 0;
    uint32_t fillColor = 0xFFFFFFFFu;
    uint32_t channelMask = 15;
    int32_t rectMode = 2;
    uint8_t options2[4] = {0, 0, 1, 1};
    int32_t colorOrder = 0;
};

Values& values();

// kbSetValue / kbGetValue semantics: false (0) for unknown keys and refusals.
bool setValue(int32_t key, intptr_t value);
intptr_t getValue(int32_t key);

// A colour argument in the caller's byte order turned into a pixel value.
uint32_t colorToPixel(uint32_t color);
// The inverse, for colours handed back to the caller.
uint32_t pixelToColor(uint32_t pixel);

}  // namespace kimage
