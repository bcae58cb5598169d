// The GIF reader (GIF87a and GIF89a): the first image of the file that has
// pixels, at its own size, as palette colours. Position on the screen,
// transparency, later frames and looping are not used.
#include <memory>
#include <new>
#include <vector>

#include "filers.h"
#include "gif_lzw.h"
#include "pixel_format.h"
#include "pixel_map.h"
#include "tiny_stream.h"

namespace kimage {

namespace {

// Skips a chain of sub-blocks up to its zero-length terminator.
bool skipSubBlocks(TTinyBufferStream& s) {
    for (;;) {
        uint8_t n;
        if (!s.readU8(n)) return false;
        if (n == 0) return true;
        if (!s.skip(n)) return false;
    }
}

// Joins the image data's sub-blocks into one run of bytes.
bool joinSubBlocks(TTinyBufferStream& s, std::vector<uint8_t>& out) {
    // Measure first, so the copy is one allocation.
    size_t start = s.position(), total = 0;
    for (;;) {
        uint8_t n;
        if (!s.readU8(n)) break;  // data that ends without a terminator
        if (n == 0) break;
        if (n > s.remaining()) n = uint8_t(s.remaining());
        total += n;
        s.skip(n);
    }
    size_t end = s.position();
    try {
        out.resize(total);
    } catch (const std::bad_alloc&) {
        return false;
    }
    s.seek(start);
    size_t at = 0;
    while (at < total) {
        uint8_t n = 0;
        if (!s.readU8(n)) break;
        if (n > s.remaining()) n = uint8_t(s.remaining());
        s.read(out.data() + at, n);
        at += n;
    }
    s.seek(end);
    return true;
}

struct GifImage {
    uint16_t left = 0, top = 0, width = 0, height = 0;
    uint8_t flags = 0;
};

}  // namespace

bool gifTest(const uint8_t* data, size_t size) {
    return size >= 3 && data[0] == 'G' && data[1] == 'I' && data[2] == 'F';
}

TPixelMap* gifRead(const uint8_t* data, size_t size) {
    TTinyBufferStream s(data, size);
    uint8_t header[13];
    if (!s.read(header, sizeof header)) return nullptr;
    if (std::memcmp(header, "GIF87a", 6) != 0 && std::memcmp(header, "GIF89a", 6) != 0) return nullptr;
    uint16_t screenWidth = loadU16(header + 6), screenHeight = loadU16(header + 8);
    uint8_t screenFlags = header[10];

    std::unique_ptr<TPixelDescriptor> format(makePaletteDescriptor(8));
    if (!format) return nullptr;
    TRGBAPalette global;
    if (screenFlags & 0x80) {
        int n = 2 << (screenFlags & 7);
        if (size_t(n) * 3 > s.remaining()) return nullptr;
        global.readRgbTriples(s.current(), n);
        s.skip(size_t(n) * 3);
    }

    int transparent = -1;
    std::vector<uint8_t> lzwData;
    std::vector<uint8_t> indices;
    TGifLzwDecoder* decoder = nullptr;
    std::unique_ptr<TGifLzwDecoder> decoderOwner;

    for (;;) {
        uint8_t introducer;
        if (!s.readU8(introducer)) return nullptr;  // no trailer, no image
        if (introducer == 0) continue;
        if (introducer == 0x3B) return nullptr;  // trailer before any image with pixels
        if (introducer == 0x21) {
            uint8_t label;
            if (!s.readU8(label)) return nullptr;
            if (label == 0xF9) {
                // Graphic control: size 4, flags, delay, transparent index.
                uint8_t block[5];
                size_t at = s.position();
                if (s.read(block, 5) && block[0] >= 4) transparent = (block[1] & 1) ? block[4] : -1;
                s.seek(at);
            }
            // Comments, plain text and application blocks are read and dropped.
            if (!skipSubBlocks(s)) return nullptr;
            continue;
        }
        if (introducer != 0x2C) return nullptr;

        uint8_t d[9];
        if (!s.read(d, sizeof d)) return nullptr;
        GifImage image{loadU16(d), loadU16(d + 2), loadU16(d + 4), loadU16(d + 6), d[8]};
        if (image.width == 0) image.width = screenWidth;
        if (image.height == 0) image.height = screenHeight;
        const TRGBAPalette* colors = &global;
        TRGBAPalette local;
        if (image.flags & 0x80) {
            int n = 2 << (image.flags & 7);
            if (size_t(n) * 3 > s.remaining()) return nullptr;
            local.readRgbTriples(s.current(), n);
            s.skip(size_t(n) * 3);
            colors = &local;
        }
        uint8_t minCodeSize;
        if (!s.readU8(minCodeSize)) return nullptr;
        if (!joinSubBlocks(s, lzwData)) return nullptr;
        if (image.width == 0 || image.height == 0) {
            transparent = -1;
            continue;  // no pixels: the next image is the one
        }
        if (!sizeAllowed(image.width, image.height)) return nullptr;

        size_t count = size_t(image.width) * size_t(image.height);
        try {
            indices.assign(count, uint8_t(transparent >= 0 ? transparent : 0));
            decoderOwner.reset(new TGifLzwDecoder);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        decoder = decoderOwner.get();
        if (decoder->decode(minCodeSize, lzwData.data(), lzwData.size(), indices.data(), count) !=
            TGifLzwDecoder::Result::Done)
            return nullptr;

        format->palette = *colors;
        format->paletteChanged();
        TPixelMap* result = createPixelMap(image.width, image.height);
        if (result == nullptr) return nullptr;
        const int h = image.height;
        const size_t w = image.width;
        auto putRow = [&](int pictureRow, const uint8_t* src) {
            format->decodeRow[0](*format, src, rowOf(result, h - 1 - pictureRow), int(w));
        };
        if (image.flags & 0x40) {
            // Interlaced: the data holds rows 0, 8, 16 ...; 4, 12 ...; 2, 6 ...; 1, 3 ...
            static const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
            size_t next = 0;
            for (int pass = 0; pass < 4; ++pass)
                for (int y = starts[pass]; y < h; y += steps[pass]) putRow(y, indices.data() + (next++) * w);
        } else {
            for (int y = 0; y < h; ++y) putRow(y, indices.data() + size_t(y) * w);
        }
        return result;
    }
}

}  // namespace kimage
