// The JPEG reader: libjpeg decodes with its default settings straight into the
// image's rows; grey pictures become grey colours and CMYK (Adobe, inverted)
// is turned into red, green and blue. The commonest pictures, YCbCr with the
// chroma halved both ways, come as raw planes through our own one-pass
// upsampling and conversion (jpeg_planes.h), which gives the same pixels.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "filers.h"
#include "jpeg_planes.h"
#include "pixel_map.h"

namespace kimage {

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    jmp_buf escape;
};

[[noreturn]] void onError(j_common_ptr info) {
    ErrorManager* errors = reinterpret_cast<ErrorManager*>(info->err);
    std::longjmp(errors->escape, 1);
}

// Warnings (a missing end marker, damaged data that libjpeg can conceal) are
// not failures; libjpeg fills what it can't read.
void onMessage(j_common_ptr, int) {}

inline uint8_t mulDiv255(int a, int b) {
    int t = a * b + 128;
    return uint8_t(((t >> 8) + t) >> 8);
}

// Rows asked of libjpeg per call: a whole row group of the usual sampling
// factors, so its upsampler and colour conversion run over several rows per
// call instead of one.
constexpr int32_t BATCH_ROWS = 16;

// Adobe stores inverted inks: the samples are 255 - ink.
void inksToRgb(const uint8_t* p, uint8_t* row, int32_t width) {
    for (int32_t x = 0; x < width; ++x, p += 4) {
        int k = p[3];
        row[4 * x] = uint8_t(k - mulDiv255(255 - p[0], k));
        row[4 * x + 1] = uint8_t(k - mulDiv255(255 - p[1], k));
        row[4 * x + 2] = uint8_t(k - mulDiv255(255 - p[2], k));
        row[4 * x + 3] = 0;
    }
}

// No alpha in JPEG: the fourth byte, which libjpeg fills with 255, is 0 as
// with the other readers. Done on rows libjpeg has just written, while they
// are still in the cache.
void clearFourthBytes(uint8_t* row, int32_t width) {
    int32_t x = 0;
#if defined(__SSE2__)
    const __m128i keep = _mm_set1_epi32(0x00FFFFFF);
    for (; x + 4 <= width; x += 4) {
        __m128i* four = reinterpret_cast<__m128i*>(row + 4 * x);
        _mm_storeu_si128(four, _mm_and_si128(_mm_loadu_si128(four), keep));
    }
#endif
    for (; x < width; ++x) row[4 * x + 3] = 0;
}

// Everything that lives across setjmp is kept out of the function's locals.
struct JpegDecode {
    jpeg_decompress_struct info;
    ErrorManager errors;
    TPixelMap* image = nullptr;
    std::vector<uint8_t> cmykRows;
    std::vector<uint8_t> planes, scratch;
};

// YCbCr with the chroma halved both ways, read as raw planes and turned into
// pixels by our own pass (jpeg_planes.h) where it runs: libjpeg's upsampling,
// conversion and the fourth-byte pass in one.
bool planesPictureOf(const jpeg_decompress_struct& info) {
    if (!planesPassAvailable() || info.jpeg_color_space != JCS_YCbCr || info.num_components != 3) return false;
    const jpeg_component_info* c = info.comp_info;
    return c[0].h_samp_factor == 2 && c[0].v_samp_factor == 2 && c[1].h_samp_factor == 1 && c[1].v_samp_factor == 1 &&
           c[2].h_samp_factor == 1 && c[2].v_samp_factor == 1 &&
           c[1].downsampled_width >= JDIMENSION(PLANES_MIN_CHROMA_WIDTH);
}

// The raw planes go through rings of rows: 32 luma rows and 24 of each chroma
// (two row groups of 16 and 8 as libjpeg delivers them, plus the chroma row
// above the current group), so every output row has its chroma rows above and
// below at hand; at the picture's top and bottom the edge row stands in, as in
// libjpeg.
bool readPlanes(JpegDecode& j) {
    jpeg_decompress_struct& info = j.info;
    const int32_t width = int32_t(info.output_width), height = int32_t(info.output_height);
    const int32_t chromaWidth = int32_t(info.comp_info[1].downsampled_width);
    const int32_t chromaHeight = int32_t(info.comp_info[1].downsampled_height);
    const size_t lumaStride = size_t(info.comp_info[0].width_in_blocks) * DCTSIZE + PLANES_ROW_SLACK;
    const size_t chromaStride = size_t(info.comp_info[1].width_in_blocks) * DCTSIZE + PLANES_ROW_SLACK;
    j.planes.assign(lumaStride * 32 + 2 * chromaStride * 24, 0);
    j.scratch.assign(6 * (size_t(chromaWidth) + PLANES_ROW_SLACK), 0);
    uint8_t* luma = j.planes.data();
    uint8_t* cb = luma + lumaStride * 32;
    uint8_t* cr = cb + chromaStride * 24;
    auto lumaRow = [&](int32_t y) { return luma + size_t(y % 32) * lumaStride; };
    auto cbRow = [&](int32_t r) { return cb + size_t(r % 24) * chromaStride; };
    auto crRow = [&](int32_t r) { return cr + size_t(r % 24) * chromaStride; };
    const int32_t groups = int32_t(info.total_iMCU_rows);
    int32_t read = 0;
    auto readGroup = [&] {
        JSAMPROW y[16], b[8], r[8];
        for (int32_t i = 0; i < 16; ++i) y[i] = lumaRow(16 * read + i);
        for (int32_t i = 0; i < 8; ++i) {
            b[i] = cbRow(8 * read + i);
            r[i] = crRow(8 * read + i);
        }
        JSAMPARRAY planes[3] = {y, b, r};
        if (jpeg_read_raw_data(&info, planes, 16) == 0) return false;
        ++read;
        return true;
    };
    for (int32_t r = 0; r < chromaHeight; ++r) {
        const int32_t below = std::min(r + 1, chromaHeight - 1), above = std::max(r - 1, 0);
        while (read <= below / 8 && read < groups)
            if (!readGroup()) return false;
        for (int32_t v = 0; v < 2 && 2 * r + v < height; ++v) {
            const int32_t y = 2 * r + v, far = v == 0 ? above : below;
            planesToRow(lumaRow(y), cbRow(r), cbRow(far), crRow(r), crRow(far), chromaWidth, width, j.scratch.data(),
                        rowOf(j.image, height - 1 - y));
        }
    }
    while (read < groups)
        if (!readGroup()) return false;
    return true;
}

