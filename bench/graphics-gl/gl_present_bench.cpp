// Presenting an OpenGL frame of 800 x 600 (a cleared buffer and one textured
// quad over it, as a frame of tiles would end) through kplat's swapGlBuffers,
// beside the same frame swapped by SDL alone, in the same process: with the
// identity gamma ramp, with a darkening ramp, and shown scaled in a larger
// window. Reports the process's CPU time per frame (Mesa's llvmpipe renders in
// threads of its own, so the whole process counts) and wall time, then the
// peak memory. Run it on the X display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/graphics-gl/k2d_gl_present_bench
#include <GL/gl.h>
#include <SDL.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "kplat/gl_context.h"
#include "kplat/window.h"

namespace {

constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;
constexpr int ROUNDS = 5;
constexpr double ROUND_MS = 150;

double seconds(clockid_t clock) {
    timespec ts;
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
}

std::string peakMemory() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return line.substr(6);
    return "?";
}

struct PerFrame {
    double cpuUs = -1, wallUs = -1;
};

// Best round of frames, each round ROUND_MS of wall time.
void round(const std::function<void()>& frame, PerFrame* best) {
    int frames = 0;
    const double cpu0 = seconds(CLOCK_PROCESS_CPUTIME_ID), wall0 = seconds(CLOCK_MONOTONIC);
    double wall = 0;
    do {
        frame();
        ++frames;
        wall = seconds(CLOCK_MONOTONIC) - wall0;
    } while (wall * 1000 < ROUND_MS);
    const double cpu = (seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0) * 1e6 / frames;
    if (best->cpuUs < 0 || cpu < best->cpuUs) best->cpuUs = cpu;
    if (best->wallUs < 0 || wall * 1e6 / frames < best->wallUs) best->wallUs = wall * 1e6 / frames;
}

GLuint makeTexture() {
    std::vector<uint32_t> texels(1024 * 1024);
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x) texels[y * 1024 + x] = uint32_t(x * 0x010203 + y * 0x030201) | 0xFF000000u;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1024, 1024, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texture;
}

void drawFrame(kplat::GlContext* context) {
    const kplat::GlViewport vp = kplat::glFrameViewport(context);
    glViewport(vp.x, vp.y, vp.width, vp.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, WIDTH, HEIGHT, 0.0, -1.0, 1.0);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(WIDTH / 1024.0f, 0);
    glVertex2f(WIDTH, 0);
    glTexCoord2f(WIDTH / 1024.0f, HEIGHT / 1024.0f);
    glVertex2f(WIDTH, HEIGHT);
    glTexCoord2f(0, HEIGHT / 1024.0f);
    glVertex2f(0, HEIGHT);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

void compare(const char* what, kplat::Window* window, kplat::GlContext* context) {
    SDL_Window* sdl = SDL_GL_GetCurrentWindow();
    PerFrame ours, plain;
    auto oursFrame = [&] {
        drawFrame(context);
        kplat::swapGlBuffers(context);
    };
    auto plainFrame = [&] {
        drawFrame(context);
        SDL_GL_SwapWindow(sdl);
    };
    round(oursFrame, &ours);
    round(plainFrame, &plain);
    for (int r = 0; r < ROUNDS; ++r) {
        round(oursFrame, &ours);
        round(plainFrame, &plain);
    }
    (void)window;
    std::printf("GL_PRESENT\t%s\tswapGlBuffers %.0f us CPU %.0f us wall\tSDL swap alone %.0f us CPU %.0f us wall\n",
                what, ours.cpuUs, ours.wallUs, plain.cpuUs, plain.wallUs);
    std::fflush(stdout);
}

}  // namespace

int main() {
    if (!kplat::chooseGlFormat(kplat::GlFormatRequest{32, 8, 32})) return 1;
    kplat::Window* window = kplat::createWindow(0, 0, WIDTH, HEIGHT, true, "GL present bench", kplat::WINDOW_OPENGL);
    if (window == nullptr) return 1;
    kplat::showWindow(window);
    kplat::GlFormatInfo info{};
    kplat::GlContext* context = kplat::createGlContext(window, &info);
    if (context == nullptr) return 1;
    std::printf("GL_PRESENT\trenderer %s\n", info.renderer);
    kplat::setLogicalSize(window, WIDTH, HEIGHT);
    const GLuint texture = makeTexture();
    compare("800x600 identity ramp", window, context);
    uint16_t ramp[256];
    for (int i = 0; i < 256; ++i) ramp[i] = static_cast<uint16_t>(i * 200);
    kplat::setGlGammaRamp(context, ramp, ramp, ramp);
    compare("800x600 darkening ramp", window, context);
    for (int i = 0; i < 256; ++i) ramp[i] = static_cast<uint16_t>(i * 257);
    kplat::setGlGammaRamp(context, ramp, ramp, ramp);
    kplat::resizeWindow(window, 1200, 1000);
    SDL_PumpEvents();
    compare("800x600 fit into 1200x1000", window, context);
    std::printf("GL_PRESENT\tpeak memory%s\n", peakMemory().c_str());
    glDeleteTextures(1, &texture);
    kplat::destroyGlContext(context);
    kplat::destroyWindow(window);
    return 0;
}
