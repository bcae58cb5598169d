// kplat/system_font.h - the desktop's default sans font at the size of a
// classic system font (a line about 16 pixels high).
//
// fontconfig picks the font file, FreeType renders it with anti-aliasing. Text
// is a byte string whose bytes are Latin-1 characters (the game's texts are
// plain ASCII); one line, no wrapping. Glyphs of all 256 byte values are
// rendered once, on first use, and stay until the process ends, so every
// function here may be called from any thread.
//
// Coordinates: x to the right, y downwards, in pixels. A text drawn at (x, y)
// has the top of its line at y and its baseline at y + systemFontAscent().
#pragma once

#include <cstdint>

#include "kplat/api.h"

namespace kplat {

// One rendered character.
struct GlyphBitmap {
    int32_t width;            // bitmap columns
    int32_t height;           // bitmap rows
    int32_t left;             // from the pen position to the bitmap's left column
    int32_t top;              // from the baseline up to the bitmap's top row
    int32_t advance;          // pen movement to the next character
    const uint8_t* coverage;  // width * height bytes, rows top-down, 0..255; owned by kplat
};

// A text's size in pixels.
struct TextExtent {
    int32_t width;
    int32_t height;
};

// Whether a font file was found and loaded. Without one the metrics below still
// answer (a 16-pixel line, 8-pixel characters) but nothing is drawn; the reason
// was written once to standard error.
KPLAT_API bool systemFontAvailable();

// Line height (ascent + descent) in pixels.
KPLAT_API int systemFontHeight();
// Pixels from the top of the line to the baseline.
KPLAT_API int systemFontAscent();
// Average character width in pixels, measured as Windows measures its dialog
// base unit (the width of "A..Za..z" / 26, rounded): dialog units convert with it.
KPLAT_API int systemFontAverageCharWidth();
// The font file in use; "" when none.
KPLAT_API const char* systemFontFile();

// The glyph of one byte value. The pointer stays valid until the process ends;
// never null (a character the font lacks is an empty glyph with its advance).
KPLAT_API const GlyphBitmap* systemFontGlyph(uint8_t ch);

// Width (sum of advances) and line height of the first length bytes of text
// (the whole NUL-terminated text when length < 0). {0, height} for null text.
KPLAT_API TextExtent systemFontTextExtent(const char* text, int length = -1);

// Writes the text's coverage into a caller's 8-bit buffer of width x height
// bytes with rows pitch bytes apart: each pixel becomes the larger of its value
// and the glyph's coverage. Nothing outside the buffer is touched.
KPLAT_API void systemFontRenderCoverage(const char* text, int x, int y, uint8_t* buffer, int width, int height,
                                        int pitch);

// A clipping rectangle: left and top inclusive, right and bottom exclusive.
struct ClipRect {
    int32_t left, top, right, bottom;
};

// Blends the text in color (0x00RRGGBB) over a caller's 32-bit pixel buffer
// (0xXXRRGGBB pixels, width x height, rows pitchBytes apart, a multiple of 4
// at least width * 4; other buffers are left alone), only inside clip
// intersected with the buffer (clip null = the whole buffer). The top byte of
// a touched pixel is kept.
KPLAT_API void systemFontBlendText(const char* text, int x, int y, uint32_t color, uint32_t* pixels, int width,
                                   int height, int pitchBytes, const ClipRect* clip = nullptr);

}  // namespace kplat
