// kplat/window.h - the game window.
//
// A window is created at a client rectangle of the desktop, or fullscreen as a
// desktop-sized window in which a back buffer of fixed size is shown scaled
// and letterboxed. Its events become messages of kplat/messages.h, delivered
// to the procedure set with setWindowProc when dispatched. The window knows
// the size of the back buffer it shows (setLogicalSize) and reports every mouse
// position in that buffer's pixels, whatever the window's size or scale.
//
// All window functions are called on one thread, the first that creates a
// window. Window pointers stay owned by kplat; destroyWindow frees them. A null
// window is accepted everywhere and does nothing.
#pragma once

#include <cstdint>

#include "kplat/api.h"

namespace kplat {

struct Window;

// Screen rectangle, pixels: left and top inclusive, right and bottom exclusive.
struct Rect {
    int32_t left, top, right, bottom;
};

// The window procedure: gets every dispatched message of its window with the
// user pointer given to setWindowProc. Its result goes back to dispatchMessage.
using WindowProc = intptr_t (*)(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam, void* user);

// Creation flags.
constexpr uint32_t WINDOW_OPENGL = 0x1;  // the window will carry a GL context

// A hidden window whose client area is (x, y, width, height) on the screen,
// with a sizing border when resizable (a high-DPI desktop gets the drawable
// in its own pixels; the back buffer is scaled to it). The caption is Latin-1 text. The
// logical size starts as width x height. Null on failure (reason on stderr).
KPLAT_API Window* createWindow(int x, int y, int width, int height, bool resizable, const char* caption,
                               uint32_t flags = 0);

// A hidden borderless window covering the desktop that shows a back buffer of
// backBufferWidth x backBufferHeight scaled to fit, centred, with black bars.
KPLAT_API Window* createFullscreenWindow(int backBufferWidth, int backBufferHeight, const char* caption,
                                         uint32_t flags = 0);

// Hides and frees the window; its waiting messages lose their window (null).
KPLAT_API void destroyWindow(Window* window);

// Shows the window. Showing the first window (the first since the last one
// was destroyed) makes the application active: an MSG_ACTIVATEAPP with wParam
// 1 is queued.
KPLAT_API void showWindow(Window* window);
KPLAT_API void hideWindow(Window* window);

// Sets the title text (Latin-1); true on success.
KPLAT_API bool setWindowCaption(Window* window, const char* caption);

// The client area in screen coordinates; false for a null window.
KPLAT_API bool windowClientRect(Window* window, Rect* out);

KPLAT_API bool isWindowFullscreen(Window* window);

// Switches the window between a window and desktop-sized fullscreen (with black
// bars around the scaled picture), keeping the back buffer and everything
// drawn on it. Leaving fullscreen gives back the window's earlier size, or the
// back buffer's size for a window that started fullscreen. The player does this
// with Alt+Enter (either Alt, Return or keypad Enter) at any time: kplat takes
// those keys itself and the window procedure does not see them. False for a
// dead window or when the system refuses.
KPLAT_API bool toggleFullscreen(Window* window);

// Gives the window a picture of a fixed size: from then on its client area
// reads as width x height (windowClientRect) whatever size the window or the
// screen really has, no size messages are sent for it, and what is drawn is
// shown scaled into the real window (as pictureScaling says). A game drawing
// one picture size uses this to be resized, maximised and made fullscreen
// without knowing. 0 x 0 ends it.
KPLAT_API bool setWindowPictureSize(Window* window, int width, int height);

// Lets the player resize a window by its border (or not), and sets the size of
// a window's client area (not of a fullscreen one); false for a dead window or
// a size of 0 or over 16384.
KPLAT_API bool setWindowResizable(Window* window, bool resizable);
// The window's real size in its own units (not the picture's); false for a dead window.
KPLAT_API bool windowSize(Window* window, int* width, int* height);
KPLAT_API bool resizeWindow(Window* window, int width, int height);

// How the back buffer is scaled into a window or screen of another size:
// Fit, the largest picture of its aspect ratio (the default); Integer, the
// largest whole multiple that fits (Fit when not even 1x fits); Stretch, the
// whole window. Black bars fill the rest; pixels stay sharp (nearest pixel).
enum class PictureScaling { Fit, Integer, Stretch };
KPLAT_API void setPictureScaling(PictureScaling scaling);
KPLAT_API PictureScaling pictureScaling();

// The procedure and user pointer that dispatchMessage calls for this window
// (null: messages are dropped when dispatched).
KPLAT_API void setWindowProc(Window* window, WindowProc proc, void* user);

// The back buffer's size in pixels; mouse positions are reported in it. The
// display layer sets it when it (re)builds its back buffer.
KPLAT_API void setLogicalSize(Window* window, int width, int height);
KPLAT_API void logicalSize(Window* window, int* width, int* height);

// Shows or hides the system cursor while it is over the window.
KPLAT_API void setCursorVisible(Window* window, bool visible);

// True while the application is active (it has shown a window and not lost
// the focus since). Under a video driver without a display (SDL's dummy and
// offscreen drivers) the application stays active.
KPLAT_API bool isApplicationActive();

// True when the video driver has no display (dummy or offscreen), or video
// cannot start at all: dialogs and message boxes then answer without showing.
KPLAT_API bool isHeadless();

// Starts video if it has not been started; false when it cannot start (the
// display named by DISPLAY cannot be opened, say), with the reason in
// videoStartError().
KPLAT_API bool videoAvailable();
// Why video did not start; empty while it has not failed.
KPLAT_API const char* videoStartError();

}  // namespace kplat
