// Pixel maps: allocation, the size limits every reader and transform obeys,
// and small helpers shared by the transforms.
#pragma once

#include <cstdint>
#include <cstring>

#include "kbitmapgl.h"

namespace kimage {

// Larger pictures are refused before anything is allocated: no picture this
// engine uses comes near, and a hostile header must not make us allocate
// gigabytes. Sides are 16-bit at the interface; a long thin strip is fine.
constexpr int32_t MAX_SIDE = 65535;
constexpr int64_t MAX_PIXEL_BYTES = int64_t(256) << 20;

// True when width x height pixels are within the limits (0 sizes included).
bool sizeAllowed(int64_t width, int64_t height);

// A new image of that size, contents uninitialised, or NULL when the size is
// refused or memory runs out. A 0 width or height gives an image without pixels.
TPixelMap* createPixelMap(int32_t width, int32_t height);
TPixelMap* createPixelMapZeroed(int32_t width, int32_t height);
void destroyPixelMap(TPixelMap* image);

// Moves the pixels and size of `from` into `to` and destroys `from`: a
// transform builds its result completely before the caller's image changes.
void replacePixelMap(TPixelMap* to, TPixelMap* from);

inline bool hasPixels(const TPixelMap* image) {
    return image != nullptr && image->size != 0 && image->pixels != nullptr;
}

inline uint32_t* rowOf(TPixelMap* image, int32_t row) {
    return reinterpret_cast<uint32_t*>(image->pixels + size_t(row) * size_t(image->stride));
}
inline const uint32_t* rowOf(const TPixelMap* image, int32_t row) {
    return reinterpret_cast<const uint32_t*>(image->pixels + size_t(row) * size_t(image->stride));
}

// Pixel values are little-endian 32-bit numbers: red in bits 0 to 7.
inline uint32_t packPixel(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return r | (g << 8) | (b << 16) | (a << 24);
}

// The byte mask of the channel-mask value: 0xFF in every selected byte.
inline uint32_t channelMaskBytes(uint32_t channels) {
    return ((channels & 1) ? 0x000000FFu : 0) | ((channels & 2) ? 0x0000FF00u : 0) |
           ((channels & 4) ? 0x00FF0000u : 0) | ((channels & 8) ? 0xFF000000u : 0);
}

// round(a * b / c), halves away from zero. Callers never pass c == 0.
inline int32_t mulDiv(int32_t a, int32_t b, int32_t c) {
    int64_t p = int64_t(a) * b;
    int64_t d = c;
    if (d < 0) {
        p = -p;
        d = -d;
    }
    int64_t q = p >= 0 ? (p + d / 2) / d : -((-p + d / 2) / d);
    return int32_t(q);
}

}  // namespace kimage
