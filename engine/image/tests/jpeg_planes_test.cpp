// The JPEG reader against libjpeg's own scanline output with the fourth byte
// cleared (what the reader gave before its raw-plane pass): pictures made here
// with libjpeg's compressor, chroma halved both ways, at odd sizes (one-column
// chroma rows, single rows, widths and heights off every vector and row group),
// baseline and progressive, and cut short.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "image_api.h"

namespace {

struct Errors {
    jpeg_error_mgr base;
    jmp_buf escape;
};

[[noreturn]] void onError(j_common_ptr info) { std::longjmp(reinterpret_cast<Errors*>(info->err)->escape, 1); }
void onMessage(j_common_ptr, int) {}

// Smooth colour ramps with noise and hard edges, so every chroma sample and
// the clamps of the conversion are used; `h` x `w`, 4:2:0.
std::vector<uint8_t> compress(int w, int h, int quality, bool progressive, bool everyChroma = false) {
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    uint32_t state = uint32_t(w * 131 + h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            state = state * 1664525u + 1013904223u;
            uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
            const bool edge = ((x / 3) + (y / 2)) % 5 == 0;
            p[0] = edge ? 255 : uint8_t(x * 255 / (w > 1 ? w - 1 : 1));
            p[1] = edge ? 0 : uint8_t((y * 255 / (h > 1 ? h - 1 : 1)) ^ (state >> 28));
            p[2] = uint8_t(state >> 24);
        }
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(w);
    info.image_height = JDIMENSION(h);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    if (everyChroma) {
        // Samples given as YCbCr: each 2 x 2 block one (Cb, Cr) pair, every
        // pair of values once over 512 x 512.
        info.in_color_space = JCS_YCbCr;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
                p[0] = uint8_t(x * 7 + y * 3);
                p[1] = uint8_t(x / 2);
                p[2] = uint8_t(y / 2);
            }
    }
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 2;
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = &rgb[size_t(info.next_scanline) * w * 3];
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> file(out, out + size);
    std::free(out);
    return file;
}

// Stored rows (bottom first) of libjpeg's scanlines in red-green-blue-pad
// order with the pad byte 0; empty when libjpeg gives up.
struct Decoded {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

bool scanlines(const std::vector<uint8_t>& file, Decoded& d) {
    jpeg_decompress_struct info;
    Errors errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.emit_message = onMessage;
    if (setjmp(errors.escape)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_RGBX;
    jpeg_start_decompress(&info);
    d.width = int(info.output_width);
    d.height = int(info.output_height);
    d.pixels.assign(size_t(d.width) * d.height, 0);
    while (info.output_scanline < info.output_height) {
        const int y = int(info.output_scanline);
        JSAMPROW row = reinterpret_cast<JSAMPROW>(&d.pixels[size_t(d.height - 1 - y) * d.width]);
        if (jpeg_read_scanlines(&info, &row, 1) != 1) break;
    }
    for (uint32_t& p : d.pixels) p &= 0x00FFFFFFu;
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// Compares kbLoadBuffer's pixels with libjpeg's scanlines for the file.
void expectSameAsScanlines(ImageLibrary& kb, const std::vector<uint8_t>& bytes) {
    Decoded expected;
    const bool decodes = scanlines(bytes, expected);
    TPixelMap* image = kb.kbLoadBuffer(bytes.data(), int32_t(bytes.size()), KB_FILE_JPEG);
    ASSERT_EQ(image != nullptr, decodes);
    if (image == nullptr) return;
    ASSERT_EQ(image->width, expected.width);
    ASSERT_EQ(image->height, expected.height);
    std::vector<uint32_t> pixels(expected.pixels.size());
    for (int row = 0; row < image->height; ++row)
        std::memcpy(&pixels[size_t(row) * image->width], image->pixels + size_t(row) * image->stride,
                    size_t(image->width) * 4);
    EXPECT_TRUE(pixels == expected.pixels);
    kb.kbRelease(image);
}

}  // namespace

TEST(JpegPlanes, SameAsLibjpegScanlinesForEveryChromaPair) {
    ImageLibrary kb;
    ASSERT_TRUE(kb.load());
    expectSameAsScanlines(kb, compress(512, 512, 100, false, true));
}

TEST(JpegPlanes, SameAsLibjpegScanlinesAtOddSizesAndCutShort) {
    ImageLibrary kb;
    ASSERT_TRUE(kb.load());
    const int sizes[][2] = {{1, 1},  {2, 2},   {3, 1},   {3, 2},  {4, 3},   {5, 17},  {17, 13},
                            {31, 2}, {32, 16}, {33, 33}, {47, 9}, {64, 31}, {100, 7}, {255, 18}};
    for (const auto& s : sizes)
        for (bool progressive : {false, true})
            for (int quality : {50, 95}) {
                const std::vector<uint8_t> file = compress(s[0], s[1], quality, progressive);
                // Whole, and cut after the headers and part of the data.
                for (size_t keep : {file.size(), file.size() * 2 / 3}) {
                    SCOPED_TRACE(testing::Message() << s[0] << "x" << s[1] << " quality " << quality
                                                    << (progressive ? " progressive" : " baseline") << ", " << keep
                                                    << " of " << file.size() << " bytes");
                    expectSameAsScanlines(kb, std::vector<uint8_t>(file.begin(), file.begin() + std::ptrdiff_t(keep)));
                }
            }
}
