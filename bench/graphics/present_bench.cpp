// Presenting an 800 x 600 frame of the software backend to a window: CPU
// microseconds per frame (best of several rounds) with the identity gamma
// ramp, with a darkening ramp, and scaled into a larger window, then the
// process's peak memory. Run it on the X display and on SDL's dummy driver to
// compare what the window costs beyond the conversion itself:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/graphics/k2dlib_present_bench
//   SDL_VIDEODRIVER=dummy build/bench/graphics/k2dlib_present_bench
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "kplat/display.h"
#include "kplat/surface.h"
#include "kplat/surface_draw.h"
#include "kplat/window.h"
#include "side_by_side.h"

namespace {

constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;

std::string peakMemory() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return line.substr(6);
    return "?";
}

void fillPattern(kplat::Surface* s) {
    uint8_t* pixels = nullptr;
    int pitch = 0;
    if (kplat::lockSurface(s, nullptr, &pixels, &pitch) != kplat::SURFACE_OK) return;
    for (int y = 0; y < HEIGHT; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(pixels + y * pitch);
        for (int x = 0; x < WIDTH; ++x) row[x] = uint32_t(x * 0x010203 + y * 0x030201) & 0x00FFFFFFu;
    }
    kplat::unlockSurface(s);
}

double perFrameUs(kplat::Display* display, kplat::Surface* frame) {
    bench::Timer timer([&] { kplat::presentToWindow(display, frame); });
    timer.round(bench::ROUND_MS / 4);
    for (int r = 0; r < bench::ROUNDS; ++r) timer.round(bench::ROUND_MS);
    return timer.bestUs();
}

}  // namespace

int main() {
    kplat::Window* window = kplat::createWindow(0, 0, WIDTH, HEIGHT, true, "present bench");
    if (window == nullptr) {
        std::fprintf(stderr, "no window\n");
        return 1;
    }
    kplat::showWindow(window);
    kplat::Display* display = kplat::createDisplay(false);
    kplat::Surface* frame = kplat::createSurface(WIDTH, HEIGHT, kplat::FORMAT_XRGB8888, kplat::SurfaceMemory::System);
    if (kplat::setNormalMode(display, window) != kplat::SURFACE_OK || frame == nullptr) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    fillPattern(frame);
    const char* driver = SDL_GetCurrentVideoDriver();
    auto report = [&](const char* what, double us) {
        std::printf("PRESENT\t%s\t%s\t%.1f us per frame\n", driver != nullptr ? driver : "?", what, us);
        std::fflush(stdout);
    };
    report("800x600 identity ramp", perFrameUs(display, frame));
    uint16_t ramp[256];
    for (int i = 0; i < 256; ++i) ramp[i] = static_cast<uint16_t>(i * 200);
    kplat::setGammaRamp(display, ramp, ramp, ramp);
    report("800x600 darkening ramp", perFrameUs(display, frame));
    for (int i = 0; i < 256; ++i) ramp[i] = static_cast<uint16_t>(i * 257);
    kplat::setGammaRamp(display, ramp, ramp, ramp);
    kplat::resizeWindow(window, 1200, 1000);
    SDL_PumpEvents();
    report("800x600 fit into 1200x1000", perFrameUs(display, frame));
    std::printf("PRESENT\t%s\tpeak memory%s\n", driver != nullptr ? driver : "?", peakMemory().c_str());
    kplat::releaseSurface(frame);
    kplat::releaseDisplay(display);
    kplat::destroyWindow(window);
    return 0;
}
