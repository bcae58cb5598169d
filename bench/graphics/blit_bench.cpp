// The software backend's blits beside SDL2's software blits and, where pixman is
// installed (scripts/bench.sh installs it), pixman's composites doing the same job, one row per mode, size and peer
// (see bench/support/side_by_side.h). Each operation draws one square block into a 640 x 480 surface at a moving place:
// 256 pixels wide, and the 64 and 42 of the game's sprites and tiles.
//
// Equivalents: a colour-keyed copy is pixman's OVER of a source whose key pixels
// have alpha 0; a constant alpha is OVER through a solid mask; a per-pixel alpha
// map is OVER of a premultiplied source; multiply is its MULTIPLY blend.
#include <SDL.h>
#if K2D_BENCH_PIXMAN
#include <pixman.h>
#endif

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "blend_tables.h"
#include "blitters.h"
#include "kplat/surface.h"
#include "pixel_format.h"
#include "side_by_side.h"

namespace {

constexpr int DEST_W = 640;
constexpr int DEST_H = 480;

// MODE_NAMES is indexed by these values and main loops from COPY to ALPHAMAP, so a new mode needs
// a name at the same position and must lie within that range.
enum Mode { COPY, KEYED, ALPHA16, ADD, MULTIPLY, ALPHAMAP };
const char* const MODE_NAMES[] = {"copy", "keyed copy", "alpha 16", "add", "multiply", "alpha map"};

// Built on the first call and kept until the program ends, so all later draws share one set of
// tables.
const BlendTables& tables() {
    static std::unique_ptr<BlendTables> t = buildBlendTables();
    return *t;
}

const ChannelTables& channels565() {
    static std::unique_ptr<ChannelTables> t = [] {
        auto c = std::make_unique<ChannelTables>();
        buildChannelTables(analysePixelFormat(16, 0xF800, 0x07E0, 0x001F, 0, false), c.get());
        return c;
    }();
    return *t;
}

// Random pixels with about a quarter of them the key colour 0.
template <typename Pixel>
void fillRandom(uint8_t* pixels, int pitch, int w, int h, uint32_t mask) {
    // The fixed seed gives the same pixels to any two callers with the same pixel type, size and
    // mask, so peers draw equal sources. The pitch is in bytes, hence the row address is worked
    // out before the cast. A mask of 0xFFFFFF leaves the top byte of a 32-bit pixel zero.
    std::mt19937 rng(7);
    for (int y = 0; y < h; ++y) {
        Pixel* row = reinterpret_cast<Pixel*>(pixels + pitch * y);
        for (int x = 0; x < w; ++x) row[x] = (rng() & 3) == 0 ? 0 : static_cast<Pixel>(rng() & mask);
    }
}

// Ours: the backend's surfaces and blitters, as klDrawBitmap uses them.
struct Ours {
    Ours(Mode mode, int depth, int size) : mode(mode), depth(depth), size(size) {
        const kplat::SurfaceFormat format = depth == 32 ? kplat::FORMAT_XRGB8888 : kplat::FORMAT_RGB565;
        pf = depth == 32 ? analysePixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0, false)
                         : analysePixelFormat(16, 0xF800, 0x07E0, 0x001F, 0, false);
        src = kplat::createSurface(size, size, format, kplat::SurfaceMemory::System);
        dst = kplat::createSurface(DEST_W, DEST_H, format, kplat::SurfaceMemory::System);
        uint8_t* p = nullptr;
        int pitch = 0;
        kplat::lockSurface(src, nullptr, &p, &pitch);
        depth == 32 ? fillRandom<uint32_t>(p, pitch, size, size, 0xFFFFFF)
                    : fillRandom<uint16_t>(p, pitch, size, size, 0xFFFF);
        kplat::unlockSurface(src);
        // Both values are mid grey: 0x8410 is 16, 32 and 16 in the 5, 6 and 5 bits of RGB565.
        kplat::fillRect(dst, nullptr, depth == 32 ? 0x808080 : 0x8410);
        levels.resize(size_t(size) * size);
        // Levels run from 0 to 31 and repeat along the whole array, not per row: with size 42 the
        // second row starts at level 10.
        for (size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<uint8_t>(i % 32);
    }
    ~Ours() {
        kplat::releaseSurface(src);
        kplat::releaseSurface(dst);
    }
    void operator()() {
        // Moves 17 pixels per draw and wraps while the block still fits: size 256 gives x from 0
        // to 383, so the right edge is at most 639. As 17 shares no factor with 384, 576 or 598,
        // every position comes up, and with it every alignment of the target. The peers step the
        // same way.
        x = (x + 17) % (DEST_W - size);
        const kplat::SurfaceRect all{0, 0, size, size};
        if (mode == COPY || mode == KEYED) {
            // Plain and keyed copies go through copyRect, without the locking that the blends
            // below need to reach the pixels.
            kplat::copyRect(dst, x, 100, src, all, mode == KEYED);
            return;
        }
        uint8_t *dp = nullptr, *sp = nullptr;
        int dpitch = 0, spitch = 0;
        // This rectangle is given by its corners, so the right and bottom are x + size and 100 +
        // size, not a width and height.
        const kplat::SurfaceRect r{x, 100, x + size, 100 + size};
        kplat::lockSurface(dst, &r, &dp, &dpitch);
        kplat::lockSurface(src, nullptr, &sp, &spitch);
        const BlendBlock block{dp, dpitch, sp, spitch, size, size};
        if (mode == ALPHAMAP) {
            depth == 32 ? blendAlphaMap32(block, tables(), levels.data(), size, pf)
                        : blendAlphaMap16(block, tables(), levels.data(), size, pf, channels565());
        } else {
            // Only ALPHA16, ADD and MULTIPLY get here, which is why the last branch can stand for
            // multiply without a test.
            const BlendMode m = mode == ALPHA16 ? BlendMode{BlendKind::Alpha, 16}
                                : mode == ADD   ? BlendMode{BlendKind::Add, 0}
                                                : BlendMode{BlendKind::Multiply, 0};
            depth == 32 ? blend32(block, tables(), m, pf, false, 0)
                        : blend16(block, tables(), m, pf, channels565(), false, 0);
        }
        kplat::unlockSurface(src);
        kplat::unlockSurface(dst);
    }
    Mode mode;
    int depth, size, x = 0;
    DisplayPixelFormat pf;
    kplat::Surface* src = nullptr;
    kplat::Surface* dst = nullptr;
    std::vector<uint8_t> levels;
};

// The same job through SDL. All that differs between modes is stored on the source surface by the
// constructor, so the timed call is a single blit with no branch on the mode.
struct Sdl {
    Sdl(Mode mode, int depth, int size) : size(size) {
        const Uint32 format = depth == 32 ? Uint32{SDL_PIXELFORMAT_RGB888} : Uint32{SDL_PIXELFORMAT_RGB565};
        // Per-pixel alpha needs a channel of its own, so the alpha map source is 32-bit even when
        // the target is 16-bit, and SDL converts as it blends.
        const Uint32 srcFormat = mode == ALPHAMAP ? Uint32{SDL_PIXELFORMAT_ARGB8888} : format;
        src = SDL_CreateRGBSurfaceWithFormat(0, size, size, SDL_BITSPERPIXEL(srcFormat), srcFormat);
        dst = SDL_CreateRGBSurfaceWithFormat(0, DEST_W, DEST_H, depth, format);
        if (SDL_BITSPERPIXEL(srcFormat) == 32)
            fillRandom<uint32_t>(static_cast<uint8_t*>(src->pixels), src->pitch, size, size,
                                 mode == ALPHAMAP ? 0xFFFFFFFF : 0xFFFFFF);
        else
            fillRandom<uint16_t>(static_cast<uint8_t*>(src->pixels), src->pitch, size, size, 0xFFFF);
        SDL_FillRect(dst, nullptr, SDL_MapRGB(dst->format, 128, 128, 128));
        switch (mode) {
            case COPY: SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE); break;
            case KEYED:
                SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
                // The key is 0, the value fillRandom gives about a quarter of the pixels.
                SDL_SetColorKey(src, SDL_TRUE, 0);
                break;
            case ALPHA16:
                SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
                // Turns level 16 of 31 into SDL's range of 0 to 255: 4080 / 31 gives 131.
                SDL_SetSurfaceAlphaMod(src, 16 * 255 / 31);
                break;
            case ADD: SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_ADD); break;
            case MULTIPLY: SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_MOD); break;
            case ALPHAMAP: SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND); break;
        }
    }
    ~Sdl() {
        SDL_FreeSurface(src);
        SDL_FreeSurface(dst);
    }
    void operator()() {
        x = (x + 17) % (DEST_W - size);
        // Rebuilt for each call because SDL_BlitSurface writes the clipped rectangle back into it.
        SDL_Rect to{x, 100, size, size};
        SDL_BlitSurface(src, nullptr, dst, &to);
    }
    int size, x = 0;
    SDL_Surface* src = nullptr;
    SDL_Surface* dst = nullptr;
};

