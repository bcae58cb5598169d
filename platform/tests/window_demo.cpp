// kplat_window_demo: the smallest program shaped like the game's frame loop.
// It opens a window, runs the message loop until a quit message and prints
// what happened. Run headless with an input script on the virtual clock:
//   SDL_VIDEODRIVER=dummy KPLAT_VIRTUAL_CLOCK=16 KPLAT_INPUT_SCRIPT=window_demo.script kplat_window_demo
#include <cstdio>

#include "kplat/clock.h"
#include "kplat/keys.h"
#include "kplat/messages.h"
#include "kplat/window.h"

namespace {

struct DemoState {
    bool active = false;
    int keys = 0;
    int clicks = 0;
};

intptr_t demoProc(kplat::Window*, uint32_t message, uintptr_t wParam, intptr_t lParam, void* user) {
    auto* state = static_cast<DemoState*>(user);
    switch (message) {
        case kplat::MSG_ACTIVATEAPP: state->active = wParam != 0; break;
        case kplat::MSG_CLOSE: kplat::postQuitMessage(0); break;
        case kplat::MSG_KEYDOWN:
            ++state->keys;
            if (wParam == kplat::VK_ESCAPE) kplat::postQuitMessage(0);
            break;
        case kplat::MSG_LBUTTONDOWN:
            ++state->clicks;
            std::printf("click at %d,%d\n", kplat::pointX(lParam), kplat::pointY(lParam));
            break;
        default: break;
    }
    return 0;
}

}  // namespace

int main() {
    kplat::Window* window = kplat::createWindow(10, 10, 800, 600, false, "kplat demo");
    if (!window) return 1;
    DemoState state;
    kplat::setWindowProc(window, demoProc, &state);
    kplat::showWindow(window);
    const uint32_t start = kplat::tickCount();
    unsigned frames = 0;
    int code = 1;
    for (;;) {
        kplat::Message m;
        if (kplat::peekMessage(&m)) {
            kplat::takeMessage(&m);
            if (m.message == kplat::MSG_QUIT) {
                code = static_cast<int>(m.wParam);
                break;
            }
            kplat::dispatchMessage(m);
        } else if (state.active) {
            ++frames;                    // the game's frame would run here
            if (frames > 100000) break;  // a script without an end
        } else {
            kplat::waitMessage();
        }
    }
    std::printf("quit %d after %u frames, %u ms, %d keys, %d clicks\n", code, frames, kplat::tickCount() - start,
                state.keys, state.clicks);
    kplat::destroyWindow(window);
    return code;
}
