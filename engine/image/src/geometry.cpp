// Mirroring, quarter turns, rotation, cropping, greyscale, fill and invert,
// and copying one image into another.
#include <algorithm>
#include <cmath>

#include "pixel_format.h"
#include "pixel_map.h"
#include "transforms.h"

namespace kimage {

// Mode 0 mirrors left to right, 1 top to bottom, 4 does both (a half turn), 2 turns
// counter-clockwise and 3 clockwise. On false the image is unchanged.
bool flip(TPixelMap& image, int32_t mode) {
    if (!hasPixels(&image) || mode < 0 || mode > 4) return false;
    const int32_t w = image.width, h = image.height;
    if (mode == 0 || mode == 4) {
        for (int32_t y = 0; y < h; ++y) std::reverse(rowOf(&image, y), rowOf(&image, y) + w);
    }
    if (mode == 1 || mode == 4) {
        // Stopping at h / 2 swaps each pair once; the middle row of an odd height stays put.
        for (int32_t y = 0; y < h / 2; ++y)
            std::swap_ranges(rowOf(&image, y), rowOf(&image, y) + w, rowOf(&image, h - 1 - y));
    }
    if (mode == 2 || mode == 3) {
        TPixelMap* turned = createPixelMap(h, w);
        if (turned == nullptr) return false;
        // Stored rows run bottom-up, so (x, row) are the picture's own
        // x and y with y pointing up: a counter-clockwise turn maps (x, y)
        // to (h - 1 - y, x).
        for (int32_t y = 0; y < h; ++y) {
            const uint32_t* src = rowOf(&image, y);
            for (int32_t x = 0; x < w; ++x) {
                // In a 3 by 2 image, the pixel at x 2, row 0 goes to x 1, row 2 in mode 2, and to
                // x 0, row 0 in mode 3.
                if (mode == 2)
                    rowOf(turned, x)[h - 1 - y] = src[x];
                else
                    rowOf(turned, w - 1 - x)[y] = src[x];
            }
        }
        replacePixelMap(&image, turned);
    }
    return true;
}

// Turns counter-clockwise for positive angles, since stored rows run upwards. Each result pixel
// copies one source pixel without blending.
bool rotate(TPixelMap& image, double radians) {
    if (!hasPixels(&image) || !std::isfinite(radians)) return false;
    const double c = std::cos(radians), s = std::sin(radians);
    const int32_t w = image.width, h = image.height;
    // The bounding box of the turned picture; a hair's tolerance keeps exact
    // quarter turns at their sizes.
    double bw = std::fabs(w * c) + std::fabs(h * s), bh = std::fabs(w * s) + std::fabs(h * c);
    // At a quarter turn the cosine is about 6e-17 rather than 0, so a 100 by 50 image could
    // measure just over 50 wide and round up to 51 without the tolerance.
    int64_t nw = std::max<int64_t>(1, int64_t(std::ceil(bw - 1e-6)));
    int64_t nh = std::max<int64_t>(1, int64_t(std::ceil(bh - 1e-6)));
    // The sizes stay 64-bit until they pass this check and are narrowed only afterwards.
    if (!sizeAllowed(nw, nh)) return false;
    TPixelMap* turned = createPixelMapZeroed(int32_t(nw), int32_t(nh));
    if (turned == nullptr) return false;
    const double cx = w / 2.0, cy = h / 2.0, ncx = nw / 2.0, ncy = nh / 2.0;
    for (int32_t y = 0; y < nh; ++y) {
        uint32_t* dst = rowOf(turned, y);
        // The 0.5 samples at pixel centres: with no turn and a width of 4, x 0 gives dx -1.5 and
        // sx 0.5, which is column 0 again.
        double dy = y + 0.5 - ncy;
        for (int32_t x = 0; x < nw; ++x) {
            // Each destination pixel takes the source pixel the inverse
            // turn puts it on; pixels from outside the picture stay 0.
            double dx = x + 0.5 - ncx;
            double sx = dx * c + dy * s + cx, sy = -dx * s + dy * c + cy;
            // Floor sends -0.3 to -1, which the bounds test rejects; a plain cast would give 0 and
            // widen the picture's edge.
            int32_t ix = int32_t(std::floor(sx)), iy = int32_t(std::floor(sy));
            if (ix >= 0 && ix < w && iy >= 0 && iy < h) dst[x] = rowOf(&image, iy)[ix];
        }
    }
    replacePixelMap(&image, turned);
    return true;
}

// Accepts the corners in either order and treats both as inclusive. A rectangle wholly outside is
// pulled onto the nearest edge, not rejected: with width 10, columns 20 to 30 become 9 to 9. The
// result therefore always covers at least one pixel.
bool clipRect(const TPixelMap& image, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) {
    if (!hasPixels(&image)) return false;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::clamp(x1, 0, image.width - 1);
    x2 = std::clamp(x2, 0, image.width - 1);
    y1 = std::clamp(y1, 0, image.height - 1);
    y2 = std::clamp(y2, 0, image.height - 1);
    return true;
}

bool crop(TPixelMap& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!clipRect(image, x1, y1, x2, y2)) return false;
    // Both corners count, so columns 2 to 5 make a width of 4.
    TPixelMap* part = createPixelMap(x2 - x1 + 1, y2 - y1 + 1);
    if (part == nullptr) return false;
    for (int32_t y = y1; y <= y2; ++y) std::copy_n(rowOf(&image, y) + x1, part->width, rowOf(part, y - y1));
    replacePixelMap(&image, part);
    return true;
}

