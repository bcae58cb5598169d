// The BMP writer: OS/2 core or Windows info headers, 1 to 32 bits per pixel,
// standard, optimized or grey palettes, bit fields, RLE4 and RLE8, dithering.
#include <memory>
#include <vector>

#include "dither.h"
#include "filers.h"
#include "pixel_format.h"
#include "pixel_map.h"
#include "quantizer.h"

namespace kimage {

namespace {

// Indexed by KbBmpOptions.depth, so depth must have passed bmpOptionsValid before it is used here.
constexpr int BITS_OF_DEPTH[6] = {1, 4, 8, 16, 24, 32};

// Appends the low 16 bits, low byte first as BMP files store numbers. putU32 builds on it: 1078
// (0x436) becomes 36 04 00 00.
void putU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void putU32(std::vector<uint8_t>& out, uint32_t v) {
    putU16(out, v & 0xFFFF);
    putU16(out, v >> 16);
}

// The pixel format of the file's rows.
std::unique_ptr<TPixelDescriptor> rowFormat(const TPixelMap& image, const KbBmpOptions& o) {
    // The caller owns the result, which serves both to encode the rows and as the source of the
    // palette or masks in the file. It is null when no descriptor could be made.
    int bits = BITS_OF_DEPTH[o.depth];
    std::unique_ptr<TPixelDescriptor> d;
    if (bits <= 8) {
        uint32_t levels = (1u << bits) - 1;
        if (o.palette == 1) {
            d.reset(makePaletteDescriptor(bits));
            if (!d) return d;
            // The palette is built from this image's own colours, and paletteChanged must follow
            // so that the descriptor takes up the new entries before rows are encoded.
            TColorQuantizer q;
            q.init(1 << bits, 8);
            q.addImage(image);
            q.makePalette(d->palette);
            d->paletteChanged();
        } else if (o.palette == 2 || bits == 1) {
            // One bit always lands here unless palette is 1, since a single bit can't be split
            // into three channels.
            d.reset(makeGreyDescriptor(bits, levels, 0, Widen::Scale));
        } else if (bits == 4) {
            // With the fixed palettes the index itself is a small colour: 4 bits hold 1 red, 2
            // green and 1 blue bit, 8 bits hold 3, 3 and 2.
            d.reset(makeColorDescriptor(4, 0x1, 0x6, 0x8, 0, Widen::Scale));
        } else {
            d.reset(makeColorDescriptor(8, 0x07, 0x38, 0xC0, 0, Widen::Scale));
        }
        if (d && o.palette != 1) {
            // The palette says which colour each value stands for.
            d->palette.setCount(1 << bits);
            // Each index is decoded by the same descriptor that encodes the rows, so palette and
            // pixels agree: at 8 bits entry 0x07 has all red bits set and no green or blue. The
            // fourth byte is cleared.
            for (uint32_t i = 0; i <= levels; ++i) d->palette.entries[i] = d->decodeValue(*d, i) & 0x00FFFFFFu;
        }
        return d;
    }
    if (bits == 16)
        d.reset(o.compression == 1 ? makeColorDescriptor(16, 0xF800, 0x07E0, 0x001F, 0, Widen::Scale)
                                   : makeColorDescriptor(16, 0x7C00, 0x03E0, 0x001F, 0, Widen::Scale));
    else
        d.reset(makeColorDescriptor(bits, 0xFF0000, 0x00FF00, 0x0000FF, 0, Widen::Scale));
    return d;
}

// RLE8 / RLE4 of one row of palette indices: runs of equal pixels as counted
// pairs, stretches of differing ones as absolute runs (at least 3 pixels,
// padded to 16 bits), the row closed with an end-of-line code.
void compressRow(const uint8_t* px, int width, bool rle4, std::vector<uint8_t>& out) {
    // For RLE8 the row 5 5 5 7 8 9 9 becomes 03 05, 01 07, 01 08, 02 09, 00 00: a run of three,
    // two single pixels, a run of two and the end-of-line code. Counts stop at 255 because they
    // are stored in one byte.
    int x = 0;
    while (x < width) {
        int run = 1;
        while (x + run < width && run < 255 && px[x + run] == px[x]) ++run;
        if (run >= 2) {
            out.push_back(uint8_t(run));
            // In RLE4 the two halves of the byte colour alternate pixels, so a run of one colour
            // repeats the index in both.
            out.push_back(rle4 ? uint8_t((px[x] << 4) | px[x]) : px[x]);
            x += run;
            continue;
        }
        // Gather differing pixels up to the next pair of equal ones.
        int literal = 1;
        while (x + literal < width && literal < 255 &&
               !(x + literal + 1 < width && px[x + literal] == px[x + literal + 1]))
            ++literal;
        // After a 0 byte the values 0, 1 and 2 mean end of line, end of bitmap and delta, so an
        // absolute run can't be shorter than 3. One or two pixels are written as runs of length 1.
        if (literal < 3) {
            for (int i = 0; i < literal; ++i) {
                out.push_back(1);
                out.push_back(rle4 ? uint8_t(px[x + i] << 4) : px[x + i]);
            }
        } else {
            out.push_back(0);
            out.push_back(uint8_t(literal));
            size_t bytes = 0;
            if (rle4) {
                for (int i = 0; i < literal; i += 2) {
                    // An odd count leaves the low half of the last byte 0.
                    uint8_t hi = px[x + i], lo = i + 1 < literal ? px[x + i + 1] : 0;
                    out.push_back(uint8_t((hi << 4) | lo));
                    ++bytes;
                }
            } else {
                for (int i = 0; i < literal; ++i) out.push_back(px[x + i]);
                bytes = size_t(literal);
            }
            // The padding depends on the data bytes, not the pixels: 5 pixels take 3 bytes in RLE4
            // and 5 in RLE8, and both get one more.
            if (bytes & 1) out.push_back(0);
        }
        x += literal;
    }
    out.push_back(0);
    out.push_back(0);
}

}  // namespace

// The ranges are checked first because depth then indexes BITS_OF_DEPTH. With the core header
// compression may be any value up to 2, and bmpWrite ignores it.
bool bmpOptionsValid(const KbBmpOptions& o) {
    if (o.header > 1 || o.depth > 5 || o.compression > 2 || o.palette > 2 || o.method > 6) return false;
    int bits = BITS_OF_DEPTH[o.depth];
    if (o.header == 1) return bits != 16 && bits != 32;  // the core header has no compression field
    switch (bits) {
        case 1: return o.compression == 0;
        case 4:
        case 8: return o.compression == 0 || o.compression == 2;
        case 16:
        case 32: return o.compression == 0 || o.compression == 1;
        default: return o.compression == 0;
    }
}

// Encodes the pixels into their own buffer first, since the file header needs their final size,
// then writes headers, palette, masks and pixels in order. out is replaced only after the last
// check that can return false.
bool bmpWrite(const TPixelMap& image, const KbBmpOptions& o, std::vector<uint8_t>& out) {
    if (!hasPixels(&image) || !bmpOptionsValid(o)) return false;
    const bool os2 = o.header == 1;
    const int bits = BITS_OF_DEPTH[o.depth];
    const bool bitFields = !os2 && o.compression == 1 && (bits == 16 || bits == 32);
    const bool rle = !os2 && o.compression == 2;
    std::unique_ptr<TPixelDescriptor> d = rowFormat(image, o);
    if (!d) return false;

    const int width = image.width, height = image.height;
    // Rows are padded to 4 bytes: 5 pixels at 24 bits take 15 bytes and a stride of 16.
    const size_t stride = alignedRowBytes(width, bits, 4);
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> row(stride, 0), indices(rle ? size_t(width) : 0);
    TDitherer ditherer;
    bool dither = o.dither != 0 && d->wantsDither();
    if (dither && !ditherer.init(*d, width, o.method)) return false;
    if (!rle) pixels.reserve(stride * size_t(height));
    // Map row 0 is the bottom row and goes first, which matches the positive height written in the
    // header.
    for (int y = 0; y < height; ++y) {
        if (dither)
            ditherer.ditherRow(rowOf(&image, y), row.data(), false);
        else
            d->encodeRow[0](*d, rowOf(&image, y), row.data(), width);
        if (!rle) {
            pixels.insert(pixels.end(), row.begin(), row.end());
            continue;
        }
        // compressRow wants one index per byte, so 4-bit rows are unpacked again, the even pixel
        // from the high half.
        for (int x = 0; x < width; ++x)
            indices[size_t(x)] =
                bits == 8 ? row[size_t(x)] : uint8_t((x & 1) ? row[size_t(x / 2)] & 15 : row[size_t(x / 2)] >> 4);
        compressRow(indices.data(), width, bits == 4, pixels);
    }
    if (rle) {
        // The pair 0, 1 ends the bitmap, after the end-of-line code of the last row.
        pixels.push_back(0);
        pixels.push_back(1);
    }

    const int entries = bits <= 8 ? 1 << bits : 0;
    // 26 is the 14-byte file header plus the 12-byte core header, 54 the same plus 40. An 8-bit
    // Windows file thus starts its pixels at 54 + 1024 = 1078, a 16-bit one with masks at 54 + 12
    // = 66. Whatever is written before the pixels must add up to this.
    const uint32_t offset = os2 ? 26 + 3 * entries : 54 + 4 * entries + (bitFields ? 12 : 0);
    out.clear();
    out.reserve(offset + pixels.size());
    out.push_back('B');
    out.push_back('M');
    putU32(out, offset + uint32_t(pixels.size()));
    putU32(out, 0);
    putU32(out, offset);
    if (os2) {
        putU32(out, 12);
        putU16(out, uint32_t(width));
        putU16(out, uint32_t(height));
        putU16(out, 1);
        putU16(out, uint32_t(bits));
    } else {
        putU32(out, 40);
        putU32(out, uint32_t(width));
        putU32(out, uint32_t(height));
        putU16(out, 1);
        putU16(out, uint32_t(bits));
        putU32(out, bitFields ? 3 : rle ? (bits == 8 ? 1 : 2) : 0);
        putU32(out, rle ? uint32_t(pixels.size()) : 0);  // readers need the size of RLE data
        // Resolution, colours used and important colours. 0 colours used means a full palette of 1
        // << bits entries, which is why all of them are written below.
        for (int i = 0; i < 4; ++i) putU32(out, 0);
    }
    if (entries > 0) {
        TRGBAPalette palette = d->palette;
        palette.setCount(entries);
        // The quantizer may have made fewer colours than the depth allows; the remaining entries
        // are written as black. The work is done on a copy, so d->palette.count still tells where
        // the real ones end.
        for (int i = d->palette.count; i < entries; ++i) palette.entries[i] = 0;
        size_t at = out.size();
        out.resize(at + size_t(entries) * (os2 ? 3 : 4));
        if (os2)
            palette.writeBgrTriples(out.data() + at);
        else
            palette.writeBgrQuads(out.data() + at);
    }
    // The header size is 40, so readers expect the three masks right after it, in the order red,
    // green, blue. No palette is in between, as bit fields occur only at 16 and 32 bits.
    if (bitFields) {
        putU32(out, d->red.mask);
        putU32(out, d->green.mask);
        putU32(out, d->blue.mask);
    }
    out.insert(out.end(), pixels.begin(), pixels.end());
    return true;
}

}  // namespace kimage
