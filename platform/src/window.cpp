// The game window over SDL2: creation, placement, letterboxing, and the
// translation of SDL's events into messages and key state.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gamepad_internal.h"
#include "keymap.h"
#include "kplat/keys.h"
#include "kplat/messages.h"
#include "kplat/testing.h"
#include "kplat/window.h"
#include "window_internal.h"
#include "x11_window_guard.h"

namespace kplat {

// Owns the SDL windows and turns SDL's events into queued messages and key state. pumpEvents
// drives this: on the thread that started video it passes each event to handleSdlEvent, then looks
// for windows destroyed from outside, and last plays scripted input. Key and mouse events go
// through the deliver functions, which record key state before they queue a message. Mouse
// positions are mapped back through the placement used for showing the picture. Calls such as
// showWindow check isLiveWindow first, so a destroyed or null handle does nothing. g_windowsMutex
// guards the list of windows, not their fields.
struct Window {
    SDL_Window* sdl = nullptr;
    // SDL's events name their window by this id, and findWindow matches on it.
    uint32_t id = 0;
    bool fullscreen = false;
    // The size of the picture the game works in. Mouse positions are scaled to this range,
    // whatever size the window has on the desktop.
    int logicalW = 0, logicalH = 0;
    WindowProc proc = nullptr;
    void* user = nullptr;
    bool cursorVisible = true;
    int restoreW = 0, restoreH = 0;   // the window's size before it went fullscreen
    int pictureW = 0, pictureH = 0;   // a fixed picture size, 0 when the client area is the window's
    bool lostReported = false;        // destroyed by another X client: its close message was sent
    void (*expose)(void*) = nullptr;  // what draws the window again on an expose
    void* exposeUser = nullptr;
};

namespace {

// Not recursive: code that holds it must not call isLiveWindow, findWindow or primaryWindow, which
// take it themselves.
std::mutex g_windowsMutex;
std::vector<Window*> g_windows;  // live windows, in creation order

// Video start is tried once per process, and a failure is remembered just like a success.
bool g_videoTried = false;
bool g_videoUp = false;
char g_videoError[256] = {};
bool g_headless = false;
// Set by the first ensureVideo call; pumpEvents polls SDL only on this thread.
std::thread::id g_windowThread;
bool g_anyShown = false;  // since the last window went
std::atomic<bool> g_active{false};
std::atomic<PictureScaling> g_scaling{PictureScaling::Fit};
bool g_altEnterHeld = false;  // the Return of an Alt+Enter: its key-up is swallowed too

// Gives null for an id with no live window, for example when an event was still waiting in SDL's
// queue as its window was destroyed.
Window* findWindow(uint32_t sdlId) {
    std::lock_guard lock(g_windowsMutex);
    for (Window* w : g_windows)
        if (w->id == sdlId) return w;
    return nullptr;
}

std::string latin1ToUtf8(const char* text) {
    std::string out;
    if (!text) return out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p < 0x80) {
            out += static_cast<char>(*p);
        } else {
            // Latin-1 codes equal their Unicode code points, so 0x80 to 0xFF take exactly two
            // bytes in UTF-8: 0xE9 becomes 0xC3 0xA9.
            out += static_cast<char>(0xC0 | (*p >> 6));
            out += static_cast<char>(0x80 | (*p & 0x3F));
        }
    }
    return out;
}

// deliverKey uses this for the message alone, and records the key state under the code it was
// given. The game therefore sees one Shift, Control or Alt in its key messages.
int genericKey(int vk) {
    switch (vk) {
        case VK_LSHIFT:
        case VK_RSHIFT: return VK_SHIFT;
        case VK_LCONTROL:
        case VK_RCONTROL: return VK_CONTROL;
        case VK_LMENU:
        case VK_RMENU: return VK_MENU;
        default: return vk;
    }
}

uintptr_t mouseFlags() {
    uintptr_t f = 0;
    if (asyncKeyState(VK_LBUTTON)) f |= MK_LBUTTON;
    if (asyncKeyState(VK_RBUTTON)) f |= MK_RBUTTON;
    if (asyncKeyState(VK_MBUTTON)) f |= MK_MBUTTON;
    if (asyncKeyState(VK_SHIFT)) f |= MK_SHIFT;
    if (asyncKeyState(VK_CONTROL)) f |= MK_CONTROL;
    return f;
}