void grayscale(TPixelMap& image) {
    for (int32_t y = 0; y < image.height; ++y) {
        uint32_t* row = rowOf(&image, y);
        for (int32_t x = 0; x < image.width; ++x) {
            uint32_t g = greyOf(row[x]);
            // The top byte is kept and the grey value is repeated in the three lower ones.
            row[x] = (row[x] & 0xFF000000u) | g | (g << 8) | (g << 16);
        }
    }
}

// Kind 0 fills with the colour and kind 1 inverts; bits outside the channel mask keep their values
// in both.
bool effect(TPixelMap& image, int32_t kind, uint32_t color, uint32_t channels) {
    if (!hasPixels(&image) || (kind != 0 && kind != 1)) return false;
    const uint32_t m = channelMaskBytes(channels);
    for (int32_t y = 0; y < image.height; ++y) {
        uint32_t* row = rowOf(&image, y);
        if (kind == 0)
            for (int32_t x = 0; x < image.width; ++x) row[x] = (color & m) | (row[x] & ~m);
        else
            for (int32_t x = 0; x < image.width; ++x) row[x] ^= m;
    }
    return true;
}

// Copies the masked bits of the source with its stored row 0 at row y of the destination, clipping
// whatever falls outside. Without overlap the loops don't run.
void draw(TPixelMap& destination, const TPixelMap& source, int32_t x, int32_t y, uint32_t channels) {
    const uint32_t m = channelMaskBytes(channels);
    int32_t x0 = std::max(0, x), y0 = std::max(0, y);
    // The sum is 64-bit so that a large x can't overflow. With a destination 100 wide, a source 50
    // wide and x -20, columns 0 to 29 are written from source columns 20 to 49.
    int32_t x1 = std::min<int64_t>(destination.width, int64_t(x) + source.width);
    int32_t y1 = std::min<int64_t>(destination.height, int64_t(y) + source.height);
    for (int32_t dy = y0; dy < y1; ++dy) {
        const uint32_t* src = rowOf(&source, dy - y);
        uint32_t* dst = rowOf(&destination, dy);
        for (int32_t dx = x0; dx < x1; ++dx) dst[dx] = (src[dx - x] & m) | (dst[dx] & ~m);
    }
}

}  // namespace kimage
