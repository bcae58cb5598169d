// Pixels, clipped lines, rectangles, filled ellipses and the transparency mark.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "pixel_map.h"
#include "transforms.h"

namespace kimage {

namespace {

// Bits set in m come from pixel and the others keep their old value. There is no bounds check, so
// callers clip first.
inline void putMasked(TPixelMap& image, int32_t x, int32_t y, uint32_t pixel, uint32_t m) {
    uint32_t& p = rowOf(&image, y)[x];
    p = (pixel & m) | (p & ~m);
}

// Both ends are included and must already lie within the row. The full mask takes a shortcut that
// need not read the old pixels.
void fillSpan(TPixelMap& image, int32_t y, int32_t x1, int32_t x2, uint32_t pixel, uint32_t m) {
    uint32_t* row = rowOf(&image, y);
    if (m == 0xFFFFFFFFu) {
        std::fill(row + x1, row + x2 + 1, pixel);
        return;
    }
    for (int32_t x = x1; x <= x2; ++x) row[x] = (pixel & m) | (row[x] & ~m);
}

enum : int { INSIDE = 0, LEFT = 1, RIGHT = 2, BOTTOM = 4, TOP = 8 };

// The codes combine: in a 10 by 10 image the point (-1, 10) gets LEFT and TOP, 9. Stored row 0 is
// the bottom, so a negative y is BOTTOM.
int regionOf(const TPixelMap& image, int32_t x, int32_t y) {
    int code = INSIDE;
    if (x < 0)
        code |= LEFT;
    else if (x > image.width - 1)
        code |= RIGHT;
    if (y < 0)
        code |= BOTTOM;
    else if (y > image.height - 1)
        code |= TOP;
    return code;
}

}  // namespace

bool setPixel(TPixelMap& image, int32_t x, int32_t y, uint32_t pixel, uint32_t channels) {
    if (!hasPixels(&image) || x < 0 || y < 0 || x >= image.width || y >= image.height) return false;
    // Zero channels means whole pixels here, a case the line, rectangle and ellipse code leaves to
    // channelMaskBytes.
    uint32_t m = channels == 0 ? 0xFFFFFFFFu : channelMaskBytes(channels);
    putMasked(image, x, y, pixel, m);
    return true;
}

void drawLine(TPixelMap& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t pixel, uint32_t channels) {
    // Region-code clipping; the end points are at most 16-bit, so the
    // products of the intersections fit.
    const int32_t right = image.width - 1, top = image.height - 1;
    int c1 = regionOf(image, x1, y1), c2 = regionOf(image, x2, y2);
    for (;;) {
        if ((c1 | c2) == 0) break;
        // A shared bit puts both ends beyond the same edge. Past this test the ends differ along
        // the axis being cut, so the divisors below are not zero.
        if (c1 & c2) return;  // wholly outside
        int out = c1 ? c1 : c2;
        int32_t x, y;
        // In a 10 by 10 image, the line from (-5, 0) to (5, 10) first has its left end moved to
        // (0, 5), then its top end to (4, 9).
        if (out & TOP) {
            x = x1 + mulDiv(x2 - x1, top - y1, y2 - y1);
            y = top;
        } else if (out & BOTTOM) {
            x = x1 + mulDiv(x2 - x1, 0 - y1, y2 - y1);
            y = 0;
        } else if (out & RIGHT) {
            y = y1 + mulDiv(y2 - y1, right - x1, x2 - x1);
            x = right;
        } else {
            y = y1 + mulDiv(y2 - y1, 0 - x1, x2 - x1);
            x = 0;
        }
        if (out == c1) {
            x1 = x, y1 = y;
            c1 = regionOf(image, x1, y1);
        } else {
            x2 = x, y2 = y;
            c2 = regionOf(image, x2, y2);
        }
    }
    const uint32_t m = channelMaskBytes(channels);
    int32_t dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    int32_t sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    // error weighs x steps against y steps, and one pass may take both, which is a diagonal move.
    // From (0, 0) to (3, 1) it starts at 2 and the line draws (0, 0), (1, 0), (2, 1) and (3, 1).
    int32_t error = dx + dy;
    for (;;) {
        putMasked(image, x1, y1, pixel, m);
        if (x1 == x2 && y1 == y2) break;
        int32_t e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            error += dx;
            y1 += sy;
        }
    }
}