void applyCursor(Window* w) { SDL_ShowCursor(w->cursorVisible ? SDL_ENABLE : SDL_DISABLE); }

// A window position (in the window's units, which a high-DPI desktop scales) as
// a back-buffer pixel, through the same placement the picture is shown with.
void toLogical(Window* w, int wx, int wy, int* lx, int* ly) {
    int ww = 0, wh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(w->sdl, &ww, &wh);
    SDL_GetWindowSizeInPixels(w->sdl, &pw, &ph);
    if (ww > 0 && wh > 0 && pw > 0 && ph > 0) {
        // Converts window units to pixels, in 64 bits so that the product cannot overflow. In a
        // window 800 units and 1600 pixels wide, position 100 becomes 200.
        wx = static_cast<int>(int64_t{wx} * pw / ww);
        wy = static_cast<int>(int64_t{wy} * ph / wh);
    } else {
        // Without a pixel size both the position and the outer size stay in window units, so the
        // two still match in the placement below.
        pw = ww;
        ph = wh;
    }
    windowToLogical(placePicture(g_scaling.load(), pw, ph, w->logicalW, w->logicalH), w->logicalW, w->logicalH, wx, wy,
                    lx, ly);
}

// Script and SDL positions alike end inside the back buffer.
void clampToWindow(Window* w, int* x, int* y) {
    // With no window or no logical size, only the range 0 to 65535 is enforced.
    int maxX = 0xFFFF, maxY = 0xFFFF;
    if (w && w->logicalW > 0 && w->logicalH > 0) {
        maxX = w->logicalW - 1;
        maxY = w->logicalH - 1;
    }
    *x = std::clamp(*x, 0, maxX);
    *y = std::clamp(*y, 0, maxY);
}

// Both creation functions end here. The record is allocated here and belongs to this file until
// destroyWindow deletes it; callers hold a plain pointer.
Window* registerWindow(SDL_Window* sdl, bool fullscreen, int logicalW, int logicalH) {
    auto* w = new Window;
    w->sdl = sdl;
    w->id = SDL_GetWindowID(sdl);
    w->fullscreen = fullscreen;
    w->logicalW = logicalW;
    w->logicalH = logicalH;
    watchX11Window(sdl);
    {
        // The inner scope releases the mutex before the input script is loaded, so that a window
        // lookup during loading would not block on it.
        std::lock_guard lock(g_windowsMutex);
        g_windows.push_back(w);
    }
    loadInputScriptFromEnvironment();
    return w;
}

