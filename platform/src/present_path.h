// How the software backend puts its frames on the window: SDL's window
// surface (a software framebuffer the X server reads) or a streaming texture
// of an SDL renderer, chosen by what the machine has.
#pragma once

namespace kplat {

enum class PresentPath { WindowSurface, Texture };

// KPLAT_PRESENT=surface|texture when set; else the window surface on SDL's
// dummy and offscreen drivers and where OpenGL would only be a software
// rasteriser (no GPU render node, or LIBGL_ALWAYS_SOFTWARE), because a
// renderer there costs several times the CPU and memory of the window surface;
// else a texture. Reads the environment on each call, the machine once.
PresentPath choosePresentPath();

}  // namespace kplat
