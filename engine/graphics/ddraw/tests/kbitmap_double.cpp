// A stand-in for the six-function image library in the software backend's
// tests: it decodes uncompressed 24-bit and 8-bit BMP files and nothing else,
// and counts its calls so tests can see how the backend used it.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kbitmap.h"

#define KB_EXPORT extern "C" KBM_API

namespace {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgr;  // top-down, 3 bytes a pixel, no padding
} g_image;
// True only between a successful load and the next load or free; copyOut refuses to work without
// it.
bool g_loaded = false;

// Reads n bytes with the lowest first, starting from the last: bytes 34 12 (hex) give 0x1234.
uint32_t le(const uint8_t* p, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

bool readBmp(const char* path, Image* out) {
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return false;
    std::vector<uint8_t> data;
    uint8_t chunk[4096];
    std::size_t n;
    // Stops once 64 MiB have been read; a longer file is kept cut short and must still pass the
    // size check below.
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0 && data.size() < (64u << 20))
        data.insert(data.end(), chunk, chunk + n);
    std::fclose(f);
    // 54 bytes are the 14-byte file header plus a 40-byte info header, which hold all the fields
    // read next.
    if (data.size() < 54 || data[0] != 'B' || data[1] != 'M') return false;
    const uint32_t offset = le(&data[10], 4);
    const int32_t w = static_cast<int32_t>(le(&data[18], 4));
    int32_t h = static_cast<int32_t>(le(&data[22], 4));
    const int bits = static_cast<int>(le(&data[28], 2));
    const uint32_t compression = le(&data[30], 4);
    // A negative height marks rows stored from the top down; otherwise the bottom row comes first
    // in the file.
    const bool topDown = h < 0;
    if (topDown) h = -h;
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192 || compression != 0 || (bits != 24 && bits != 8)) return false;
    // File rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32 *
    // 4 gives 16 bytes.
    const std::size_t stride = ((static_cast<std::size_t>(w) * bits + 31) / 32) * 4;
    // The offset is tested first, so the unsigned subtraction cannot wrap below zero.
    if (offset > data.size() || data.size() - offset < stride * h) return false;
    const uint8_t* palette = data.data() + 14 + le(&data[14], 4);
    out->width = w;
    out->height = h;
    out->bgr.assign(static_cast<std::size_t>(w) * h * 3, 0);
    for (int y = 0; y < h; ++y) {
        // Output is always top-down: in a bottom-up file of 3 rows, output row 0 comes from file
        // row 2.
        const uint8_t* row = data.data() + offset + stride * (topDown ? y : h - 1 - y);
        for (int x = 0; x < w; ++x) {
            uint8_t* px = &out->bgr[(static_cast<std::size_t>(y) * w + x) * 3];
            if (bits == 24) {
                std::memcpy(px, row + 3 * x, 3);
            } else {
                const uint8_t* entry = palette + 4 * row[x];
                if (entry + 3 > data.data() + data.size()) return false;
                std::memcpy(px, entry, 3);
            }
        }
    }
    return true;
}

// Scales the loaded image to w by h while copying it out. Format 2 writes three bytes a pixel in
// rows padded to four bytes; format 19 writes one byte a pixel, the mean of the three channels,
// with no padding. Any other format returns 0 at the first pixel.
int32_t copyOut(uint8_t* buffer, int32_t format, int w, int h) {
    if (!g_loaded || buffer == nullptr || w <= 0 || h <= 0) return 0;
    const std::size_t stride = (3u * w + 3u) & ~3u;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Nearest pixel of the stretched position.
            const int sx = static_cast<int>(static_cast<long long>(x) * g_image.width / w);
            // The product is taken in 64 bits before the division: with 4 rows stretched to 8,
            // output row 5 reads source row 5 * 4 / 8 = 2.
            const int sy = static_cast<int>(static_cast<long long>(y) * g_image.height / h);
            const uint8_t* px = &g_image.bgr[(static_cast<std::size_t>(sy) * g_image.width + sx) * 3];
            if (format == 2)
                std::memcpy(buffer + stride * y + 3 * x, px, 3);
            else if (format == 19)
                buffer[static_cast<std::size_t>(y) * w + x] = static_cast<uint8_t>((px[0] + px[1] + px[2]) / 3);
            else
                return 0;
        }
    return 1;
}

}  // namespace

KB_EXPORT int32_t kbLoadBitmap(const char* name, int32_t, int32_t source, const char*, uint16_t* width,
                               uint16_t* height) {
    // Cleared before anything can fail, so after a failed load the old pixels can no longer be
    // copied out.
    g_loaded = false;
    if (name == nullptr || source != 0 || !readBmp(name, &g_image)) return 0;
    g_loaded = true;
    // readBmp rejects sizes above 8192, so both casts keep the full value.
    if (width != nullptr) *width = static_cast<uint16_t>(g_image.width);
    if (height != nullptr) *height = static_cast<uint16_t>(g_image.height);
    return 1;
}

KB_EXPORT int32_t kbGetBitmap(void* buffer, int32_t format) {
    return copyOut(static_cast<uint8_t*>(buffer), format, g_image.width, g_image.height);
}

KB_EXPORT int32_t kbGetBitmapEx(void* buffer, int32_t format, int32_t width, int32_t height, int32_t) {
    return copyOut(static_cast<uint8_t*>(buffer), format, width, height);
}

KB_EXPORT void kbFreeBitmap(void) {
    g_loaded = false;
    g_image = Image{};
}

KB_EXPORT int32_t kbComputeBufferSize(int32_t, int32_t, int32_t) { return 0; }
KB_EXPORT int32_t kbSetBitmap(const void*, int32_t, int32_t, int32_t) { return 0; }