void handleWindowEvent(Window* w, const SDL_WindowEvent& e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_EXPOSED:
            if (w->expose) w->expose(w->exposeUser);
            break;
        case SDL_WINDOWEVENT_MOVED: {
            // Sends the position that windowClientRect reports, so the message and a direct query
            // agree.
            Rect r;
            windowClientRect(w, &r);
            queueMessage(w, MSG_MOVE, 0, packPoint(r.left, r.top));
            break;
        }
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // A window with a fixed picture keeps its client area: nothing to tell.
            if (w->pictureW == 0) queueMessage(w, MSG_SIZE, SIZE_RESTORED, packPoint(e.data1, e.data2));
            break;
        case SDL_WINDOWEVENT_MINIMIZED: queueMessage(w, MSG_SIZE, SIZE_MINIMIZED, 0); break;
        case SDL_WINDOWEVENT_CLOSE: queueMessage(w, MSG_CLOSE, 0, 0); break;
        // SDL has one cursor visibility for all windows while each window here has its own, so the
        // setting is applied again as the pointer enters.
        case SDL_WINDOWEVENT_ENTER: applyCursor(w); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: setApplicationActive(true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Without a display nothing can take the focus back, so the game would
            // stop for good; such a window stays active.
            if (!g_headless) setApplicationActive(false);
            break;
        default: break;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Letterbox arithmetic

Letterbox computeLetterbox(int outerW, int outerH, int logicalW, int logicalH) {
    // Without a usable size the whole outer area is returned, negative sides as 0, and the
    // divisions below never see a zero.
    if (outerW <= 0 || outerH <= 0 || logicalW <= 0 || logicalH <= 0)
        return {0, 0, std::max(outerW, 0), std::max(outerH, 0)};
    int64_t w, h;
    // Compare the aspect ratios exactly: outerW / outerH against logicalW / logicalH.
    if (int64_t{outerW} * logicalH <= int64_t{outerH} * logicalW) {
        w = outerW;  // bars above and below
        h = (int64_t{logicalH} * outerW + logicalW / 2) / logicalW;
    } else {
        h = outerH;  // bars left and right
        w = (int64_t{logicalW} * outerH + logicalH / 2) / logicalH;
    }
    // With extreme ratios a side could round down to 0; the picture keeps at least one pixel each
    // way and never exceeds the outer area.
    w = std::clamp<int64_t>(w, 1, outerW);
    h = std::clamp<int64_t>(h, 1, outerH);
    return {static_cast<int32_t>((outerW - w) / 2), static_cast<int32_t>((outerH - h) / 2), static_cast<int32_t>(w),
            static_cast<int32_t>(h)};
}

Letterbox placePicture(PictureScaling scaling, int outerW, int outerH, int logicalW, int logicalH) {
    if (outerW <= 0 || outerH <= 0 || logicalW <= 0 || logicalH <= 0 || scaling == PictureScaling::Fit)
        return computeLetterbox(outerW, outerH, logicalW, logicalH);
    if (scaling == PictureScaling::Stretch) return {0, 0, outerW, outerH};
    // The remaining mode scales by the largest whole factor that fits both ways. 640x480 in
    // 1920x1080 gives min(3, 2) = 2, so 1280x960 placed at 320, 60. If the area is smaller than
    // the picture the factor is 0, and the letterbox shrinks it instead.
    const int factor = std::min(outerW / logicalW, outerH / logicalH);
    if (factor < 1) return computeLetterbox(outerW, outerH, logicalW, logicalH);
    const int w = logicalW * factor, h = logicalH * factor;
    return {(outerW - w) / 2, (outerH - h) / 2, w, h};
}

void windowToLogical(const Letterbox& box, int logicalW, int logicalH, int wx, int wy, int* lx, int* ly) {
    int x = wx, y = wy;
    // With an empty box or logical size the position is passed through unscaled.
    if (box.w > 0 && box.h > 0 && logicalW > 0 && logicalH > 0) {
        // Floor division, so that a position left of the picture stays negative
        // before the clamp.
        auto scale = [](int pos, int origin, int from, int to) {
            // For a box at x = 240 that is 1440 wide and a logical width of 640, position 960
            // gives 720 * 640 / 1440 = 320. Position 239 gives -640 / 1440, which C++ truncates to
            // 0; the step below makes it -1, and the clamp returns 0.
            int64_t n = int64_t{pos - origin} * to;
            int64_t q = n / from;
            if (n % from != 0 && n < 0) --q;
            return static_cast<int>(std::clamp<int64_t>(q, 0, to - 1));
        };
        x = scale(wx, box.x, box.w, logicalW);
        y = scale(wy, box.y, box.h, logicalH);
    }
    if (lx) *lx = x;
    if (ly) *ly = y;
}

// ---------------------------------------------------------------------------
// Video start-up

bool ensureVideo() {
    // Later calls get the first attempt's result, so a failed start is not retried and its message
    // is printed once.
    if (g_videoTried) return g_videoUp;
    g_videoTried = true;
    g_windowThread = std::this_thread::get_id();
    // The game decides what closing means (a close message per window); a
    // signal still reaches it as SDL_QUIT, which becomes a close message.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::snprintf(g_videoError, sizeof g_videoError, "%s", SDL_GetError());
        std::fprintf(stderr, "kplat: video does not start: %s\n", g_videoError);
        // A failed start counts as having no display, so isHeadless is true in this case as well.
        g_headless = true;
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    // These two SDL drivers show nothing on a screen, so video works but the process is treated as
    // headless.
    g_headless = driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
    // The game reads keys, never text: no text events, no input method popping up.
    SDL_StopTextInput();
    installX11WindowGuard();
    g_videoUp = true;
    // Without a display there is no player at a pad (the input script's pad
    // needs no subsystem).
    if (!g_headless) startGamepads();
    return true;
}

bool isHeadless() {
    // g_headless means nothing until video start has been tried, so asking may itself start video.
    ensureVideo();
    return g_headless;
}

bool videoAvailable() { return ensureVideo(); }

// Empty unless a start has failed. Unlike videoAvailable, it does not start video.
const char* videoStartError() { return g_videoError; }

// ---------------------------------------------------------------------------
// Windows

Window* createWindow(int x, int y, int width, int height, bool resizable, const char* caption, uint32_t flags) {
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "kplat: window size %dx%d is not valid\n", width, height);
        return nullptr;
    }
    if (!ensureVideo()) return nullptr;
    // The window stays hidden until showWindow. The high-DPI flag lets its size in pixels differ
    // from its size in window units, which is why toLogical asks for both.
    Uint32 sdlFlags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (resizable) sdlFlags |= SDL_WINDOW_RESIZABLE;
    if (flags & WINDOW_OPENGL) sdlFlags |= SDL_WINDOW_OPENGL;
    SDL_Window* sdl = SDL_CreateWindow(latin1ToUtf8(caption).c_str(), x, y, width, height, sdlFlags);
    if (!sdl) {
        std::fprintf(stderr, "kplat: cannot create a window: %s\n", SDL_GetError());
        return nullptr;
    }
    // The logical size begins as the requested window size; setLogicalSize or setWindowPictureSize
    // may change it later.
    return registerWindow(sdl, false, width, height);
}

