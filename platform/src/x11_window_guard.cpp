/*
 * Notes which of the game's X windows an X error has named, so that callers can tell a window is
 * gone. Watching stores the window's X id in a slot table, the error handler marks the matching
 * slot, and the lost query reads that mark. The watch, forget and lost calls do nothing until the
 * handler is installed, and builds without X11 get empty stubs.
 */
#include "x11_window_guard.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>
#include <cstring>

namespace kplat {

#if defined(SDL_VIDEO_DRIVER_X11) && defined(KPLAT_HAVE_X11)

namespace {

constexpr int WATCHED_LIMIT = 8;

// X window ids of the game's windows, and which of them an error named.
std::atomic<unsigned long> g_watched[WATCHED_LIMIT];
std::atomic<bool> g_lost[WATCHED_LIMIT];
XErrorHandler g_previous = nullptr;
bool g_installed = false;

int watchedIndex(unsigned long xid) {
    // Zero marks an empty slot, so looking it up must fail; otherwise an error with resource id 0
    // would match a free slot and be swallowed.
    if (xid == 0) return -1;
    for (int i = 0; i < WATCHED_LIMIT; ++i)
        if (g_watched[i].load() == xid) return i;
    return -1;
}

unsigned long xWindowOf(SDL_Window* window) {
    if (window == nullptr) return 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return static_cast<unsigned long>(info.info.x11.window);
}

int onXError(::Display* display, XErrorEvent* error) {
    const int index = watchedIndex(error->resourceid);
    if (index >= 0) {
        g_lost[index] = true;
        return 0;
    }
    return g_previous ? g_previous(display, error) : 0;
}

}  // namespace

void installX11WindowGuard() {
    if (g_installed) return;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
    // Set only under the x11 driver, so a call made before video has started leaves a later one
    // free to install.
    g_installed = true;
    g_previous = XSetErrorHandler(onXError);
}

void watchX11Window(SDL_Window* window) {
    if (!g_installed) return;
    const unsigned long xid = xWindowOf(window);
    if (xid == 0 || watchedIndex(xid) >= 0) return;
    for (int i = 0; i < WATCHED_LIMIT; ++i) {
        // A failed exchange writes the slot's value into free, so it has to start at 0 again for
        // each slot.
        unsigned long free = 0;
        if (g_watched[i].compare_exchange_strong(free, xid)) {
            g_lost[i] = false;
            return;
        }
    }
}

void forgetX11Window(SDL_Window* window) {
    if (!g_installed) return;
    const int index = watchedIndex(xWindowOf(window));
    if (index >= 0 && !g_lost[index].load()) g_watched[index] = 0;
}

bool x11WindowLost(SDL_Window* window) {
    if (!g_installed) return false;
    const int index = watchedIndex(xWindowOf(window));
    return index >= 0 && g_lost[index].load();
}

#else

void installX11WindowGuard() {}
void watchX11Window(SDL_Window*) {}
void forgetX11Window(SDL_Window*) {}
bool x11WindowLost(SDL_Window*) { return false; }

#endif

}  // namespace kplat
