// raster_rules.h - which pixels the primitives cover. kplat's surfaces draw
// with these rules and the OpenGL backend plots the same cells, so that both
// graphics backends draw lines and ellipses pixel for pixel alike. Header
// only: the callers' plot and span functions inline into the loops.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace kplat {

// Rounded a / b for b > 0, halves away from minus infinity.
inline long long roundedDiv(long long a, long long b) {
    const long long n = 2 * a + b;
    const long long d = 2 * b;
    long long q = n / d;
    if ((n % d != 0) && (n < 0)) --q;
    return q;
}

// Calls plot(x, y) for each pixel of the line from (x1, y1) towards (x2, y2),
// the end point excluded; only pixels inside 0..width-1 x 0..height-1. Step i
// lies at major = start + i * sign, minor = start + round(i * dMinor / steps);
// only the steps whose major coordinate is inside are visited, so a line with
// huge coordinates costs no more than one across the area.
template <typename Plot>
void lineCells(int x1, int y1, int x2, int y2, int width, int height, Plot plot) {
    const long long dx = static_cast<long long>(x2) - x1;
    const long long dy = static_cast<long long>(y2) - y1;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const long long steps = xMajor ? std::llabs(dx) : std::llabs(dy);
    if (steps == 0) return;
    const long long majorStart = xMajor ? x1 : y1;
    const long long majorSign = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const long long minorStart = xMajor ? y1 : x1;
    const long long minorDelta = xMajor ? dy : dx;
    const long long majorSize = xMajor ? width : height;
    const long long minorSize = xMajor ? height : width;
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
        if (minor < 0 || minor >= minorSize) continue;
        if (xMajor)
            plot(static_cast<int>(major), static_cast<int>(minor));
        else
            plot(static_cast<int>(minor), static_cast<int>(major));
    }
}

// Calls span(y, x0, x1) (x1 excluded) for each row of the filled ellipse
// inscribed in (left, top, right, bottom): the pixels whose centres x + 0.5
// lie inside it, rows limited to 0..height-1 and spans to -1..width.
template <typename Span>
void ellipseSpans(int left, int top, int right, int bottom, int width, int height, Span span) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    if (left == right || top == bottom) return;
    const double cx = (static_cast<double>(left) + right) / 2.0;
    const double cy = (static_cast<double>(top) + bottom) / 2.0;
    const double rx = (static_cast<double>(right) - left) / 2.0;
    const double ry = (static_cast<double>(bottom) - top) / 2.0;
    const int y0 = std::max(top, 0);
    const int y1 = std::min(bottom, height);
    for (int y = y0; y < y1; ++y) {
        const double v = (y + 0.5 - cy) / ry;
        const double inside = 1.0 - v * v;
        if (inside < 0.0) continue;
        const double half = rx * std::sqrt(inside);
        const double from = std::ceil(cx - half - 0.5);
        const double to = std::floor(cx + half - 0.5);
        if (to < from) continue;
        const double lo = std::max(from, -1.0);
        const double hi = std::min(to, static_cast<double>(width));
        span(y, static_cast<int>(lo), static_cast<int>(hi) + 1);
    }
}

}  // namespace kplat
