// window_internal.h - what other kplat services need of the game window.
//
// The software display and the GL context present into the window through its
// SDL_Window and the letterbox rectangle; the message queue and the input
// script deliver events through the same path as SDL's. Functions marked
// KPLAT_API are exported for the tests only.
#pragma once

#include <cstdint>

#include "kplat/api.h"
#include "kplat/window.h"

struct SDL_Window;
union SDL_Event;

namespace kplat {

// Where the back buffer lands inside a window: x, y, width, height in pixels.
struct Letterbox {
    int32_t x, y, w, h;
};

// The largest rectangle of the logical aspect ratio that fits outer, centred.
// An empty outer or logical size gives {0, 0, outerW, outerH}.
KPLAT_API Letterbox computeLetterbox(int outerW, int outerH, int logicalW, int logicalH);

// Where the picture goes in outer under a scaling (kplat/window.h), centred.
KPLAT_API Letterbox placePicture(PictureScaling scaling, int outerW, int outerH, int logicalW, int logicalH);

// A window position (wx, wy) as a back-buffer pixel, clamped into
// 0..logicalW-1 and 0..logicalH-1 (positions on the bars go to the edge).
KPLAT_API void windowToLogical(const Letterbox& box, int logicalW, int logicalH, int wx, int wy, int* lx, int* ly);

// The window's SDL window (null for a null window).
SDL_Window* sdlWindow(Window* window);

// The letterbox in the window's drawable pixels (what a renderer or GL
// viewport uses); the whole drawable when the sizes agree.
KPLAT_API Letterbox windowLetterbox(Window* window);

// Starts SDL's video subsystem once; false (reason on stderr) when it cannot.
bool ensureVideo();

// Translates one SDL event of a kplat window into messages and key state.
// Events of other SDL windows are ignored.
KPLAT_API void handleSdlEvent(const SDL_Event& event);

// SDL's id of the window (tests build events for it).
KPLAT_API uint32_t sdlWindowId(Window* window);

// Reads SDL's events into the queue and plays due input-script events (on the
// window thread only; elsewhere it does nothing).
void pumpEvents();

// The window the input script and posted events without a window go to: the
// first live game window, or null.
Window* primaryWindow();
bool isLiveWindow(Window* window);

// Called when the desktop asks the window to be drawn again (an expose): the
// software display shows its last frame once more, so a window that is not
// redrawn while the game is inactive does not stay blank or stale. Null clears.
void setWindowExposeHandler(Window* window, void (*handler)(void* user), void* user);
// The window's procedure and its user pointer (null for a dead window).
WindowProc windowProcOf(Window* window, void** user);
// Called by destroyWindow: waiting messages of the window lose it.
void forgetWindowMessages(Window* window);

// Input of the player, in back-buffer pixels, used by SDL events and the script.
void deliverKey(Window* window, int vk, bool down, bool repeat);
void deliverMouseMove(Window* window, int x, int y);
// button: VK_LBUTTON, VK_RBUTTON or VK_MBUTTON.
void deliverMouseButton(Window* window, int button, bool down, int x, int y);
void setApplicationActive(bool active);

// Queue side for the input script.
void queueMessage(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Input script hooks (input_script.cpp).
void loadInputScriptFromEnvironment();
void playDueScriptEvents();
void countScriptFrame();
// Milliseconds until the next time-stamped event is due when it is the next
// line to play; false when the next line is not a time one (or none is left).
bool nextScriptTimeDue(uint32_t* msUntil);

}  // namespace kplat
