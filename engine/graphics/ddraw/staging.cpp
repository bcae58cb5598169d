/*
 * Prepares decoded 24-bit images and writes them into display surfaces. An image level is
 * allocated first, filled by its user, and then copied row by row into a locked surface, with the
 * bytes moved to the positions the display format gives. For 16-bit formats the copy goes through
 * per-channel tables, and dithering first replaces a channel value by a neighbouring level chosen
 * from the pixel's position. A successful lock is matched by an unlock before the copy returns.
 */
#include "staging.h"

#include <algorithm>
#include <memory>
#include <new>

namespace {

// Holds 0 to 15 once each, so that sixteen different thresholds come from a 4 x 4 cell.
const int BAYER[4][4] = {{0, 14, 3, 13}, {11, 5, 8, 6}, {12, 2, 15, 1}, {7, 9, 4, 10}};

uint32_t topBits(uint32_t c, int bits, int shift) {
    const double step = 256.0 / static_cast<double>(1u << bits);
    return static_cast<uint32_t>(c / step) << shift;
}

}  // namespace

bool ImageLevel::allocate(int w, int h) {
    if (w <= 0 || h <= 0) return false;
    width = w;
    height = h;
    stride = rowStride24(w);
    try {
        pixels.assign(stride * static_cast<std::size_t>(h), 0);
    } catch (const std::bad_alloc&) {
        // An empty buffer marks the failed level, whose width and height are already set;
        // copyLevelToSurface refuses it by that.
        pixels.clear();
        return false;
    }
    return true;
}

void buildDither(const DisplayPixelFormat& f, Dither* d) {
    // At least 1 bit keeps levels - 1 above zero for the division; 565 gives 32 levels and a step
    // of 8.226.
    const int bits = std::clamp<int>(std::min({f.redBits, f.greenBits, f.blueBits}), 1, 8);
    d->levels = 1 << bits;
    d->step = 255.0 / (d->levels - 1);
    for (int v = 0; v < 256; ++v) {
        // For 100 in 565 this is level 12 and remainder 2, since 8.226 x 12 truncates to 98.
        const int q = static_cast<int>(v / d->step);
        d->quotient[v] = static_cast<uint8_t>(q);
        d->remainder[v] = static_cast<uint8_t>(v - static_cast<int>(d->step * q));
    }
    // Nests the matrix in itself: the inner cell sets the main order and the outer one breaks ties
    // by a sixteenth. With 5 bits the thresholds run from 0 to 7.
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            for (int p = 0; p < 4; ++p)
                for (int q = 0; q < 4; ++q)
                    d->threshold[4 * r + p][4 * k + q] =
                        static_cast<uint8_t>((d->step - 1.0) * 0.0625 * (BAYER[r][k] * 0.0625 + BAYER[p][q]) + 0.5);
    for (int level = 0; level <= 256; ++level)
        d->paletteValue[level] = static_cast<uint8_t>(std::min(255.0, level * d->step + 0.5));
}

bool copyLevelToSurface(const ImageLevel& level, kplat::Surface* surface, const DisplayPixelFormat& f, bool dither) {
    if (level.pixels.empty() || surface == nullptr) return false;
    uint8_t* pixels = nullptr;
    int pitch = 0;
    if (kplat::lockSurface(surface, nullptr, &pixels, &pitch) != kplat::SURFACE_OK) return false;
    const int w = std::min(level.width, kplat::surfaceWidth(surface));
    const int h = std::min(level.height, kplat::surfaceHeight(surface));

    if (f.depth == 32) {
        for (int y = 0; y < h; ++y) {
            const uint8_t* s = level.pixels.data() + level.stride * y;
            uint32_t* d = reinterpret_cast<uint32_t*>(pixels + static_cast<std::ptrdiff_t>(pitch) * y);
            for (int x = 0; x < w; ++x, s += 3)
                d[x] =
                    (uint32_t(s[0]) << f.blueShift) | (uint32_t(s[1]) << f.greenShift) | (uint32_t(s[2]) << f.redShift);
        }
    } else if (f.depth == 16) {
        // Per-channel conversion tables keep the inner loop to look-ups.
        uint16_t red[256], green[256], blue[256];
        for (int c = 0; c < 256; ++c) {
            red[c] = static_cast<uint16_t>(topBits(c, f.redBits, f.redShift));
            green[c] = static_cast<uint16_t>(topBits(c, f.greenBits, f.greenShift));
            blue[c] = static_cast<uint16_t>(topBits(c, f.blueBits, f.blueShift));
        }
        std::unique_ptr<Dither> table;
        if (dither) {
            // If the table can't be allocated, the copy goes on without dithering.
            table.reset(new (std::nothrow) Dither);
            if (table) buildDither(f, table.get());
        }
        for (int y = 0; y < h; ++y) {
            const uint8_t* s = level.pixels.data() + level.stride * y;
            uint16_t* d = reinterpret_cast<uint16_t*>(pixels + static_cast<std::ptrdiff_t>(pitch) * y);
            if (table) {
                for (int x = 0; x < w; ++x, s += 3) {
                    const uint8_t t = table->threshold[x & 15][y & 15];
                    d[x] = red[ditherChannel(*table, s[2], t)] | green[ditherChannel(*table, s[1], t)] |
                           blue[ditherChannel(*table, s[0], t)];
                }
            } else {
                for (int x = 0; x < w; ++x, s += 3) d[x] = red[s[2]] | green[s[1]] | blue[s[0]];
            }
        }
    }
    kplat::unlockSurface(surface);
    return true;
}
