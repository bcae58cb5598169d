// x11_window_guard.h - surviving a game window that another X client destroys.
//
// Xlib ends the process on an error nobody handles, and every request on a
// window that is gone fails. Under the X11 video driver kplat installs an error
// handler that notes errors about the game's own windows (and lets every other
// error go to the handler before it); the event pump then delivers a close
// message for such a window, so the game ends the way closing it would.
#pragma once

struct SDL_Window;

namespace kplat {

// Installs the handler once, after SDL's X11 video has started; nothing under
// other drivers or without X11 support in the build.
void installX11WindowGuard();

// Remembers the X window behind an SDL window: at its creation and again as
// events are pumped, since SDL may replace the X window (a new renderer).
void watchX11Window(SDL_Window* window);

// Forgets a window that the game destroys itself (a lost one stays noted, so
// the errors its destruction brings are still taken).
void forgetX11Window(SDL_Window* window);

// True once an X error has named the SDL window's X window; the window is then
// gone on the server and takes no more requests.
bool x11WindowLost(SDL_Window* window);

}  // namespace kplat
