// Drawing primitives on surfaces.
#include "kplat/surface_draw.h"

#include <algorithm>
#include <vector>

#include "kplat/raster_rules.h"
#include "kplat/system_font.h"
#include "surface_internal.h"

namespace kplat {

namespace {

// Draws pixels, lines, filled ellipses and text straight into a surface's memory, at 16 or 32 bits
// per pixel. Each public drawing call first checks that the surface exists and is neither lost nor
// locked, and otherwise draws nothing. The colour, with red in its low byte, becomes a pixel
// through the format's channel masks. lineCells and ellipseSpans then hand cells or spans to
// putPixel and fillSpan, which clip to the surface themselves. Text goes to the font's own blender
// at 32 bits, while at 16 bits it is rendered as coverage and blended here.
bool drawable(const Surface* s) { return s != nullptr && !s->lost && !s->locked; }

// Puts an 8-bit channel value into a mask by keeping its top bits.
uint32_t placeChannel(uint32_t value, uint32_t mask) {
    // An absent channel contributes nothing, and __builtin_ctz has no defined result for 0.
    if (mask == 0) return 0;
    const int shift = __builtin_ctz(mask);
    // The bits of a mask must be contiguous. For 0xF800 the shift is 11 and the count 5, so 0xFF
    // becomes 0xFF >> 3 = 31 and lands as 0xF800.
    const int bits = __builtin_popcount(mask >> shift);
    const uint32_t top = bits >= 8 ? value << (bits - 8) : value >> (8 - bits);
    return (top << shift) & mask;
}

void putPixel(Surface* s, int x, int y, uint32_t pixel) {
    if (x < 0 || y < 0 || x >= s->width || y >= s->height) return;
    if (s->bytesPerPixel == 4)
        reinterpret_cast<uint32_t*>(s->row(y))[x] = pixel;
    else
        reinterpret_cast<uint16_t*>(s->row(y))[x] = static_cast<uint16_t>(pixel);
}

void fillSpan(Surface* s, int y, int x0, int x1, uint32_t pixel)  // x1 excluded
{
    // Clipping comes before the emptiness test, so a span wholly outside collapses: -5 to 0
    // becomes 0 to 0 and is dropped.
    x0 = std::max(x0, 0);
    x1 = std::min(x1, s->width);
    if (y < 0 || y >= s->height || x0 >= x1) return;
    if (s->bytesPerPixel == 4) {
        uint32_t* d = reinterpret_cast<uint32_t*>(s->row(y));
        std::fill(d + x0, d + x1, pixel);
    } else {
        uint16_t* d = reinterpret_cast<uint16_t*>(s->row(y));
        std::fill(d + x0, d + x1, static_cast<uint16_t>(pixel));
    }
}

}  // namespace

uint32_t pixelFromColorRef(const SurfaceFormat& f, uint32_t colorRef) {
    const uint32_t r = colorRef & 0xFF;
    const uint32_t g = (colorRef >> 8) & 0xFF;
    const uint32_t b = (colorRef >> 16) & 0xFF;
    return placeChannel(r, f.redMask) | placeChannel(g, f.greenMask) | placeChannel(b, f.blueMask);
}

void drawPixel(Surface* surface, int x, int y, uint32_t colorRef) {
    if (!drawable(surface)) return;
    putPixel(surface, x, y, pixelFromColorRef(surface->format, colorRef));
}

void drawLine(Surface* surface, int x1, int y1, int x2, int y2, uint32_t colorRef) {
    if (!drawable(surface)) return;
    const uint32_t pixel = pixelFromColorRef(surface->format, colorRef);
    lineCells(x1, y1, x2, y2, surface->width, surface->height,
              [surface, pixel](int x, int y) { putPixel(surface, x, y, pixel); });
}

void fillEllipse(Surface* surface, int left, int top, int right, int bottom, uint32_t colorRef) {
    if (!drawable(surface)) return;
    const uint32_t pixel = pixelFromColorRef(surface->format, colorRef);
    ellipseSpans(left, top, right, bottom, surface->width, surface->height,
                 [surface, pixel](int y, int x0, int x1) { fillSpan(surface, y, x0, x1, pixel); });
}

void drawText(Surface* surface, int x, int y, const char* text, uint32_t colorRef) {
    if (!drawable(surface) || text == nullptr || text[0] == '\0') return;
    const uint32_t r = colorRef & 0xFF;
    const uint32_t g = (colorRef >> 8) & 0xFF;
    const uint32_t b = (colorRef >> 16) & 0xFF;
    if (surface->bytesPerPixel == 4) {
        // The blender wants red in bits 16 to 23, so the colour is reordered here. It does not
        // look at the format's masks.
        systemFontBlendText(text, x, y, (r << 16) | (g << 8) | b, reinterpret_cast<uint32_t*>(surface->row(0)),
                            surface->width, surface->height, surface->pitch);
        return;
    }
    // 16-bit: render the coverage of the part on the surface, then blend each
    // covered pixel's widened channels towards the colour.
    const TextExtent extent = systemFontTextExtent(text);
    const int x0 = std::max(x, 0);
    const int y0 = std::max(y, 0);
    const int x1 = std::min(x + extent.width + extent.height, surface->width);  // italics overhang
    const int y1 = std::min(y + extent.height, surface->height);
    if (x0 >= x1 || y0 >= y1) return;
    const int w = x1 - x0;
    const int h = y1 - y0;
    thread_local std::vector<uint8_t> coverage;
    // The buffer is kept per thread to reuse its allocation, so it must be cleared each time: the
    // renderer keeps the larger of the old and new coverage.
    coverage.assign(static_cast<std::size_t>(w) * h, 0);
    // Text coordinates are relative to the clipped corner. With x = -3, x0 is 0 and the text
    // starts at -3 in the buffer, which cuts its first three columns.
    systemFontRenderCoverage(text, x - x0, y - y0, coverage.data(), w, h, w);
    const SurfaceFormat& f = surface->format;
    auto widen = [](uint32_t bits, uint32_t mask) {
        const int shift = __builtin_ctz(mask);
        const int n = __builtin_popcount(mask >> shift);
        // A 5-bit 31 widens to 248, and placeChannel's shift brings it back to 31.
        return ((bits & mask) >> shift) << (8 - n);
    };
    for (int row = 0; row < h; ++row) {
        uint16_t* d = reinterpret_cast<uint16_t*>(surface->row(y0 + row)) + x0;
        const uint8_t* c = coverage.data() + static_cast<std::size_t>(row) * w;
        for (int i = 0; i < w; ++i) {
            const uint32_t a = c[i];
            if (a == 0) continue;
            const uint32_t dr = widen(d[i], f.redMask), dg = widen(d[i], f.greenMask), db = widen(d[i], f.blueMask);
            // Coverage weighs the new colour against the old. Red 255 at coverage 128 over 248
            // gives (32640 + 31496) / 255 = 251.
            const uint32_t nr = (r * a + dr * (255 - a)) / 255;
            const uint32_t ng = (g * a + dg * (255 - a)) / 255;
            const uint32_t nb = (b * a + db * (255 - a)) / 255;
            d[i] = static_cast<uint16_t>(placeChannel(nr, f.redMask) | placeChannel(ng, f.greenMask) |
                                         placeChannel(nb, f.blueMask));
        }
    }
}

}  // namespace kplat
