// window_size.h - the game's window: resizable, and as large as the player
// left it. config.ini's [Display] WindowWidth and WindowHeight keep the size of
// the window (not of fullscreen) from one run to the next.
#pragma once

namespace bulwark {

class IniFile;

// Gives the open display's window the game's fixed 800 x 600 picture (kplat
// scales it to the window), makes it resizable and gives it the remembered size
// (sizes from 320 x 240 up to 16384 count; others are ignored).
void restoreWindowSize(IniFile& config);

// Writes the window's size when it is a window and the size changed.
void rememberWindowSize(IniFile& config);

}  // namespace bulwark