#if K2D_BENCH_PIXMAN
// The same job through pixman, where a mode comes down to an operator, a source format and, for
// the constant alpha, a mask. The pixel vectors belong to this struct and the images only point
// into them, so the vectors must not be resized once the images exist.
struct Pixman {
    Pixman(Mode mode, int depth, int size) : size(size) {
        const bool alpha = mode == KEYED || mode == ALPHAMAP;
        // The keyed and alpha map modes need an alpha channel, so their source is 32-bit at either
        // depth; the other modes use the target's format.
        const pixman_format_code_t srcFormat = alpha ? PIXMAN_a8r8g8b8 : depth == 32 ? PIXMAN_x8r8g8b8 : PIXMAN_r5g6b5;
        const pixman_format_code_t dstFormat = depth == 32 ? PIXMAN_x8r8g8b8 : PIXMAN_r5g6b5;
        const int srcBytes = PIXMAN_FORMAT_BPP(srcFormat) / 8, dstBytes = PIXMAN_FORMAT_BPP(dstFormat) / 8;
        // Counted in 32-bit words, with one spare to cover rounding down: 42 x 42 pixels of 2
        // bytes take 882 words. Word storage also suits pixman, which wants row strides in
        // multiples of 4 bytes; at 16 bits that requires an even size.
        srcPixels.resize(size_t(size) * size * srcBytes / 4 + 1);
        // At 16 bits one word fills two pixels, so the grey 0x8410 appears twice in it.
        dstPixels.resize(size_t(DEST_W) * DEST_H * dstBytes / 4 + 1, depth == 32 ? 0x808080u : 0x84108410u);
        auto* bytes = reinterpret_cast<uint8_t*>(srcPixels.data());
        srcBytes == 4 ? fillRandom<uint32_t>(bytes, size * 4, size, size, 0xFFFFFF)
                      : fillRandom<uint16_t>(bytes, size * 2, size, size, 0xFFFF);
        if (alpha) {
            // Key pixels transparent, the rest opaque (keyed), or random levels
            // premultiplied (alpha map).
            std::mt19937 rng(3);
            for (uint32_t& p : srcPixels) {
                if (mode == KEYED) {
                    p = p == 0 ? 0 : p | 0xFF000000u;
                } else {
                    const uint32_t a = rng() & 0xFF;
                    // OVER expects colours already multiplied by alpha: red 200 at alpha 128 is
                    // stored as 200 * 128 / 255 = 100. Rounding down keeps each colour no larger
                    // than its alpha.
                    const uint32_t r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255,
                                   b = (p & 0xFF) * a / 255;
                    p = (a << 24) | (r << 16) | (g << 8) | b;
                }
            }
        }
        src = pixman_image_create_bits(srcFormat, size, size, srcPixels.data(), size * srcBytes);
        dst = pixman_image_create_bits(dstFormat, DEST_W, DEST_H, dstPixels.data(), DEST_W * dstBytes);
        switch (mode) {
            case COPY: op = PIXMAN_OP_SRC; break;
            case KEYED:
            case ALPHAMAP: op = PIXMAN_OP_OVER; break;
            case ALPHA16: {
                op = PIXMAN_OP_OVER;
                // Level 16 of 31 on pixman's 16-bit scale is 33824. Only the mask's alpha counts
                // here, so its colour can stay zero.
                const pixman_color_t level{0, 0, 0, uint16_t(16 * 65535 / 31)};
                mask = pixman_image_create_solid_fill(&level);
                break;
            }
            case ADD: op = PIXMAN_OP_ADD; break;
            case MULTIPLY: op = PIXMAN_OP_MULTIPLY; break;
        }
    }
    ~Pixman() {
        // Only ALPHA16 creates a mask; in the other modes it stays null, which the composite call
        // takes as no mask.
        if (mask) pixman_image_unref(mask);
        pixman_image_unref(src);
        pixman_image_unref(dst);
    }
    void operator()() {
        x = (x + 17) % (DEST_W - size);
        pixman_image_composite32(op, src, mask, dst, 0, 0, 0, 0, x, 100, size, size);
    }
    int size, x = 0;
    pixman_op_t op = PIXMAN_OP_SRC;
    std::vector<uint32_t> srcPixels, dstPixels;
    pixman_image_t* src = nullptr;
    pixman_image_t* dst = nullptr;
    pixman_image_t* mask = nullptr;
};