void drawRect(TPixelMap& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t pixel, uint32_t fill,
              int32_t mode, uint32_t channels) {
    if (mode < 0 || mode > 2) return;
    // Needed even when the caller orders its corners, since turning a top-based y into a stored
    // row reverses y1 and y2.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const uint32_t m = channelMaskBytes(channels);
    auto outline = [&](int32_t left, int32_t bottom, int32_t rightX, int32_t topY) {
        // The bottom and top rows, then the columns between them.
        for (int32_t row : {bottom, topY}) {
            if (row < 0 || row >= image.height) continue;
            int32_t a = std::max(left, 0), b = std::min(rightX, image.width - 1);
            if (a <= b) fillSpan(image, row, a, b, pixel, m);
            if (bottom == topY) break;
        }
        for (int32_t column : {left, rightX}) {
            if (column < 0 || column >= image.width) continue;
            int32_t a = std::max(bottom + 1, 0), b = std::min(topY - 1, image.height - 1);
            for (int32_t y = a; y <= b; ++y) putMasked(image, column, y, pixel, m);
            if (left == rightX) break;
        }
    };
    if (mode == 0) {
        outline(x1, y1, x2, y2);
        return;
    }
    // With equal colours the fill alone covers the box, border included. Otherwise the border is
    // drawn and the box shrinks by one pixel on each side; a box 2 pixels wide then has no inside
    // left.
    if (pixel != fill) {
        outline(x1, y1, x2, y2);
        ++x1, ++y1, --x2, --y2;
        if (x1 > x2 || y1 > y2) return;
    }
    // The box is clipped only now: clipping it before the outline would draw a border along the
    // image edge where the rectangle runs off it.
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, image.width - 1);
    y2 = std::min(y2, image.height - 1);
    if (x1 > x2 || y1 > y2) return;
    const uint32_t fillMask = channels == 15 ? 0xFFFFFFFFu : m;
    for (int32_t y = y1; y <= y2; ++y) fillSpan(image, y, x1, x2, fill, fillMask);
}

void drawEllipse(TPixelMap& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t pixel, uint32_t channels) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const uint32_t m = channelMaskBytes(channels);
    // The ellipse inscribed in the box, both corners included: a pixel is in
    // when its centre lies within the radii grown by half a pixel.
    const double cx = (x1 + x2) / 2.0, cy = (y1 + y2) / 2.0;
    const double rx = (x2 - x1) / 2.0 + 0.5, ry = (y2 - y1) / 2.0 + 0.5;
    int32_t top = std::min(y2, image.height - 1);
    for (int32_t y = std::max(y1, 0); y <= top; ++y) {
        // For a box from 0 to 4 both ways, cx is 2 and rx is 2.5. Row 0 has t = -0.8 and half =
        // 1.5, so it spans columns 1 to 3. The max keeps rounding from giving sqrt a negative
        // argument.
        double t = (y - cy) / ry;
        double half = rx * std::sqrt(std::max(0.0, 1.0 - t * t));
        // The 1e-9 keeps a column whose centre falls right on the edge from being lost to
        // rounding.
        int32_t a = int32_t(std::ceil(cx - half - 1e-9)), b = int32_t(std::floor(cx + half + 1e-9));
        a = std::max({a, x1, 0});
        b = std::min({b, x2, image.width - 1});
        if (a <= b) fillSpan(image, y, a, b, pixel, m);
    }
}

// Rewrites the top byte of each pixel: 0xFF where the lower three bytes match the key, 0
// elsewhere. Earlier top bytes are lost, and the top byte of the argument is ignored.
void setTransparentColor(TPixelMap& image, uint32_t pixel) {
    const uint32_t key = pixel & 0x00FFFFFFu;
    for (int32_t y = 0; y < image.height; ++y) {
        uint32_t* row = rowOf(&image, y);
        for (int32_t x = 0; x < image.width; ++x) {
            uint32_t rgb = row[x] & 0x00FFFFFFu;
            row[x] = rgb | (rgb == key ? 0xFF000000u : 0u);
        }
    }
}

}  // namespace kimage
