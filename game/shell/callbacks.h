// callbacks.h - the callbacks the graphics library calls from its main loop.
#pragma once

#include <cstdint>

#include "game_services.h"

namespace bulwark {

// Whenever the window is active and idle; never ends the loop (always 1).
int32_t onFrame(uint32_t tick);
// Key-down and key-up messages; F12 quits, F11 toggles the frame rate. Always 1.
int32_t onKey(uint32_t message, uint32_t key);
// Mouse messages in client pixels. Always 0, so default handling follows.
int32_t onMouse(uint32_t message, uint32_t wParam, int32_t x, int32_t y);
// Every window message first: the activation messages pause and resume
// (focus_pause.h). Always 0, so the library's own handling follows.
int32_t onWindowMessage(void* window, uint32_t message, uint32_t wParam, uint32_t lParam);

// After a menu or picture frame has been shown: waits until the next update is
// due or a window message arrives, so that an idle menu sleeps instead of drawing
// the same frame again and again (on the real clock only; see
// kplat::idleUntilMessage).
void idleUntilShellUpdate();

// What a mission gets from the shell: the bindings, the catalogue, the settings,
// kplat's key state, sleeping, clock and files, and the way back to the menu.
GameServices shellGameServices();

}  // namespace bulwark
