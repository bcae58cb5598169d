// keymap.h - translation of SDL's key codes to virtual-key codes (internal).
//
// Plain integers so that tests can call it without SDL's types; exported for the
// tests only.
#pragma once

#include <cstdint>

#include "kplat/api.h"

namespace kplat {

// The virtual-key code for an SDL key event: keycode is SDL_Keycode, scancode
// SDL_Scancode. Letters follow the keyboard layout (the keycode); every other
// key is taken by its position (the scancode), so the digit row stays 48..57 on
// layouts where the digits need Shift. 0 when the key has no code.
KPLAT_API int virtualKeyFromSdl(int32_t keycode, int32_t scancode);

}  // namespace kplat
