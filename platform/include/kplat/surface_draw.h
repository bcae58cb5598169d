// kplat/surface_draw.h - drawing primitives on surfaces: pixels, lines,
// filled ellipses and system-font text.
//
// Colours are 0x00BBGGRR (red in the low byte), converted to the surface's
// pixel format by keeping each channel's top bits. Everything is clipped to
// the surface; a lost, locked or null surface draws nothing.
#pragma once

#include <cstdint>

#include "kplat/api.h"
#include "kplat/surface.h"

namespace kplat {

// The pixel value of a 0x00BBGGRR colour in the format.
KPLAT_API uint32_t pixelFromColorRef(const SurfaceFormat& format, uint32_t colorRef);

// One pixel at (x, y).
KPLAT_API void drawPixel(Surface* surface, int x, int y, uint32_t colorRef);

// A 1-pixel line from (x1, y1) towards (x2, y2); the end point itself is not
// drawn, so polylines don't draw their joints twice.
KPLAT_API void drawLine(Surface* surface, int x1, int y1, int x2, int y2, uint32_t colorRef);

// The filled ellipse inscribed in the rectangle (right and bottom excluded):
// every pixel whose centre lies inside it.
KPLAT_API void fillEllipse(Surface* surface, int left, int top, int right, int bottom, uint32_t colorRef);

// Text in the system font (kplat/system_font.h), anti-aliased, with a
// transparent background: the top-left corner of its line at (x, y).
KPLAT_API void drawText(Surface* surface, int x, int y, const char* text, uint32_t colorRef);

}  // namespace kplat
