// version_info.h - the answers of klGetVersion and klColor, alike in both
// backends but for the renderer's one-line description.
#pragma once

#include <cstdint>

#include "k2dlib.h"

// klGetVersion: KL_VERSION and the filled record (info may be null), or 0
// without a bound image library, which callers refuse like a failed load.
int32_t reportVersion(bool imageLibraryBound, KlVersionInfo* info, const char* detail);

// klColor: 0x00RRGGBB from the low 8 bits of each channel.
inline uint32_t packColor(uint32_t red, uint32_t green, uint32_t blue) {
    return ((red & 255u) << 16) | ((green & 255u) << 8) | (blue & 255u);
}
