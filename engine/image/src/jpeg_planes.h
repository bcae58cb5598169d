// JPEG pictures of the commonest kind (YCbCr, chroma halved both ways) turned
// from libjpeg's raw planes into pixel rows in one pass: the chroma upsampled
// and the colours converted exactly as libjpeg's own output does (its fancy
// upsampling and its integer YCbCr conversion), with the fourth byte 0, so the
// pixels are the same as reading scanlines and clearing the fourth bytes.
#pragma once

#include <cstdint>

namespace kimage {

// Whether this processor runs the pass (AVX2; checked once). Without it the
// reader keeps to libjpeg's scanlines.
bool planesPassAvailable();

// Chroma row widths below this use the scanline path: libjpeg repeats the
// samples of rows of one or two instead of its fancy upsampling.
constexpr int32_t PLANES_MIN_CHROMA_WIDTH = 3;

// Buffers a row of the pass reads past its end: row buffers handed to it need
// this much slack after `width` (luma) or `chromaWidth` (chroma) bytes.
constexpr int32_t PLANES_ROW_SLACK = 64;

// One output row of `width` pixels: `luma` its Y row, `cbNear`/`crNear` the
// chroma row it lies in, `cbFar`/`crFar` the chroma row next nearest (above or
// below; the same row at the picture's edges), `chromaWidth` samples each.
// `scratch` holds at least 6 * (chromaWidth + PLANES_ROW_SLACK) bytes.
void planesToRow(const uint8_t* luma, const uint8_t* cbNear, const uint8_t* cbFar, const uint8_t* crNear,
                 const uint8_t* crFar, int32_t chromaWidth, int32_t width, uint8_t* scratch, uint32_t* row);

}  // namespace kimage