Window* createFullscreenWindow(int backBufferWidth, int backBufferHeight, const char* caption, uint32_t flags) {
    if (backBufferWidth <= 0 || backBufferHeight <= 0) {
        std::fprintf(stderr, "kplat: back buffer size %dx%d is not valid\n", backBufferWidth, backBufferHeight);
        return nullptr;
    }
    if (!ensureVideo()) return nullptr;
    SDL_DisplayMode desktop;
    // The window takes the desktop's size, and the back buffer size becomes the logical size
    // below, so the picture is scaled and the display mode stays as it is. If the desktop mode is
    // unknown, the back buffer size serves for both.
    int dw = backBufferWidth, dh = backBufferHeight;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
        dw = desktop.w;
        dh = desktop.h;
    }
    Uint32 sdlFlags =
        SDL_WINDOW_HIDDEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALLOW_HIGHDPI;
    if (flags & WINDOW_OPENGL) sdlFlags |= SDL_WINDOW_OPENGL;
    SDL_Window* sdl = SDL_CreateWindow(latin1ToUtf8(caption).c_str(), 0, 0, dw, dh, sdlFlags);
    if (!sdl) {
        std::fprintf(stderr, "kplat: cannot create a fullscreen window: %s\n", SDL_GetError());
        return nullptr;
    }
    return registerWindow(sdl, true, backBufferWidth, backBufferHeight);
}

void setWindowExposeHandler(Window* window, void (*handler)(void* user), void* user) {
    if (!isLiveWindow(window)) return;
    window->expose = handler;
    // Removing the handler also drops its user pointer, so no pointer to freed data lingers in the
    // record.
    window->exposeUser = handler ? user : nullptr;
}

void exposeWindow(Window* window) {
    if (isLiveWindow(window) && window->expose) window->expose(window->exposeUser);
}

// Order matters. The window leaves the list first, so isLiveWindow refuses it from then on. Its
// messages and X11 watch are dropped while both pointers are still valid, and only then are the
// SDL window and the record freed.
void destroyWindow(Window* window) {
    if (!isLiveWindow(window)) return;
    bool last = false;
    {
        std::lock_guard lock(g_windowsMutex);
        g_windows.erase(std::find(g_windows.begin(), g_windows.end(), window));
        last = g_windows.empty();
    }
    forgetWindowMessages(window);
    forgetX11Window(window->sdl);
    if (last) {
        // With no window left the application is not active; the next window
        // shown activates it again (a library initialised twice sees both).
        g_anyShown = false;
        g_active = false;
    }
    SDL_DestroyWindow(window->sdl);
    delete window;
}

