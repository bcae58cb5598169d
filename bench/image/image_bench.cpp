// The image library's readers, its nearest-pixel stretch and its Mitchell
// resample beside the peer libraries that do the same job, one row per operation
// and peer (see bench/support/side_by_side.h): every decoder reads the same bytes
// from memory into 32-bit pixels, the way a game loads its pictures. SDL2,
// giflib and libjpeg-turbo are always there; stb_image, SDL2_image and pixman
// where they are installed (scripts/bench.sh installs them). Words on the
// command line run only the operations whose names contain one of them
// (`image_bench JPEG stretch`).
#include <SDL.h>
#include <gif_lib.h>
#include <jpeglib.h>
#if IMAGE_BENCH_PEERS
#include <SDL_image.h>
#include <pixman.h>
#include <stb/stb_image.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "buffer_codec.h"
#include "filers.h"
#include "format_stack.h"
#include "pixel_map.h"
#include "side_by_side.h"
#include "transforms.h"

namespace {

// The words given on the command line: only operations whose names contain one
// of them run (all of them without words).
std::vector<std::string> gWords;

// Plain case-sensitive substring search, and one matching word is enough. With the words JPEG and
// stretch, the JPEG reader and both kinds of stretch run, while "BMP 24-bit 2048x1536" contains
// neither and is skipped.
bool wanted(const std::string& operation) {
    if (gWords.empty()) return true;
    for (const std::string& w : gWords)
        if (operation.find(w) != std::string::npos) return true;
    return false;
}

// A file that cannot be opened gives an empty vector rather than an error; compareReaders tests
// for that before it measures anything.
std::vector<uint8_t> readAll(const std::string& name) {
    std::ifstream in(std::string(BULWARK_TESTDATA) + "/images/" + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A 2048 x 1536 24-bit BMP, the format of the game's own pictures, written by our
// own writer.
std::vector<uint8_t> bmp24() {
    TPixelMap* image = kimage::createPixelMap(2048, 1536);
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
            kimage::rowOf(image, y)[x] = kimage::packPixel(x & 255, y & 255, (x + y) & 255, 0);
    // The encoded bytes live in their own vector, so the pixel map can be destroyed before they
    // are returned.
    std::vector<uint8_t> out;
    KbBmpOptions o = {0, 4, 0, 0, 0, 0};
    kimage::bmpWrite(*image, o, out);
    kimage::destroyPixelMap(image);
    return out;
}

// The reader is a template argument, so each instantiation is an ordinary function with the
// signature compareReaders takes as a pointer. Freeing the picture is part of the measured call,
// as it is for the peers.
template <TPixelMap* (*Read)(const uint8_t*, size_t)>
void ours(const std::vector<uint8_t>& bytes) {
    TPixelMap* image = Read(bytes.data(), bytes.size());
    if (!image) std::fprintf(stderr, "our reader failed\n");
    kimage::destroyPixelMap(image);
}

#if IMAGE_BENCH_PEERS
void stb(const std::vector<uint8_t>& bytes) {
    int w = 0, h = 0, n = 0;
    // The final 4 asks for four channels whatever the file holds; n only receives the file's own
    // channel count.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &n, 4);
    if (!pixels) std::fprintf(stderr, "stb failed\n");
    stbi_image_free(pixels);
}

void sdlImage(const std::vector<uint8_t>& bytes) {
    // The last argument makes SDL2_image close the memory stream itself, also when loading fails.
    SDL_Surface* s = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
    // The loaded surface may have another pixel format, so the conversion to 32 bits belongs to
    // the measured work. A failed load leaves both pointers null, which SDL_FreeSurface accepts.
    SDL_Surface* c = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (!c) std::fprintf(stderr, "SDL2_image failed\n");
    SDL_FreeSurface(c);
    SDL_FreeSurface(s);
}
#endif

void sdlBmp(const std::vector<uint8_t>& bytes) {
    SDL_Surface* s = SDL_LoadBMP_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
    SDL_Surface* c = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (!c) std::fprintf(stderr, "SDL2 failed\n");
    SDL_FreeSurface(c);
    SDL_FreeSurface(s);
}

// Read position over a borrowed vector, which must outlive the reader. The offset at never passes
// the vector's size, so the subtraction in readFromMemory cannot wrap.
struct MemoryReader {
    const std::vector<uint8_t>* bytes;
    size_t at;
};

// giflib's input callback. It copies what is left when fewer than n bytes remain and returns that
// count: with 10 bytes left and n = 256 it delivers 10, and the next call returns 0, which giflib
// sees as the end of the data.
int readFromMemory(GifFileType* gif, GifByteType* out, int n) {
    auto* r = static_cast<MemoryReader*>(gif->UserData);
    const size_t left = r->bytes->size() - r->at;
    const size_t take = size_t(n) < left ? size_t(n) : left;
    std::memcpy(out, r->bytes->data() + r->at, take);
    r->at += take;
    return int(take);
}

// giflib's decode to palette indices, then the expansion to 32-bit pixels that
// every other reader here does itself.
void giflib(const std::vector<uint8_t>& bytes) {
    // giflib keeps the address of this local as UserData, so the decoder has to be closed before
    // the function returns.
    MemoryReader reader{&bytes, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, readFromMemory, &error);
    // The order of the tests matters: a null handle is never slurped, and SavedImages[0] is
    // touched only once at least one image exists. DGifSlurp decodes every image in the file,
    // though only the first is expanded below.
    if (!gif || DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) {
        std::fprintf(stderr, "giflib failed\n");
        if (gif) DGifCloseFile(gif, &error);
        return;
    }
    const SavedImage& first = gif->SavedImages[0];
    // An image's own colour map takes precedence over the one shared by the whole file.
    const ColorMapObject* map = first.ImageDesc.ColorMap ? first.ImageDesc.ColorMap : gif->SColorMap;
    // Raster indices are bytes, so 256 entries cover every possible value; indices beyond the
    // map's ColorCount read as 0.
    uint32_t palette[256] = {};
    for (int i = 0; i < map->ColorCount && i < 256; ++i)
        palette[i] = map->Colors[i].Red | (map->Colors[i].Green << 8) | (map->Colors[i].Blue << 16);
    const size_t count = size_t(first.ImageDesc.Width) * size_t(first.ImageDesc.Height);
    std::vector<uint32_t> pixels(count);
    for (size_t i = 0; i < count; ++i) pixels[i] = palette[first.RasterBits[i]];
    // Closing frees the raster and the colour maps, so it must follow the expansion.
    DGifCloseFile(gif, &error);
}

// libjpeg-turbo on its own with default settings, straight to 32-bit pixels.
void libjpeg(const std::vector<uint8_t>& bytes) {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    // The error manager has to be in place before the decompressor is created, since creation can
    // already report errors. The standard one ends the process on a fatal error, which is why no
    // call below is checked.
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // Must stand between reading the header, which sets the default output format, and starting
    // the decompression, which fixes it.
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    // The output size is valid only after the start. For a width of 1165 a row takes 4660 bytes.
    const size_t stride = size_t(info.output_width) * 4;
    std::vector<uint8_t> pixels(stride * info.output_height);
    // jpeg_read_scanlines advances output_scanline itself, so the row pointer is worked out afresh
    // on each pass.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
}

// Our reader is measured anew against each peer, because bench::compare alternates exactly two
// operations. The name filter comes first, so a missing file is reported only for an operation
// that was asked for.
void compareReaders(const char* what, const std::vector<uint8_t>& bytes, void (*oursFn)(const std::vector<uint8_t>&),
                    const char* nativePeer, void (*nativeFn)(const std::vector<uint8_t>&)) {
    if (!wanted(what)) return;
    if (bytes.empty()) {
        std::fprintf(stderr, "%s: test file missing\n", what);
        return;
    }
    // Turns a decoder into a call without arguments. The function pointer is captured by value
    // because the parameter fn is gone once run returns; bytes is a reference that outlives the
    // comparisons.
    auto run = [&bytes](void (*fn)(const std::vector<uint8_t>&)) { return [&bytes, fn] { fn(bytes); }; };
    bench::compare(what, run(oursFn), nativePeer, run(nativeFn));
#if IMAGE_BENCH_PEERS
    bench::compare(what, run(oursFn), "stb_image", run(stb));
    bench::compare(what, run(oursFn), "SDL2_image", run(sdlImage));
#endif
}

// Repeatable test picture with the last packPixel argument at 255; the caller destroys it. The
// product x * y stays far inside an int at 800 x 600.
TPixelMap* pattern(int w, int h) {
    TPixelMap* image = kimage::createPixelMap(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            kimage::rowOf(image, y)[x] = kimage::packPixel(x & 255, y & 255, (x * y) & 255, 255);
    return image;
}

void compareStretch(int toW, int toH) {
    const std::string what = "stretch 800x600 to " + std::to_string(toW) + "x" + std::to_string(toH);
    if (!wanted(what)) return;
    TPixelMap* image = pattern(800, 600);
    // Creating and freeing the result is inside the timed call, and the peers' calls allocate
    // their destinations too.
    auto oursFn = [&] { kimage::destroyPixelMap(kimage::stretched(*image, toW, toH)); };

    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_ARGB8888);
    // One copy for the whole picture, 1,920,000 bytes, which relies on both sides having rows of
    // 3200 bytes without padding.
    std::memcpy(from->pixels, image->pixels, size_t(800) * 600 * 4);
    bench::compare(what, oursFn, "SDL2", [&] {
        SDL_Surface* to = SDL_CreateRGBSurfaceWithFormat(0, toW, toH, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_SoftStretch(from, nullptr, to, nullptr);
        SDL_FreeSurface(to);
    });
#if IMAGE_BENCH_PEERS
    bench::compare(what, oursFn, "pixman", [&] {
        // Wraps the SDL surface's pixels without copying them, so that surface must stay alive
        // until the comparison ends.
        pixman_image_t* src =
            pixman_image_create_bits(PIXMAN_a8r8g8b8, 800, 600, static_cast<uint32_t*>(from->pixels), from->pitch);
        std::vector<uint32_t> out(size_t(toW) * toH);
        pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, toW, toH, out.data(), toW * 4);
        pixman_transform_t t;
        // pixman's transform leads from destination to source, hence source size over target size:
        // 800 / 1024 = 0.78125 for enlarging to 1024, and 2.0 for shrinking to 400.
        pixman_transform_init_scale(&t, pixman_double_to_fixed(800.0 / toW), pixman_double_to_fixed(600.0 / toH));
        pixman_image_set_transform(src, &t);
        pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, toW, toH);
        pixman_image_unref(dst);
        pixman_image_unref(src);
    });
#endif
    SDL_FreeSurface(from);
    kimage::destroyPixelMap(image);
}

// The way the game loads a picture at another size: stretched into rows of
// blue-green-red bytes padded to 4, the layout of its surfaces' staging.
void compareStretchToRows(int toW, int toH) {
    const std::string what = "stretch 800x600 to " + std::to_string(toW) + "x" + std::to_string(toH) + " BGR24";
    if (!wanted(what)) return;
    TPixelMap* image = pattern(800, 600);
    const kimage::TPixelDescriptor* format = kimage::formatStack().resolve(KB_FORMAT_BGR24);
    const kimage::BufferLayout layout{4, false, true};
    const size_t pitch = format->rowBytes(toW, 4);
    // One buffer for ours and the peers, overwritten on every call, so its allocation is not
    // timed.
    std::vector<uint8_t> rows(pitch * size_t(toH));
    auto oursFn = [&] {
        kimage::BufferWriter writer;
        writer.init(*format, toW, toH, rows.data(), layout, -1);
        // Each stretched row is handed straight to the writer, which stores it in the target
        // format.
        kimage::stretchedRows(*image, toW, toH, [&](int32_t y, const uint32_t* pixels) { writer.put(y, pixels); });
    };
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_ARGB8888);
    std::memcpy(from->pixels, image->pixels, size_t(800) * 600 * 4);
    bench::compare(what, oursFn, "SDL2", [&] {
        SDL_Surface* to = SDL_CreateRGBSurfaceWithFormat(0, toW, toH, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_SoftStretch(from, nullptr, to, nullptr);
        // SDL_SoftStretch keeps the pixel format, so SDL needs this second pass and a 32-bit
        // surface in between.
        SDL_ConvertPixels(toW, toH, SDL_PIXELFORMAT_ARGB8888, to->pixels, to->pitch, SDL_PIXELFORMAT_RGB24, rows.data(),
                          int(pitch));
        SDL_FreeSurface(to);
    });
#if IMAGE_BENCH_PEERS
    bench::compare(what, oursFn, "pixman", [&] {
        pixman_image_t* src =
            pixman_image_create_bits(PIXMAN_a8r8g8b8, 800, 600, static_cast<uint32_t*>(from->pixels), from->pitch);
        // pixman scales and converts in one composite. It takes the bits as 32-bit words and needs
        // a stride that is a multiple of 4, which the padded pitch provides.
        pixman_image_t* dst =
            pixman_image_create_bits(PIXMAN_r8g8b8, toW, toH, reinterpret_cast<uint32_t*>(rows.data()), int(pitch));
        pixman_transform_t t;
        pixman_transform_init_scale(&t, pixman_double_to_fixed(800.0 / toW), pixman_double_to_fixed(600.0 / toH));
        pixman_image_set_transform(src, &t);
        pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, toW, toH);
        pixman_image_unref(dst);
        pixman_image_unref(src);
    });
#endif
    SDL_FreeSurface(from);
    kimage::destroyPixelMap(image);
}

#if IMAGE_BENCH_PEERS
// The Mitchell resample beside pixman's separable convolution with its cubic
// kernel (the Mitchell-Netravali filter with B = C = 1/3).
void compareResample(int toW, int toH) {
    const std::string what = "Mitchell 800x600 to " + std::to_string(toW) + "x" + std::to_string(toH);
    if (!wanted(what)) return;
    TPixelMap* image = pattern(800, 600);
    std::vector<uint32_t> source(reinterpret_cast<const uint32_t*>(image->pixels),
                                 reinterpret_cast<const uint32_t*>(image->pixels) + size_t(800) * 600);
    // Five rounds of 100 ms each replace the default seven of 40 ms.
    bench::compare(
        what, [&] { kimage::destroyPixelMap(kimage::resampled(*image, toW, toH)); }, "pixman",
        [&] {
            pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, 800, 600, source.data(), 800 * 4);
            std::vector<uint32_t> out(size_t(toW) * toH);
            pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, toW, toH, out.data(), toW * 4);
            const pixman_fixed_t sx = pixman_double_to_fixed(800.0 / toW), sy = pixman_double_to_fixed(600.0 / toH);
            pixman_transform_t t;
            pixman_transform_init_scale(&t, sx, sy);
            pixman_image_set_transform(src, &t);
            int n = 0;
            // The cubic kernel reconstructs and the impulse kernel samples; 4 subsample bits give
            // 16 phases per axis. The call allocates the table and stores its length in n.
            // Building it on every call makes it part of pixman's time.
            pixman_fixed_t* params =
                pixman_filter_create_separable_convolution(&n, sx, sy, PIXMAN_KERNEL_CUBIC, PIXMAN_KERNEL_CUBIC,
                                                           PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_IMPULSE, 4, 4);
            pixman_image_set_filter(src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n);
            // pixman copied the parameters when the filter was set, so they can be freed before
            // compositing.
            std::free(params);
            pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, toW, toH);
            pixman_image_unref(dst);
            pixman_image_unref(src);
        },
        5, 100);
    kimage::destroyPixelMap(image);
}
#endif

}  // namespace

