// Megapixels per second of each drawing mode of the software backend, on
// 32-bit and 16-bit surfaces, against SDL2's software blit of the same kind in
// the same run. The table at the end gives our speed over SDL's.
//
// Each blit draws a 256 x 256 block into a 640 x 480 surface.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "blend_tables.h"
#include "blitters.h"
#include "kplat/surface.h"
#include "pixel_format.h"

namespace {

constexpr int BLOCK = 256;
constexpr int DEST_W = 640;
constexpr int DEST_H = 480;

enum Mode { COPY, KEYED, ALPHA16, ADD, MULTIPLY, ALPHAMAP };
const char* const MODE_NAMES[] = {"copy", "keyed copy", "alpha 16", "add", "multiply", "alpha map"};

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
    std::mt19937 rng(7);
    for (int y = 0; y < h; ++y) {
        Pixel* row = reinterpret_cast<Pixel*>(pixels + pitch * y);
        for (int x = 0; x < w; ++x) row[x] = (rng() & 3) == 0 ? 0 : static_cast<Pixel>(rng() & mask);
    }
}

void ours(benchmark::State& state, Mode mode, int depth) {
    const kplat::SurfaceFormat format = depth == 32 ? kplat::FORMAT_XRGB8888 : kplat::FORMAT_RGB565;
    const DisplayPixelFormat pf = depth == 32 ? analysePixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0, false)
                                              : analysePixelFormat(16, 0xF800, 0x07E0, 0x001F, 0, false);
    kplat::Surface* src = kplat::createSurface(BLOCK, BLOCK, format, kplat::SurfaceMemory::System);
    kplat::Surface* dst = kplat::createSurface(DEST_W, DEST_H, format, kplat::SurfaceMemory::System);
    uint8_t* p = nullptr;
    int pitch = 0;
    kplat::lockSurface(src, nullptr, &p, &pitch);
    depth == 32 ? fillRandom<uint32_t>(p, pitch, BLOCK, BLOCK, 0xFFFFFF)
                : fillRandom<uint16_t>(p, pitch, BLOCK, BLOCK, 0xFFFF);
    kplat::unlockSurface(src);
    kplat::fillRect(dst, nullptr, depth == 32 ? 0x808080 : 0x8410);
    std::vector<uint8_t> levels(BLOCK * BLOCK);
    for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<uint8_t>(i % 32);
    const BlendTables& t = tables();
    const ChannelTables& ch = channels565();
    const kplat::SurfaceRect all{0, 0, BLOCK, BLOCK};
    int x = 0;
    for (auto _ : state) {
        x = (x + 17) % (DEST_W - BLOCK);
        if (mode == COPY || mode == KEYED) {
            kplat::copyRect(dst, x, 100, src, all, mode == KEYED);
        } else {
            uint8_t *dp = nullptr, *sp = nullptr;
            int dpitch = 0, spitch = 0;
            const kplat::SurfaceRect r{x, 100, x + BLOCK, 100 + BLOCK};
            kplat::lockSurface(dst, &r, &dp, &dpitch);
            kplat::lockSurface(src, nullptr, &sp, &spitch);
            const BlendBlock block{dp, dpitch, sp, spitch, BLOCK, BLOCK};
            if (mode == ALPHAMAP) {
                depth == 32 ? blendAlphaMap32(block, t, levels.data(), BLOCK, pf)
                            : blendAlphaMap16(block, t, levels.data(), BLOCK, pf, ch);
            } else {
                const BlendMode m = mode == ALPHA16 ? BlendMode{BlendKind::Alpha, 16}
                                    : mode == ADD   ? BlendMode{BlendKind::Add, 0}
                                                    : BlendMode{BlendKind::Multiply, 0};
                depth == 32 ? blend32(block, t, m, pf, false, 0) : blend16(block, t, m, pf, ch, false, 0);
            }
            kplat::unlockSurface(src);
            kplat::unlockSurface(dst);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * BLOCK * BLOCK);
    kplat::releaseSurface(src);
    kplat::releaseSurface(dst);
}

void sdl(benchmark::State& state, Mode mode, int depth) {
    const Uint32 format = depth == 32 ? Uint32{SDL_PIXELFORMAT_RGB888} : Uint32{SDL_PIXELFORMAT_RGB565};
    // Per-pixel alpha needs a source with an alpha channel.
    const Uint32 srcFormat = mode == ALPHAMAP ? Uint32{SDL_PIXELFORMAT_ARGB8888} : format;
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, BLOCK, BLOCK, SDL_BITSPERPIXEL(srcFormat), srcFormat);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, DEST_W, DEST_H, depth, format);
    SDL_LockSurface(src);
    if (SDL_BITSPERPIXEL(srcFormat) == 32)
        fillRandom<uint32_t>(static_cast<uint8_t*>(src->pixels), src->pitch, BLOCK, BLOCK,
                             mode == ALPHAMAP ? 0xFFFFFFFF : 0xFFFFFF);
    else
        fillRandom<uint16_t>(static_cast<uint8_t*>(src->pixels), src->pitch, BLOCK, BLOCK, 0xFFFF);
    SDL_UnlockSurface(src);
    SDL_FillRect(dst, nullptr, SDL_MapRGB(dst->format, 128, 128, 128));
    switch (mode) {
        case COPY: SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE); break;
        case KEYED:
            SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
            SDL_SetColorKey(src, SDL_TRUE, 0);
            break;
        case ALPHA16:
            SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
            SDL_SetSurfaceAlphaMod(src, 16 * 255 / 31);
            break;
        case ADD: SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_ADD); break;
        case MULTIPLY: SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_MOD); break;
        case ALPHAMAP: SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND); break;
    }
    int x = 0;
    for (auto _ : state) {
        x = (x + 17) % (DEST_W - BLOCK);
        SDL_Rect to{x, 100, BLOCK, BLOCK};
        SDL_BlitSurface(src, nullptr, dst, &to);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * BLOCK * BLOCK);
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}

// Prints the usual console output, then ours / SDL per mode and depth.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find("items_per_second");
            if (it != run.counters.end()) rates_[run.benchmark_name()] = it->second.value / 1e6;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-12s %5s %12s %12s %8s\n", "mode", "depth", "ours MP/s", "SDL2 MP/s", "ratio");
        for (int depth : {32, 16})
            for (int m = COPY; m <= ALPHAMAP; ++m) {
                const double o = rates_[name("ours", m, depth)];
                const double s = rates_[name("sdl", m, depth)];
                std::printf("%-12s %5d %12.1f %12.1f %8.2f\n", MODE_NAMES[m], depth, o, s, s > 0 ? o / s : 0.0);
            }
    }
    static std::string name(const char* who, int mode, int depth) {
        return std::string(who) + "/" + std::to_string(depth) + "/" + MODE_NAMES[mode];
    }

private:
    std::map<std::string, double> rates_;
};

}  // namespace

int main(int argc, char** argv) {
    for (int depth : {32, 16})
        for (int m = COPY; m <= ALPHAMAP; ++m) {
            const Mode mode = static_cast<Mode>(m);
            benchmark::RegisterBenchmark(RatioReporter::name("ours", m, depth).c_str(),
                                         [=](benchmark::State& s) { ours(s, mode, depth); });
            benchmark::RegisterBenchmark(RatioReporter::name("sdl", m, depth).c_str(),
                                         [=](benchmark::State& s) { sdl(s, mode, depth); });
        }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
