// Pixel formats: TPixelDescriptor describes one layout of pixel values (bits per
// pixel, channel masks or a palette) and carries row decoders and encoders
// prepared when it is made, so converting a row is one tight loop without any
// test of the format inside it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kimage {

// Up to 256 colours, red in bits 0 to 7, green 8 to 15, blue 16 to 23.
struct TRGBAPalette {
    uint32_t entries[256] = {};
    int count = 0;

    void setCount(int n);
    // Entries as stored in files; `n` entries from `data`, which the caller
    // has checked holds n * entry size bytes.
    void readBgrTriples(const uint8_t* data, int n);  // BMP core headers
    void readBgrQuads(const uint8_t* data, int n);    // BMP info headers
    void readRgbTriples(const uint8_t* data, int n);  // GIF
    void writeBgrTriples(uint8_t* out) const;         // count * 3 bytes
    void writeBgrQuads(uint8_t* out) const;           // count * 4 bytes
};

// Flags of TPixelDescriptor::kind.
constexpr uint32_t KIND_RED = 1, KIND_GREEN = 2, KIND_BLUE = 4, KIND_ALPHA = 8, KIND_GREY = 16, KIND_PALETTE = 32;

// How narrow channels (fewer than 8 bits) become bytes when decoding: Shift
// puts the bits at the top and leaves the rest 0 (5-bit 31 gives 248), as
// callers' buffers expect; Scale spreads them over 0..255 (31 gives 255), as
// pictures in files mean them.
enum class Widen { Shift, Scale };

struct TPixelDescriptor;

// Decodes `width` pixels of a packed row into 32-bit pixels.
using RowDecoder = void (*)(const TPixelDescriptor& d, const uint8_t* src, uint32_t* dst, int width);
// Encodes `width` 32-bit pixels into a packed row (sub-byte rows are fully
// written, unused low bits of the last byte 0).
using RowEncoder = void (*)(const TPixelDescriptor& d, const uint32_t* src, uint8_t* dst, int width);
// Single values, used by the ditherers and the palette builders.
using ValueDecoder = uint32_t (*)(const TPixelDescriptor& d, uint32_t value);
using ValueEncoder = uint32_t (*)(const TPixelDescriptor& d, uint32_t pixel);
// Packs `width` values of `bits` each into a row.
using ValuePacker = void (*)(const uint32_t* values, uint8_t* dst, int width);

struct ChannelInfo {
    uint32_t mask = 0;
    int count = 0;   // bits from the lowest to the highest set bit
    int shift = 0;   // position of the lowest set bit
    int reduce = 0;  // channels wider than 8 bits keep their top 8
};

struct TPixelDescriptor {
    int bits = 0;
    uint32_t kind = 0;
    ChannelInfo red, green, blue, alpha, grey;
    uint32_t indexMask = 0;
    uint32_t byteMask[4] = {};  // 0xFF for each present channel (red, green, blue, alpha)
    TRGBAPalette palette;

    // Prepared conversion tables: the byte each channel value decodes to, and
    // the value bits each byte encodes to.
    uint8_t widenRed[256] = {}, widenGreen[256] = {}, widenBlue[256] = {}, widenAlpha[256] = {}, widenGrey[256] = {};
    // The same spread over 0..255, for the colour a value really shows.
    uint8_t scaleRed[256] = {}, scaleGreen[256] = {}, scaleBlue[256] = {}, scaleAlpha[256] = {}, scaleGrey[256] = {};
    uint32_t narrowRed[256] = {}, narrowGreen[256] = {}, narrowBlue[256] = {}, narrowAlpha[256] = {},
             narrowGrey[256] = {};

    // [0]: first pixel in the high bits of a byte, [1]: in the low bits.
    RowDecoder decodeRow[2] = {};
    RowEncoder encodeRow[2] = {};
    ValuePacker packValues[2] = {};
    ValueDecoder decodeValue = nullptr;
    // The colour a value stands for with its channels spread over 0..255:
    // what a ditherer measures its error against.
    ValueDecoder shownValue = nullptr;
    ValueEncoder encodeValue = nullptr;

    // A palette-encode cache: exact colours already searched.
    mutable uint32_t cacheKey[4096];
    mutable uint8_t cacheIndex[4096];

    // Whether encoding loses colour information and dithering helps.
    bool wantsDither() const;
    // Bytes of one row of `width` pixels with rows aligned to `alignment` bytes.
    size_t rowBytes(int width, int alignment) const;
    // Must be called after the palette changes.
    void paletteChanged();
};

// Makes descriptors; NULL for bits not in 1, 2, 4, 8, 16, 24, 32.
TPixelDescriptor* makeColorDescriptor(int bits, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha,
                                      Widen widen = Widen::Shift);
TPixelDescriptor* makeGreyDescriptor(int bits, uint32_t grey, uint32_t alpha, Widen widen = Widen::Shift);
// A palette format of `bits` (1, 2, 4 or 8) with an empty palette.
TPixelDescriptor* makePaletteDescriptor(int bits);

// The library's grey weighting: (77 r + 150 g + 29 b) >> 8.
inline uint32_t greyOf(uint32_t pixel) {
    return (77 * (pixel & 0xFF) + 150 * ((pixel >> 8) & 0xFF) + 29 * ((pixel >> 16) & 0xFF)) >> 8;
}

size_t alignedRowBytes(int width, int bits, int alignment);

}  // namespace kimage
