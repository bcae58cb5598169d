// Transforms and drawing on stored coordinates (row 0 = bottom row); the
// exported functions turn top-based y arguments into stored rows first.
// Every function returns false for an image without pixels and leaves it
// unchanged on failure.
#pragma once

#include <cstdint>
#include <functional>

#include "kbitmapgl.h"

namespace kimage {

// A new image resampled with the Mitchell filter; NULL on failure.
TPixelMap* resampled(const TPixelMap& image, int32_t width, int32_t height);
// A new image stretched to the nearest pixels; NULL on failure.
TPixelMap* stretched(const TPixelMap& image, int32_t width, int32_t height);
// The same pixels without the image: `row(y, pixels)` gets every stored row of
// `width` pixels in order from row 0 (a row that repeats the one before may be
// the same memory). False, with no row given, on failure.
bool stretchedRows(const TPixelMap& image, int32_t width, int32_t height,
                   const std::function<void(int32_t, const uint32_t*)>& row);
// The thumbnail size within the limits.
void thumbnailSize(const TPixelMap& image, int32_t limitW, int32_t limitH, int32_t& w, int32_t& h);
bool flip(TPixelMap& image, int32_t mode);
bool rotate(TPixelMap& image, double radians);
// Sorts and clips the corners; false for an image without pixels.
bool clipRect(const TPixelMap& image, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2);
bool crop(TPixelMap& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void grayscale(TPixelMap& image);
// kind 0 fill with `color` under the mask, 1 invert under the mask.
bool effect(TPixelMap& image, int32_t kind, uint32_t color, uint32_t channels);
void draw(TPixelMap& destination, const TPixelMap& source, int32_t x, int32_t y, uint32_t channels);

bool setPixel(TPixelMap& image, int32_t x, int32_t y, uint32_t pixel, uint32_t channels);
void drawLine(TPixelMap& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t pixel, uint32_t channels);
void drawRect(TPixelMap& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t pixel, uint32_t fill,
              int32_t mode, uint32_t channels);
void drawEllipse(TPixelMap& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t pixel, uint32_t channels);
void setTransparentColor(TPixelMap& image, uint32_t pixel);

}  // namespace kimage
