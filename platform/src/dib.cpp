// Reader of header-less BMP data for dialog pictures.
#include "dib.h"

#include <cstring>

namespace kplat {
namespace {

// Turns a bitmap that starts directly at its info header into packed pixels. The helpers assemble
// little-endian fields byte by byte, so the data needs no alignment. decodeDib empties the result
// first, then checks header, palette and row data against the size, and allocates pixels only once
// everything fits.
constexpr int32_t MAX_SIDE = 8192;

uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

bool decodeDib(const uint8_t* data, size_t size, DecodedImage* out) {
    if (!out) return false;
    *out = DecodedImage{};
    if (!data || size < 40) return false;
    const uint32_t headerSize = le32(data);
    if (headerSize < 40 || headerSize > size) return false;
    const int32_t width = static_cast<int32_t>(le32(data + 4));
    const int32_t rawHeight = static_cast<int32_t>(le32(data + 8));
    const uint16_t bits = le16(data + 14);
    const uint32_t compression = le32(data + 16);
    uint32_t colorsUsed = le32(data + 32);
    // BI_RGB, or BI_BITFIELDS for 32 bits with the usual masks (read as BGRX).
    if (compression != 0 && !(compression == 3 && bits == 32)) return false;
    // INT32_MIN has no positive counterpart, so negating it below would overflow.
    if (rawHeight == INT32_MIN) return false;
    const bool topDown = rawHeight < 0;
    const int32_t height = topDown ? -rawHeight : rawHeight;
    if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE) return false;
    if (bits != 8 && bits != 24 && bits != 32) return false;

    size_t offset = headerSize;
    if (compression == 3 && headerSize == 40) offset += 12;  // the three masks follow
    const uint8_t* palette = nullptr;
    if (bits == 8) {
        // Zero stands for the full 256 entries; larger counts are cut to what an 8-bit index can
        // reach.
        if (colorsUsed == 0 || colorsUsed > 256) colorsUsed = 256;
        if (size - offset < size_t{colorsUsed} * 4) return false;
        palette = data + offset;
        offset += size_t{colorsUsed} * 4;
    }
    // Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
    // words, so 12 bytes.
    const size_t stride = ((size_t{static_cast<uint32_t>(width)} * bits + 31) / 32) * 4;
    // The offset test comes first because size - offset would wrap around; dividing by the stride
    // avoids an overflowing product.
    if (offset > size || (size - offset) / stride < static_cast<size_t>(height)) return false;

    out->width = width;
    out->height = height;
    out->pixels.resize(static_cast<size_t>(width) * height);
    for (int32_t row = 0; row < height; ++row) {
        // In a bottom-up picture of 4 rows, output row 0 reads stored row 3.
        const uint8_t* src = data + offset + stride * static_cast<size_t>(topDown ? row : height - 1 - row);
        uint32_t* dst = out->pixels.data() + static_cast<size_t>(row) * width;
        for (int32_t x = 0; x < width; ++x) {
            uint32_t b, g, r;
            if (bits == 8) {
                uint32_t index = src[x];
                // An index past a short palette takes entry 0 instead of reading beyond the table.
                if (index >= colorsUsed) index = 0;
                b = palette[index * 4];
                g = palette[index * 4 + 1];
                r = palette[index * 4 + 2];
            } else {
                const uint8_t* p = src + static_cast<size_t>(x) * (bits / 8);
                b = p[0];
                g = p[1];
                r = p[2];
            }
            dst[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    return true;
}

}  // namespace kplat
