// Decode speed of the image readers against the libraries they are measured
// by: GIF against giflib (both to RGBA pixels), JPEG against a plain
// libjpeg-turbo decode to RGB rows (our overhead on top of the same decoder),
// a large BMP, and the Mitchell resample of an 800 x 600 picture.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>

#include "filers.h"
#include "pixel_map.h"
#include "transforms.h"

namespace {

std::vector<uint8_t> readAll(const char* name) {
    std::ifstream in(std::string(BULWARK_TESTDATA) + "/images/" + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const std::vector<uint8_t>& gifFile() {
    static std::vector<uint8_t> bytes = readAll("gif/wuffs/harvesters.gif");
    return bytes;
}
const std::vector<uint8_t>& jpegFile() {
    static std::vector<uint8_t> bytes = readAll("jpeg/wuffs/harvesters.jpeg");
    return bytes;
}

// A 2048 x 1536 24-bit BMP of a gradient, written by our own writer.
const std::vector<uint8_t>& bmpFile() {
    static std::vector<uint8_t> bytes = [] {
        TPixelMap* image = kimage::createPixelMap(2048, 1536);
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
                kimage::rowOf(image, y)[x] = kimage::packPixel(x & 255, y & 255, (x + y) & 255, 0);
        std::vector<uint8_t> out;
        KbBmpOptions o = {0, 4, 0, 0, 0, 0};
        kimage::bmpWrite(*image, o, out);
        kimage::destroyPixelMap(image);
        return out;
    }();
    return bytes;
}

void BM_BmpDecode2048x1536(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = bmpFile();
    for (auto _ : state) {
        TPixelMap* image = kimage::bmpRead(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(image->pixels);
        kimage::destroyPixelMap(image);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_BmpDecode2048x1536)->Unit(benchmark::kMillisecond);

void BM_GifDecodeOurs(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = gifFile();
    for (auto _ : state) {
        TPixelMap* image = kimage::gifRead(bytes.data(), bytes.size());
        if (image == nullptr) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image);
        kimage::destroyPixelMap(image);
    }
}
BENCHMARK(BM_GifDecodeOurs)->Unit(benchmark::kMillisecond);

struct MemoryReader {
    const std::vector<uint8_t>* bytes;
    size_t at;
};

int readFromMemory(GifFileType* gif, GifByteType* out, int n) {
    MemoryReader* r = static_cast<MemoryReader*>(gif->UserData);
    size_t left = r->bytes->size() - r->at;
    size_t take = size_t(n) < left ? size_t(n) : left;
    std::memcpy(out, r->bytes->data() + r->at, take);
    r->at += take;
    return int(take);
}

// giflib's whole-file decode to palette indices, then the same expansion to
// 32-bit pixels that our reader does.
void BM_GifDecodeGiflib(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = gifFile();
    std::vector<uint32_t> pixels;
    for (auto _ : state) {
        MemoryReader reader{&bytes, 0};
        int error = 0;
        GifFileType* gif = DGifOpen(&reader, readFromMemory, &error);
        if (gif == nullptr || DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) {
            state.SkipWithError("giflib failed");
            break;
        }
        const SavedImage& first = gif->SavedImages[0];
        const ColorMapObject* map = first.ImageDesc.ColorMap ? first.ImageDesc.ColorMap : gif->SColorMap;
        uint32_t palette[256] = {};
        for (int i = 0; i < map->ColorCount && i < 256; ++i)
            palette[i] = map->Colors[i].Red | (map->Colors[i].Green << 8) | (map->Colors[i].Blue << 16);
        size_t count = size_t(first.ImageDesc.Width) * size_t(first.ImageDesc.Height);
        pixels.resize(count);
        for (size_t i = 0; i < count; ++i) pixels[i] = palette[first.RasterBits[i]];
        benchmark::DoNotOptimize(pixels.data());
        DGifCloseFile(gif, &error);
    }
}
BENCHMARK(BM_GifDecodeGiflib)->Unit(benchmark::kMillisecond);

void BM_JpegDecodeOurs(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = jpegFile();
    for (auto _ : state) {
        TPixelMap* image = kimage::jpegRead(bytes.data(), bytes.size());
        if (image == nullptr) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image);
        kimage::destroyPixelMap(image);
    }
}
BENCHMARK(BM_JpegDecodeOurs)->Unit(benchmark::kMillisecond);

// libjpeg-turbo on its own: default settings, RGB rows into one buffer,
// reused (argument 0) or new for every picture as a decoder's caller gets it
// (argument 1).
void BM_JpegDecodeLibjpeg(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = jpegFile();
    std::vector<uint8_t> rgb;
    const bool fresh = state.range(0) != 0;
    for (auto _ : state) {
        if (fresh) std::vector<uint8_t>().swap(rgb);
        jpeg_decompress_struct info;
        jpeg_error_mgr errors;
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&info, TRUE);
        jpeg_start_decompress(&info);
        size_t stride = size_t(info.output_width) * size_t(info.output_components);
        rgb.resize(stride * info.output_height);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = rgb.data() + stride * info.output_scanline;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(rgb.data());
    }
}
BENCHMARK(BM_JpegDecodeLibjpeg)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MitchellResample800x600(benchmark::State& state) {
    TPixelMap* image = kimage::createPixelMap(800, 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            kimage::rowOf(image, y)[x] = kimage::packPixel(x & 255, y & 255, (x * y) & 255, 255);
    const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
    for (auto _ : state) {
        TPixelMap* out = kimage::resampled(*image, w, h);
        benchmark::DoNotOptimize(out->pixels);
        kimage::destroyPixelMap(out);
    }
    kimage::destroyPixelMap(image);
}
BENCHMARK(BM_MitchellResample800x600)->Args({1024, 768})->Args({400, 300})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
