// message_loop.h - the window procedure and the message loop both backends
// drive the game with. The backend's klUpdateWindow follows moves and resizes.
#pragma once

#include <cstdint>

#include "display_model.h"

// The procedure of a window the library opened; user is its DisplayModel.
// The caller's message callback sees every message first; Escape and closing
// the window end the loop unless the key callback took the key.
intptr_t displayWindowProc(kplat::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam, void* user);

// Makes a window the library opened the display's: null stays null, else it
// gets displayWindowProc, the cursor switch and is shown.
void attachOwnWindow(DisplayModel& model, kplat::Window* window);

// klBeginMainLoop: dispatches messages, calls the frame callback while the
// application is active and waits for messages while it is not. Returns the
// quit code, or -1 without an initialized display of the library's own window.
int32_t runMainLoop(DisplayModel& model);