int main(int argc, char** argv) {
    SDL_SetMainReady();
    // Skips the program name. It has to come before the first comparison, because wanted reads
    // these words.
    gWords.assign(argv + 1, argv + argc);
#if IMAGE_BENCH_PEERS
    // Loads JPEG support ahead of the measurements instead of during the first timed decode.
    IMG_Init(IMG_INIT_JPG);
#endif
    // The BMP is built even when the filter then skips this row, since arguments are evaluated
    // first. The temporary vector lasts until the call returns, long enough for the closures that
    // refer to it.
    compareReaders("BMP 24-bit 2048x1536", bmp24(), ours<kimage::bmpRead>, "SDL2", sdlBmp);
    compareReaders("GIF 1165x859", readAll("gif/wuffs/harvesters.gif"), ours<kimage::gifRead>, "giflib", giflib);
    compareReaders("JPEG 1165x859", readAll("jpeg/wuffs/harvesters.jpeg"), ours<kimage::jpegRead>, "libjpeg-turbo",
                   libjpeg);
    compareStretch(1024, 768);
    compareStretch(400, 300);
    compareStretchToRows(1024, 768);
    compareStretchToRows(400, 300);
#if IMAGE_BENCH_PEERS
    compareResample(1024, 768);
    compareResample(400, 300);
    IMG_Quit();
#endif
    return 0;
}
