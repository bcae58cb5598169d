/*
 * Drives a window's messages and frames from one DisplayModel. attachOwnWindow hands the model's
 * address to the window procedure, which records activation in it; runMainLoop reads that flag and
 * runs a frame only when no message waits. Quitting goes through the queue: a posted quit message
 * ends the loop, and its wParam is the result.
 */
#include "message_loop.h"

#include "kplat/clock.h"
#include "kplat/keys.h"
#include "kplat/messages.h"

intptr_t displayWindowProc(kplat::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam, void* user) {
    DisplayModel& s = *static_cast<DisplayModel*>(user);
    // The caller sees each message first, and a nonzero answer ends its handling. Doing so for
    // MSG_ACTIVATEAPP leaves active unchanged, and with it whether frames run.
    if (s.onMessage != nullptr &&
        s.onMessage(window, message, static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam)) != 0)
        return 1;
    switch (message) {
        case kplat::MSG_MOVE:
        case kplat::MSG_SIZE: klUpdateWindow(); return 0;
        case kplat::MSG_CLOSE: kplat::postQuitMessage(0); return 0;
        case kplat::MSG_ACTIVATEAPP: s.active = static_cast<int>(wParam); return 0;
        case kplat::MSG_KEYDOWN:
        case kplat::MSG_KEYUP:
            // A nonzero answer from onKey also keeps Escape from quitting.
            if (s.onKey != nullptr && s.onKey(message, static_cast<uint32_t>(wParam)) != 0) return 1;
            if (wParam == kplat::VK_ESCAPE) kplat::postQuitMessage(0);
            return 0;
        case kplat::MSG_MOUSEMOVE:
        case kplat::MSG_LBUTTONDOWN:
        case kplat::MSG_LBUTTONUP:
        case kplat::MSG_RBUTTONDOWN:
        case kplat::MSG_RBUTTONUP:
            if (!s.showCursor) kplat::setCursorVisible(window, false);
            if (s.onMouse != nullptr &&
                s.onMouse(message, static_cast<uint32_t>(wParam), kplat::pointX(lParam), kplat::pointY(lParam)) != 0)
                return 1;
            return 0;
        default: return 0;
    }
}

void attachOwnWindow(DisplayModel& s, kplat::Window* window) {
    s.window = window;
    if (window == nullptr) return;
    // The window keeps the address of s, so s must outlive it. Installed before showWindow, so
    // that messages caused by showing can reach the procedure.
    kplat::setWindowProc(window, displayWindowProc, &s);
    kplat::setCursorVisible(window, s.showCursor != 0);
    kplat::showWindow(window);
}

int32_t runMainLoop(DisplayModel& s) {
    if (!s.ownWindow || !s.initialized) return -1;
    for (;;) {
        kplat::Message m{};
        if (kplat::peekMessage(&m)) {
            kplat::takeMessage(&m);
            if (m.message == kplat::MSG_QUIT) return static_cast<int32_t>(m.wParam);
            kplat::dispatchMessage(m);
        } else if (s.active) {
            const int32_t more = s.onFrame != nullptr ? s.onFrame(kplat::tickCount()) : 1;
            // The loop doesn't stop here: it goes on until it takes the quit message.
            if (more == 0) kplat::postQuitMessage(0);
        } else {
            // While inactive, sleeps until a message comes instead of spinning; the one that sets
            // active again also wakes it.
            kplat::waitMessage();
        }
    }
}
