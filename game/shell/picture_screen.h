// picture_screen.h - a full-screen picture (the credits) shown until any key or
// mouse button is pressed.
#pragma once

#include <cstdint>

namespace bulwark {

// Remembers the state to return to, switches to the picture screen and loads file.
void showPicture(const char* file);

// One frame of the picture screen at tick (ms).
void pictureFrame(uint32_t tick);

}  // namespace bulwark
