// raster_rules.h - which pixels the primitives cover, the same rules the
// software backend's surfaces follow, so that both backends draw lines and
// ellipses pixel for pixel alike.
#pragma once

// Calls plot(x, y) for each pixel of the line from (x1, y1) towards (x2, y2),
// the end point excluded; only pixels inside 0..width-1 x 0..height-1.
template <typename Plot>
void lineCells(int x1, int y1, int x2, int y2, int width, int height, Plot plot);

// Calls span(y, x0, x1) (x1 excluded) for each row of the filled ellipse
// inscribed in (left, top, right, bottom): the pixels whose centres lie
// inside it, rows limited to 0..height-1 and spans to -1..width.
template <typename Span>
void ellipseSpans(int left, int top, int right, int bottom, int width, int height, Span span);

// Rounded a / b for b > 0, halves away from minus infinity.
long long roundedDiv(long long a, long long b);

#include "raster_rules_impl.h"