void showWindow(Window* window) {
    if (!isLiveWindow(window)) return;
    SDL_ShowWindow(window->sdl);
    applyCursor(window);
    if (!g_anyShown) {
        g_anyShown = true;
        g_active = false;  // the first show always announces the activation
        setApplicationActive(true);
    }
}

void hideWindow(Window* window) {
    if (isLiveWindow(window)) SDL_HideWindow(window->sdl);
}

bool setWindowCaption(Window* window, const char* caption) {
    if (!isLiveWindow(window)) return false;
    SDL_SetWindowTitle(window->sdl, latin1ToUtf8(caption).c_str());
    return true;
}

bool windowClientRect(Window* window, Rect* out) {
    if (!isLiveWindow(window) || !out) return false;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window->sdl, &x, &y);
    SDL_GetWindowSize(window->sdl, &w, &h);
    // A fixed picture size replaces the window's real size in the result, while the position stays
    // the real one.
    if (window->pictureW > 0) {
        w = window->pictureW;
        h = window->pictureH;
    }
    *out = Rect{x, y, x + w, y + h};
    return true;
}

bool setWindowPictureSize(Window* window, int width, int height) {
    // Either both sides are 0, which gives the client area back to the window's own size, or both
    // lie between 1 and 16384. A single zero is refused.
    if (!isLiveWindow(window) || width < 0 || height < 0 || width > 16384 || height > 16384 ||
        (width == 0) != (height == 0))
        return false;
    window->pictureW = width;
    window->pictureH = height;
    // Setting 0 by 0 leaves the logical size as it was, so the mouse range does not change.
    if (width > 0) {
        window->logicalW = width;
        window->logicalH = height;
    }
    return true;
}

bool isWindowFullscreen(Window* window) { return isLiveWindow(window) && window->fullscreen; }

