// Drawing primitives on surfaces.
#include "kplat/surface_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kplat/system_font.h"
#include "surface_internal.h"

namespace kplat {

namespace {

bool drawable(const Surface* s) { return s != nullptr && !s->lost && !s->locked; }

// Puts an 8-bit channel value into a mask by keeping its top bits.
uint32_t placeChannel(uint32_t value, uint32_t mask)
{
    if (mask == 0)
        return 0;
    const int shift = __builtin_ctz(mask);
    const int bits = __builtin_popcount(mask >> shift);
    const uint32_t top = bits >= 8 ? value << (bits - 8) : value >> (8 - bits);
    return (top << shift) & mask;
}

void putPixel(Surface* s, int x, int y, uint32_t pixel)
{
    if (x < 0 || y < 0 || x >= s->width || y >= s->height)
        return;
    if (s->bytesPerPixel == 4)
        reinterpret_cast<uint32_t*>(s->row(y))[x] = pixel;
    else
        reinterpret_cast<uint16_t*>(s->row(y))[x] = static_cast<uint16_t>(pixel);
}

void fillSpan(Surface* s, int y, int x0, int x1, uint32_t pixel)  // x1 excluded
{
    x0 = std::max(x0, 0);
    x1 = std::min(x1, s->width);
    if (y < 0 || y >= s->height || x0 >= x1)
        return;
    if (s->bytesPerPixel == 4) {
        uint32_t* d = reinterpret_cast<uint32_t*>(s->row(y));
        std::fill(d + x0, d + x1, pixel);
    } else {
        uint16_t* d = reinterpret_cast<uint16_t*>(s->row(y));
        std::fill(d + x0, d + x1, static_cast<uint16_t>(pixel));
    }
}

// Rounded a / b for b > 0, halves away from minus infinity.
long long roundedDiv(long long a, long long b)
{
    long long n = 2 * a + b;
    long long d = 2 * b;
    long long q = n / d;
    if ((n % d != 0) && (n < 0))
        --q;
    return q;
}

}  // namespace

uint32_t pixelFromColorRef(const SurfaceFormat& f, uint32_t colorRef)
{
    const uint32_t r = colorRef & 0xFF;
    const uint32_t g = (colorRef >> 8) & 0xFF;
    const uint32_t b = (colorRef >> 16) & 0xFF;
    return placeChannel(r, f.redMask) | placeChannel(g, f.greenMask) | placeChannel(b, f.blueMask);
}

void drawPixel(Surface* surface, int x, int y, uint32_t colorRef)
{
    if (!drawable(surface))
        return;
    putPixel(surface, x, y, pixelFromColorRef(surface->format, colorRef));
}

void drawLine(Surface* surface, int x1, int y1, int x2, int y2, uint32_t colorRef)
{
    if (!drawable(surface))
        return;
    const uint32_t pixel = pixelFromColorRef(surface->format, colorRef);
    const long long dx = static_cast<long long>(x2) - x1;
    const long long dy = static_cast<long long>(y2) - y1;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const long long steps = xMajor ? std::llabs(dx) : std::llabs(dy);
    if (steps == 0)
        return;  // the only point is the excluded end point
    // Step i lies at major = start + i * sign, minor = start + round(i * dMinor / steps).
    // Only the steps whose major coordinate is on the surface are visited, so a
    // line with huge coordinates costs no more than one across the surface.
    const long long majorStart = xMajor ? x1 : y1;
    const long long majorSign = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const long long minorStart = xMajor ? y1 : x1;
    const long long minorDelta = xMajor ? dy : dx;
    const long long majorSize = xMajor ? surface->width : surface->height;
    long long first = 0;
    long long last = steps - 1;
    if (majorSign > 0) {
        first = std::max(first, -majorStart);
        last = std::min(last, majorSize - 1 - majorStart);
    } else {
        first = std::max(first, majorStart - (majorSize - 1));
        last = std::min(last, majorStart);
    }
    for (long long i = first; i <= last; ++i) {
        const long long major = majorStart + i * majorSign;
        const long long minor = minorStart + roundedDiv(i * minorDelta, steps);
        if (minor < INT32_MIN || minor > INT32_MAX)
            continue;
        if (xMajor)
            putPixel(surface, static_cast<int>(major), static_cast<int>(minor), pixel);
        else
            putPixel(surface, static_cast<int>(minor), static_cast<int>(major), pixel);
    }
}

void fillEllipse(Surface* surface, int left, int top, int right, int bottom, uint32_t colorRef)
{
    if (!drawable(surface))
        return;
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    if (left == right || top == bottom)
        return;
    const uint32_t pixel = pixelFromColorRef(surface->format, colorRef);
    const double cx = (static_cast<double>(left) + right) / 2.0;
    const double cy = (static_cast<double>(top) + bottom) / 2.0;
    const double rx = (static_cast<double>(right) - left) / 2.0;
    const double ry = (static_cast<double>(bottom) - top) / 2.0;
    const int y0 = std::max(top, 0);
    const int y1 = std::min(bottom, surface->height);
    for (int y = y0; y < y1; ++y) {
        const double v = (y + 0.5 - cy) / ry;
        const double inside = 1.0 - v * v;
        if (inside < 0.0)
            continue;
        const double half = rx * std::sqrt(inside);
        // Pixels whose centre x + 0.5 lies within [cx - half, cx + half].
        const double from = std::ceil(cx - half - 0.5);
        const double to = std::floor(cx + half - 0.5);
        if (to < from)
            continue;
        const double lo = std::max(from, -1.0);
        const double hi = std::min(to, static_cast<double>(surface->width));
        fillSpan(surface, y, static_cast<int>(lo), static_cast<int>(hi) + 1, pixel);
    }
}

void drawText(Surface* surface, int x, int y, const char* text, uint32_t colorRef)
{
    if (!drawable(surface) || text == nullptr || text[0] == '\0')
        return;
    const uint32_t r = colorRef & 0xFF;
    const uint32_t g = (colorRef >> 8) & 0xFF;
    const uint32_t b = (colorRef >> 16) & 0xFF;
    if (surface->bytesPerPixel == 4) {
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
    if (x0 >= x1 || y0 >= y1)
        return;
    const int w = x1 - x0;
    const int h = y1 - y0;
    thread_local std::vector<uint8_t> coverage;
    coverage.assign(static_cast<std::size_t>(w) * h, 0);
    systemFontRenderCoverage(text, x - x0, y - y0, coverage.data(), w, h, w);
    const SurfaceFormat& f = surface->format;
    auto widen = [](uint32_t bits, uint32_t mask) {
        const int shift = __builtin_ctz(mask);
        const int n = __builtin_popcount(mask >> shift);
        return ((bits & mask) >> shift) << (8 - n);
    };
    for (int row = 0; row < h; ++row) {
        uint16_t* d = reinterpret_cast<uint16_t*>(surface->row(y0 + row)) + x0;
        const uint8_t* c = coverage.data() + static_cast<std::size_t>(row) * w;
        for (int i = 0; i < w; ++i) {
            const uint32_t a = c[i];
            if (a == 0)
                continue;
            const uint32_t dr = widen(d[i], f.redMask), dg = widen(d[i], f.greenMask), db = widen(d[i], f.blueMask);
            const uint32_t nr = (r * a + dr * (255 - a)) / 255;
            const uint32_t ng = (g * a + dg * (255 - a)) / 255;
            const uint32_t nb = (b * a + db * (255 - a)) / 255;
            d[i] = static_cast<uint16_t>(placeChannel(nr, f.redMask) | placeChannel(ng, f.greenMask)
                                         | placeChannel(nb, f.blueMask));
        }
    }
}

}  // namespace kplat
