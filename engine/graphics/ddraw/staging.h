// staging.h - decoded images on their way into surfaces.
//
// The image library hands over rows of 24-bit pixels (bytes blue, green, red,
// rows top-down, each row padded to a multiple of 4 bytes). They are converted
// once, at load, into the display format: 32-bit pixels take the bytes as they
// are, 16-bit pixels keep each channel's top bits, optionally with ordered
// dithering over a 16 x 16 threshold matrix so that gradients don't band.
#pragma once

#include <cstdint>
#include <vector>

#include "kplat/surface.h"
#include "pixel_format.h"

// Bytes of one 24-bit row: 3 x width rounded up to a multiple of 4.
inline std::size_t rowStride24(int width) { return (3u * static_cast<std::size_t>(width) + 3u) & ~std::size_t{3}; }

// Level 0 of the staging: one decoded image.
struct ImageLevel {
    int width = 0;
    int height = 0;
    std::size_t stride = 0;
    std::vector<uint8_t> pixels;  // stride x height bytes

    // Sizes the buffer for width x height; false when it can't be allocated.
    bool allocate(int w, int h);
};

// The ordered-dither rule of a 16-bit format: channel levels of the coarsest
// channel, the quantiser and the threshold matrix.
struct Dither {
    int levels = 0;          // L = 2^(smallest channel bits)
    double step = 0.0;       // d = 255 / (L - 1)
    uint8_t quotient[256];   // q(v) = trunc(v / d)
    uint8_t remainder[256];  // s(v) = v - trunc(d * q(v))
    uint8_t threshold[16][16];
    uint8_t paletteValue[257];  // trunc(level * d + 0.5) for level 0..L
};

void buildDither(const DisplayPixelFormat& format, Dither* dither);

// The dithered 8-bit value of channel value c at threshold t.
inline uint8_t ditherChannel(const Dither& d, uint8_t c, uint8_t t) {
    int level = d.quotient[c] + (d.remainder[c] > t ? 1 : 0);
    if (level > d.levels - 1) level = d.levels - 1;
    return d.paletteValue[level];
}

// Copies the level into the surface (the smaller of the two in each
// direction). False when the level is empty or the surface can't be locked.
bool copyLevelToSurface(const ImageLevel& level, kplat::Surface* surface, const DisplayPixelFormat& format,
                        bool dither);