bool run(JpegDecode& j, const uint8_t* data, size_t size) {
    if (setjmp(j.errors.escape)) return false;
    jpeg_create_decompress(&j.info);
    jpeg_mem_src(&j.info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&j.info, TRUE) != JPEG_HEADER_OK) return false;
    bool cmyk = j.info.jpeg_color_space == JCS_CMYK || j.info.jpeg_color_space == JCS_YCCK;
    j.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBX;
    if (!sizeAllowed(j.info.image_width, j.info.image_height)) return false;
    const bool planes = planesPictureOf(j.info);
    j.info.raw_data_out = planes ? TRUE : FALSE;
    jpeg_start_decompress(&j.info);
    int32_t width = int32_t(j.info.output_width), height = int32_t(j.info.output_height);
    j.image = createPixelMap(width, height);
    if (j.image == nullptr) return false;
    if (planes) {
        if (!readPlanes(j)) return false;
        jpeg_finish_decompress(&j.info);
        return true;
    }
    if (cmyk) j.cmykRows.resize(size_t(width) * 4 * BATCH_ROWS);
    while (j.info.output_scanline < j.info.output_height) {
        const int32_t y = int32_t(j.info.output_scanline);
        const int32_t want = std::min<int32_t>(BATCH_ROWS, height - y);
        JSAMPROW targets[BATCH_ROWS];
        for (int32_t r = 0; r < want; ++r)
            targets[r] = cmyk ? j.cmykRows.data() + size_t(width) * 4 * size_t(r)
                              : reinterpret_cast<uint8_t*>(rowOf(j.image, height - 1 - y - r));
        const int32_t got = int32_t(jpeg_read_scanlines(&j.info, targets, JDIMENSION(want)));
        if (got <= 0) return false;
        for (int32_t r = 0; r < got; ++r) {
            uint8_t* row = reinterpret_cast<uint8_t*>(rowOf(j.image, height - 1 - y - r));
            if (cmyk)
                inksToRgb(targets[r], row, width);
            else
                clearFourthBytes(row, width);
        }
    }
    jpeg_finish_decompress(&j.info);
    return true;
}

}  // namespace

bool jpegTest(const uint8_t* data, size_t size) {
    // Find the start of image, then walk the markers up to a baseline,
    // extended, progressive or lossless frame of the Huffman kind.
    size_t pos = 0;
    for (; pos + 3 <= size; ++pos)
        if (data[pos] == 0xFF && data[pos + 1] == 0xD8 && data[pos + 2] == 0xFF) break;
    if (pos + 3 > size) return false;
    pos += 2;
    while (pos + 1 < size) {
        if (data[pos] == 0xFF && data[pos + 1] != 0xFF) {
            uint8_t marker = data[pos + 1];
            if (marker >= 0xC0 && marker <= 0xC3) return true;
            if (pos + 4 > size) return false;
            size_t length = (size_t(data[pos + 2]) << 8) | data[pos + 3];
            pos += 2 + length;
        } else {
            ++pos;
        }
    }
    return false;
}

TPixelMap* jpegRead(const uint8_t* data, size_t size) {
    if (size == 0) return nullptr;
    JpegDecode* j = new (std::nothrow) JpegDecode;
    if (j == nullptr) return nullptr;
    j->info.err = jpeg_std_error(&j->errors.base);
    j->errors.base.error_exit = onError;
    j->errors.base.emit_message = onMessage;
    bool ok = run(*j, data, size);
    jpeg_destroy_decompress(&j->info);
    TPixelMap* image = j->image;
    if (!ok) {
        destroyPixelMap(image);
        image = nullptr;
    }
    delete j;
    return image;
}

}  // namespace kimage