bool toggleFullscreen(Window* window) {
    if (!isLiveWindow(window)) return false;
    const bool toFullscreen = !window->fullscreen;
    // Saved before the switch, because afterwards SDL would report the fullscreen size.
    if (toFullscreen) SDL_GetWindowSize(window->sdl, &window->restoreW, &window->restoreH);
    // A refused switch returns before the flag changes, so fullscreen still describes the window
    // as it is.
    if (SDL_SetWindowFullscreen(window->sdl, toFullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        std::fprintf(stderr, "kplat: cannot switch fullscreen: %s\n", SDL_GetError());
        return false;
    }
    window->fullscreen = toFullscreen;
    if (!toFullscreen) {
        // A window that started fullscreen comes back at the back buffer's size.
        const int w = window->restoreW > 0 ? window->restoreW : window->logicalW;
        const int h = window->restoreH > 0 ? window->restoreH : window->logicalH;
        // A window created by createFullscreenWindow has the borderless flag, so the border has to
        // be asked for when it returns to the desktop.
        SDL_SetWindowBordered(window->sdl, SDL_TRUE);
        SDL_SetWindowSize(window->sdl, w, h);
        SDL_SetWindowPosition(window->sdl, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    return true;
}

bool setWindowResizable(Window* window, bool resizable) {
    if (!isLiveWindow(window)) return false;
    SDL_SetWindowResizable(window->sdl, resizable ? SDL_TRUE : SDL_FALSE);
    return true;
}

bool windowSize(Window* window, int* width, int* height) {
    if (!isLiveWindow(window) || width == nullptr || height == nullptr) return false;
    SDL_GetWindowSize(window->sdl, width, height);
    return true;
}

bool resizeWindow(Window* window, int width, int height) {
    if (!isLiveWindow(window) || width < 1 || height < 1 || width > 16384 || height > 16384) return false;
    if (window->fullscreen) {
        window->restoreW = width;  // the size it comes back to
        window->restoreH = height;
        return true;
    }
    SDL_SetWindowSize(window->sdl, width, height);
    return true;
}

void setPictureScaling(PictureScaling scaling) { g_scaling.store(scaling); }

PictureScaling pictureScaling() { return g_scaling.load(); }

void setWindowProc(Window* window, WindowProc proc, void* user) {
    if (!isLiveWindow(window)) return;
    window->proc = proc;
    window->user = user;
}

void setLogicalSize(Window* window, int width, int height) {
    if (!isLiveWindow(window) || width <= 0 || height <= 0) return;
    window->logicalW = width;
    window->logicalH = height;
}

void logicalSize(Window* window, int* width, int* height) {
    // For a window that is not live both outputs are set to 0, so the caller never reads stale
    // sizes. Either pointer may be null.
    bool live = isLiveWindow(window);
    if (width) *width = live ? window->logicalW : 0;
    if (height) *height = live ? window->logicalH : 0;
}

void setCursorVisible(Window* window, bool visible) {
    if (!isLiveWindow(window)) return;
    window->cursorVisible = visible;
    applyCursor(window);
}

bool isApplicationActive() { return g_active; }

// ---------------------------------------------------------------------------
// Internal services

SDL_Window* sdlWindow(Window* window) { return isLiveWindow(window) ? window->sdl : nullptr; }
uint32_t sdlWindowId(Window* window) { return isLiveWindow(window) ? window->id : 0; }

// Worked out afresh from the current pixel size, so a resize or a new scaling mode takes effect at
// the next call. toLogical uses the same placement, which keeps the pointer and the picture
// aligned.
Letterbox windowLetterbox(Window* window) {
    if (!isLiveWindow(window)) return {0, 0, 0, 0};
    int pw = 0, ph = 0;
    SDL_GetWindowSizeInPixels(window->sdl, &pw, &ph);
    return placePicture(g_scaling.load(), pw, ph, window->logicalW, window->logicalH);
}

// Only compares the pointer with the list and never follows it, so a handle whose window is
// already deleted can be asked about. The lock ends on return, so the answer holds only as long as
// no other thread destroys the window.
bool isLiveWindow(Window* window) {
    if (!window) return false;
    std::lock_guard lock(g_windowsMutex);
    return std::find(g_windows.begin(), g_windows.end(), window) != g_windows.end();
}

// user is written only when the window is live; otherwise the caller's variable keeps its value.
WindowProc windowProcOf(Window* window, void** user) {
    if (!isLiveWindow(window)) return nullptr;
    if (user) *user = window->user;
    return window->proc;
}

// The oldest live window, or null. It receives the close message for SDL_QUIT and the Alt+Enter of
// a key delivered without a window.
Window* primaryWindow() {
    std::lock_guard lock(g_windowsMutex);
    return g_windows.empty() ? nullptr : g_windows.front();
}

void setApplicationActive(bool active) {
    // Setting and testing in one atomic step means that a repeated focus event, or two threads
    // reporting the same change, announces it once.
    if (g_active.exchange(active) == active) return;
    // Keys held while the focus leaves would never see their key-up.
    if (!active) {
        releaseAllPads();
        releaseAllKeys();
    }
    // The list is copied so that messages are queued with the mutex released; a window lookup made
    // from queueMessage would otherwise wait for it forever.
    std::vector<Window*> windows;
    {
        std::lock_guard lock(g_windowsMutex);
        windows = g_windows;
    }
    for (Window* w : windows) queueMessage(w, MSG_ACTIVATEAPP, active ? 1 : 0, 0);
}

void deliverKey(Window* window, int vk, bool down, bool repeat) {
    // Codes outside 1 to 255 change no key state and send no message.
    if (vk < 1 || vk > 255) return;
    // Alt+Enter belongs to the window: fullscreen and back, in every state of
    // the game. Its Return is never seen by the game (nor its key-up).
    if (vk == VK_RETURN && asyncKeyState(VK_MENU) != 0) {
        // Only a fresh press toggles: auto-repeat, or a Return that already counts as held, does
        // not, so the window does not flip back and forth while the keys stay down.
        if (down && !repeat && asyncKeyState(VK_RETURN) == 0) toggleFullscreen(window ? window : primaryWindow());
        if (down) g_altEnterHeld = true;
        return;
    }
    if (vk == VK_RETURN && !down && g_altEnterHeld) {
        g_altEnterHeld = false;
        return;
    }
    // Must be read before setKeyHeld overwrites it. A second key-down for a held key is then
    // marked KEY_WAS_DOWN even if its source did not flag it as a repeat.
    bool wasDown = asyncKeyState(vk) != 0;
    setKeyHeld(vk, down);
    intptr_t lParam = 1;
    if (!down)
        lParam |= KEY_WAS_DOWN | KEY_UP;
    else if (wasDown || repeat)
        lParam |= KEY_WAS_DOWN;
    queueMessage(window, down ? MSG_KEYDOWN : MSG_KEYUP, static_cast<uintptr_t>(genericKey(vk)), lParam);
}

void deliverMouseMove(Window* window, int x, int y) {
    clampToWindow(window, &x, &y);
    queueMessage(window, MSG_MOUSEMOVE, mouseFlags(), packPoint(x, y));
}

void deliverMouseButton(Window* window, int button, bool down, int x, int y) {
    // The state changes before mouseFlags reads it, so a button-down message lists its own button
    // among the held ones and a button-up message does not.
    setKeyHeld(button, down);
    uint32_t message = 0;
    if (button == VK_LBUTTON) message = down ? MSG_LBUTTONDOWN : MSG_LBUTTONUP;
    if (button == VK_RBUTTON) message = down ? MSG_RBUTTONDOWN : MSG_RBUTTONUP;
    if (!message) return;  // the middle button is key state only
    clampToWindow(window, &x, &y);
    queueMessage(window, message, mouseFlags(), packPoint(x, y));
}

void handleSdlEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            Window* w = findWindow(e.key.windowID);
            if (!w) return;
            int vk = virtualKeyFromSdl(e.key.keysym.sym, e.key.keysym.scancode);
            deliverKey(w, vk, e.type == SDL_KEYDOWN, e.key.repeat != 0);
            break;
        }
        case SDL_MOUSEMOTION: {
            Window* w = findWindow(e.motion.windowID);
            // SDL also makes mouse motion out of touch input and marks it with this id; such
            // motion is left out.
            if (!w || e.motion.which == SDL_TOUCH_MOUSEID) return;
            int x, y;
            toLogical(w, e.motion.x, e.motion.y, &x, &y);
            deliverMouseMove(w, x, y);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            Window* w = findWindow(e.button.windowID);
            if (!w) return;
            int button = e.button.button == SDL_BUTTON_LEFT     ? VK_LBUTTON
                         : e.button.button == SDL_BUTTON_RIGHT  ? VK_RBUTTON
                         : e.button.button == SDL_BUTTON_MIDDLE ? VK_MBUTTON
                                                                : 0;
            // Other buttons, such as the side buttons of a mouse, are ignored.
            if (!button) return;
            int x, y;
            toLogical(w, e.button.x, e.button.y, &x, &y);
            deliverMouseButton(w, button, e.type == SDL_MOUSEBUTTONDOWN, x, y);
            break;
        }
        case SDL_WINDOWEVENT: {
            Window* w = findWindow(e.window.windowID);
            if (w) handleWindowEvent(w, e.window);
            break;
        }
        case SDL_QUIT: {
            // SDL_QUIT names no window, so the oldest live one gets the close message; with no
            // window left the event is dropped.
            Window* w = primaryWindow();
            if (w) queueMessage(w, MSG_CLOSE, 0, 0);
            break;
        }
        default: handleGamepadEvent(e); break;
    }
}

// A window another client destroyed gets the close message closing it would
// have sent: the game ends as the player would have ended it.
void reportLostWindows() {
    std::vector<Window*> lost;
    {
        std::lock_guard lock(g_windowsMutex);
        for (Window* w : g_windows) {
            watchX11Window(w->sdl);
            if (!w->lostReported && x11WindowLost(w->sdl)) lost.push_back(w);
        }
    }
    // The windows are collected under the lock and told after it is released. lostReported limits
    // this to one close message per window, although the check runs at each pump.
    for (Window* w : lost) {
        w->lostReported = true;
        queueMessage(w, MSG_CLOSE, 0, 0);
    }
}

void pumpEvents() {
    // SDL's events belong to the thread that started video. A call from another thread, or one
    // without video, skips the polling and goes on to the input script.
    if (g_videoUp && std::this_thread::get_id() == g_windowThread) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handleSdlEvent(e);
        reportLostWindows();
    }
    // Outside the condition on purpose of order as well: the script's events follow the real ones
    // gathered in this pump, and they play even when video never started.
    playDueScriptEvents();
}

}  // namespace kplat
