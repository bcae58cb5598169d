// The BMP reader: OS/2 core headers, Windows info headers and their longer
// versions, 1, 4, 8, 16, 24 and 32 bits per pixel, bit fields (with alpha), RLE4 and RLE8,
// top-down rows.
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "filers.h"
#include "pixel_format.h"
#include "pixel_map.h"
#include "tiny_stream.h"

namespace kimage {

namespace {

constexpr uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6;
// Pixels an RLE file may declare per byte of the whole file. A run covers
// at most 255 pixels in 2 bytes, but pictures worth keeping compress far
// less; beyond this, a small file would cost gigabytes of pixels.
constexpr uint64_t MAX_RLE_PIXELS_PER_FILE_BYTE = 64;

struct BmpHeader {
    bool core = false;
    uint32_t headerSize = 0;
    int32_t width = 0, height = 0;
    uint16_t planes = 0, bits = 0;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    uint32_t red = 0, green = 0, blue = 0, alpha = 0;
};

bool readHeader(TTinyBufferStream& s, BmpHeader& h) {
    if (!s.readU32(h.headerSize)) return false;
    if (h.headerSize == 12) {
        uint16_t w, hh;
        if (!s.readU16(w) || !s.readU16(hh) || !s.readU16(h.planes) || !s.readU16(h.bits)) return false;
        h.core = true;
        h.width = w;
        h.height = hh;
        return true;
    }
    // Shorter OS/2 2.x headers leave the later fields 0; longer Windows
    // versions carry the bit-field masks at bytes 40 to 55.
    if (h.headerSize < 16 || h.headerSize - 4 > s.remaining()) return false;
    uint8_t b[56] = {};
    size_t take = h.headerSize < sizeof b ? h.headerSize - 4 : sizeof b - 4;
    if (!s.read(b + 4, take) || !s.skip(h.headerSize - 4 - take)) return false;
    h.width = int32_t(loadU32(b + 4));
    h.height = int32_t(loadU32(b + 8));
    h.planes = loadU16(b + 12);
    h.bits = loadU16(b + 14);
    h.compression = loadU32(b + 16);
    h.colorsUsed = loadU32(b + 32);
    h.red = loadU32(b + 40);
    h.green = loadU32(b + 44);
    h.blue = loadU32(b + 48);
    h.alpha = loadU32(b + 52);
    return true;
}

// Decodes RLE8 or RLE4 data into one palette index per pixel, rows in file
// order. Pixels the data skips or never reaches stay index 0; runs past the
// end of a row are cut. Data that ends without an end-of-bitmap code ends the
// picture where it stops.
void decodeRle(TTinyBufferStream& s, bool rle4, int32_t width, int32_t height, uint8_t* indices) {
    int32_t x = 0, y = 0;
    auto put = [&](uint8_t v) {
        if (x < width && y < height) indices[size_t(y) * size_t(width) + size_t(x)] = v;
        ++x;
    };
    while (y < height) {
        uint8_t count, value;
        if (!s.readU8(count) || !s.readU8(value)) return;
        if (count > 0) {
            for (int i = 0; i < count && x < width; ++i) put(rle4 ? ((i & 1) ? value & 15 : value >> 4) : value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of bitmap
            return;
        } else if (value == 2) {  // delta
            uint8_t dx, dy;
            if (!s.readU8(dx) || !s.readU8(dy)) return;
            x += dx;
            y += dy;
        } else {  // absolute run of `value` pixels, padded to 16 bits
            size_t bytes = rle4 ? (size_t(value) + 1) / 2 : value;
            if (bytes > s.remaining()) return;
            const uint8_t* p = s.current();
            for (int i = 0; i < value; ++i) {
                if (x >= width) break;
                put(rle4 ? ((i & 1) ? p[i / 2] & 15 : p[i / 2] >> 4) : p[i]);
            }
            s.skip(bytes);
            if (bytes & 1) s.skip(1);
        }
    }
}

// The picture's size with the row order: a negative height means top-down rows.
struct BmpGeometry {
    int32_t width = 0, height = 0;
    bool topDown = false;
};

// Checks the header's planes, size and bit depth for the header's version.
bool validGeometry(const BmpHeader& h, BmpGeometry& g) {
    if (h.planes != 1) return false;
    if (h.width < 0 || h.height == INT32_MIN) return false;
    g.topDown = h.height < 0;
    g.width = h.width;
    g.height = g.topDown ? -h.height : h.height;
    if (!sizeAllowed(g.width, g.height)) return false;
    return h.core ? (h.bits == 1 || h.bits == 4 || h.bits == 8 || h.bits == 24)
                  : (h.bits == 1 || h.bits == 4 || h.bits == 8 || h.bits == 16 || h.bits == 24 || h.bits == 32);
}

// The format of a palette picture (8 bits or fewer) with its palette read from
// the stream; rle tells whether the pixels are RLE data, which is expanded to
// one index per pixel first. Null for RLE of the other depth (RLE8 at 4 bits,
// RLE4 at 8 bits, either at 1 bit) and for RLE data that declares far more pixels than the file could hold.
TPixelDescriptor* readPaletteFormat(TTinyBufferStream& s, const BmpHeader& h, const BmpGeometry& g, size_t base,
                                    uint32_t dataOffset, bool& rle) {
    if (h.compression == BI_RLE8 && h.bits == 8)
        rle = true;
    else if (h.compression == BI_RLE4 && h.bits == 4)
        rle = true;
    else if (h.compression == BI_RLE8 || h.compression == BI_RLE4)
        return nullptr;  // RLE of the other depth
    // Any other value (bit fields and beyond) is not looked at: the pixels are
    // read as plain rows.

    if (rle && uint64_t(g.width) * uint64_t(g.height) > MAX_RLE_PIXELS_PER_FILE_BYTE * uint64_t(s.size()))
        return nullptr;
    std::unique_ptr<TPixelDescriptor> format(makePaletteDescriptor(rle ? 8 : h.bits));
    if (!format) return nullptr;
    size_t entrySize = h.core ? 3 : 4;
    size_t count = h.colorsUsed != 0 ? h.colorsUsed : (size_t(1) << h.bits);
    // A palette that the pixel offset cuts short ends there.
    size_t headerEnd = s.position() - base;
    if (dataOffset != 0 && dataOffset > headerEnd && count > (dataOffset - headerEnd) / entrySize && h.colorsUsed == 0)
        count = (dataOffset - headerEnd) / entrySize;
    if (count * entrySize > s.remaining()) return nullptr;
    size_t used = count > 256 ? 256 : count;
    if (h.core)
        format->palette.readBgrTriples(s.current(), int(used));
    else
        format->palette.readBgrQuads(s.current(), int(used));
    format->paletteChanged();
    s.skip(count * entrySize);
    return format.release();
}

// The format of a true-colour picture: the default masks of its depth, or the
// bit fields from the header or from the masks that follow it.
TPixelDescriptor* readColorFormat(TTinyBufferStream& s, const BmpHeader& h, uint32_t dataOffset) {
    uint32_t red, green, blue, alpha = 0;
    if (h.compression == BI_RGB) {
        if (h.bits == 16) {
            red = 0x7C00, green = 0x03E0, blue = 0x001F;
        } else {
            red = 0xFF0000, green = 0xFF00, blue = 0xFF;
        }
    } else if (h.compression == BI_BITFIELDS || h.compression == BI_ALPHABITFIELDS) {
        bool withAlpha = h.compression == BI_ALPHABITFIELDS;
        if (h.headerSize >= 52) {
            // Newer headers hold the masks themselves.
            red = h.red, green = h.green, blue = h.blue;
            if (h.headerSize >= 56) alpha = h.alpha;
        } else {
            uint32_t masks[4] = {};
            int n = withAlpha ? 4 : 3;
            for (int i = 0; i < n; ++i)
                if (!s.readU32(masks[i])) return nullptr;
            red = masks[0], green = masks[1], blue = masks[2], alpha = masks[3];
        }
    } else {
        return nullptr;
    }
    std::unique_ptr<TPixelDescriptor> format(makeColorDescriptor(h.bits, red, green, blue, alpha, Widen::Scale));
    if (!format) return nullptr;
    // A palette of a true-colour file is only a display hint.
    if (dataOffset == 0 && h.colorsUsed != 0 && !s.skip(size_t(h.colorsUsed) * 4)) return nullptr;
    return format.release();
}

// Decodes rows stored bottom-up (or top-down) into the picture's rows, top first.
void decodeRows(const TPixelDescriptor& format, const uint8_t* src, size_t stride, const BmpGeometry& g,
                TPixelMap* image) {
    for (int32_t y = 0; y < g.height; ++y) {
        int32_t row = g.topDown ? g.height - 1 - y : y;
        format.decodeRow[0](format, src + size_t(y) * stride, rowOf(image, row), g.width);
    }
}

// Expands the RLE data into indices and decodes them; false when the indices
// cannot be allocated.
bool readRlePixels(TTinyBufferStream& s, bool rle4, const TPixelDescriptor& format, const BmpGeometry& g,
                   TPixelMap* image) {
    std::vector<uint8_t> indices;
    try {
        indices.assign(size_t(g.width) * size_t(g.height), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    decodeRle(s, rle4, g.width, g.height, indices.data());
    decodeRows(format, indices.data(), size_t(g.width), g, image);
    return true;
}

// Decodes uncompressed rows, each padded to 4 bytes; false when the data ends
// before the last row's pixels (its padding may be missing).
bool readPlainPixels(TTinyBufferStream& s, uint16_t bits, const TPixelDescriptor& format, const BmpGeometry& g,
                     TPixelMap* image) {
    size_t stride = alignedRowBytes(g.width, bits, 4);
    size_t needed = stride * size_t(g.height - 1) + alignedRowBytes(g.width, bits, 1);
    if (needed > s.remaining()) return false;
    decodeRows(format, s.current(), stride, g, image);
    return true;
}

// Reads the info header, the palette or masks and the pixels that follow; base
// is the stream position of the file's start, dataOffset the pixels' offset from
// it (0: they follow the palette).
TPixelMap* readBitmap(TTinyBufferStream& s, size_t base, uint32_t dataOffset) {
    BmpHeader h;
    BmpGeometry g;
    if (!readHeader(s, h) || !validGeometry(h, g)) return nullptr;

    bool rle = false;
    std::unique_ptr<TPixelDescriptor> format(h.bits <= 8 ? readPaletteFormat(s, h, g, base, dataOffset, rle)
                                                         : readColorFormat(s, h, dataOffset));
    if (!format) return nullptr;

    if (dataOffset != 0 && !s.seek(base + dataOffset)) return nullptr;

    TPixelMap* image = createPixelMap(g.width, g.height);
    if (image == nullptr) return nullptr;
    if (g.width == 0 || g.height == 0) return image;

    const bool read = rle ? readRlePixels(s, h.compression == BI_RLE4, *format, g, image)
                          : readPlainPixels(s, h.bits, *format, g, image);
    if (!read) {
        destroyPixelMap(image);
        return nullptr;
    }
    return image;
}

}  // namespace

bool bmpTest(const uint8_t* data, size_t size) { return size >= 2 && data[0] == 'B' && data[1] == 'M'; }

TPixelMap* bmpRead(const uint8_t* data, size_t size) {
    TTinyBufferStream s(data, size);
    uint8_t fileHeader[14];
    if (!s.read(fileHeader, sizeof fileHeader) || !bmpTest(fileHeader, 2)) return nullptr;
    return readBitmap(s, 0, loadU32(fileHeader + 10));
}

TPixelMap* bmpReadResource(const uint8_t* data, size_t size) {
    TTinyBufferStream s(data, size);
    TPixelMap* image = readBitmap(s, 0, 0);
    // The platform's bitmap loader hands over 24-bit rows: no alpha survives.
    if (image != nullptr)
        for (int32_t y = 0; y < image->height; ++y) {
            uint32_t* row = rowOf(image, y);
            for (int32_t x = 0; x < image->width; ++x) row[x] &= 0x00FFFFFFu;
        }
    return image;
}

}  // namespace kimage
