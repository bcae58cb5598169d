// pixel_format.h - the display's pixel format as the blitters see it, the
// conversion of 0x00RRGGBB colours to display pixels, and the channel tables
// that widen 16-bit pixels to 8-bit channels and narrow them back.
#pragma once

#include <cstdint>

struct DisplayPixelFormat {
    uint32_t depth = 0;  // bits per pixel: 16 or 32
    uint8_t redBits = 0, greenBits = 0, blueBits = 0, alphaBits = 0;
    uint8_t redShift = 0, greenShift = 0, blueShift = 0, alphaShift = 0;
    uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
};

// Shifts and bit counts from the masks a surface reports. A channel's shift is
// the number of trailing zero bits of its mask, its bit count the run of one
// bits from there. Alpha is 0 unless the format has alpha pixels.
DisplayPixelFormat analysePixelFormat(uint32_t depth, uint32_t redMask, uint32_t greenMask, uint32_t blueMask,
                                      uint32_t alphaMask, bool alphaPixels);

// A colour 0x00RRGGBB, with an alpha byte in bits 24 to 31, as a display
// pixel: 16-bit formats keep each channel's top bits; 32-bit formats place the
// bytes unchanged; other depths give 0.
uint32_t colorToPixel(const DisplayPixelFormat& format, uint32_t color);

// 16-bit formats: widen turns a channel's bits into its 8-bit value
// (v * 256 / 2^bits: 31 of 5 bits is 248), narrow turns an 8-bit value into
// the channel's bits in place. expand[p] is a whole 16-bit pixel widened into
// 0x00RRGGBB, so that blitters read three channels with one look-up.
struct ChannelTables {
    uint8_t widenRed[256], widenGreen[256], widenBlue[256];
    uint16_t narrowRed[256], narrowGreen[256], narrowBlue[256];
    uint32_t expand[65536];
};

// Builds the tables of a 16-bit format (channels of at most 8 bits).
void buildChannelTables(const DisplayPixelFormat& format, ChannelTables* tables);

// A 16-bit pixel from 8-bit channels through the narrowing tables.
inline uint16_t narrowPixel(const ChannelTables& t, uint32_t r, uint32_t g, uint32_t b) {
    return static_cast<uint16_t>(t.narrowRed[r] | t.narrowGreen[g] | t.narrowBlue[b]);
}