#endif

}  // namespace

// With an argument, only the operations whose names contain it run (for a
// profiler: k2dlib_blit_bench "copy 16-bit 42").
int main(int argc, char** argv) {
    const std::string only = argc > 1 ? argv[1] : "";
    for (int depth : {32, 16})
        for (int size : {256, 64, 42})
            for (int m = COPY; m <= ALPHAMAP; ++m) {
                const Mode mode = static_cast<Mode>(m);
                const std::string what =
                    std::string(MODE_NAMES[m]) + " " + std::to_string(depth) + "-bit " + std::to_string(size);
                // Tested before any surfaces are made, so skipped rows cost nothing. The match is
                // on any part of the name: "copy 16-bit 42" also selects "keyed copy 16-bit 42".
                if (what.find(only) == std::string::npos) continue;
                Ours ours(mode, depth, size);
                Sdl sdl(mode, depth, size);
                // std::ref passes the objects themselves. A copy would hold the same raw surface
                // pointers, and its destructor would free them while the original still draws with
                // them.
                bench::compare(what, std::ref(ours), "SDL2", std::ref(sdl), 5, 20);
#if K2D_BENCH_PIXMAN
                Pixman pixman(mode, depth, size);
                // Uses the same ours object as the SDL2 row, so its surfaces carry on from the
                // draws already made.
                bench::compare(what, std::ref(ours), "pixman", std::ref(pixman), 5, 20);
#endif
            }
    return 0;
}
