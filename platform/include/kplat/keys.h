// kplat/keys.h - virtual-key codes and the process-wide key state.
//
// Keys keep the Windows virtual-key numbering, which the game's key handling
// and its input scripts are written in: letters are their upper-case character, digits their character,
// mouse buttons 1, 2 and 4. The state is fed by the game window's events and by
// the input script; any thread may read it.
#pragma once

#include <cstdint>
#include <string>

#include "kplat/api.h"

namespace kplat {

// Virtual-key codes (0..255) for the keys that have no character of their own.
// Letters are 'A'..'Z' (65..90), digits '0'..'9' (48..57).
constexpr uint8_t VK_LBUTTON = 0x01;
constexpr uint8_t VK_RBUTTON = 0x02;
constexpr uint8_t VK_MBUTTON = 0x04;
constexpr uint8_t VK_BACK = 0x08;
constexpr uint8_t VK_TAB = 0x09;
constexpr uint8_t VK_RETURN = 0x0D;
constexpr uint8_t VK_SHIFT = 0x10;
constexpr uint8_t VK_CONTROL = 0x11;
constexpr uint8_t VK_MENU = 0x12;  // Alt
constexpr uint8_t VK_PAUSE = 0x13;
constexpr uint8_t VK_CAPITAL = 0x14;
constexpr uint8_t VK_ESCAPE = 0x1B;
constexpr uint8_t VK_SPACE = 0x20;
constexpr uint8_t VK_PRIOR = 0x21;  // Page Up
constexpr uint8_t VK_NEXT = 0x22;   // Page Down
constexpr uint8_t VK_END = 0x23;
constexpr uint8_t VK_HOME = 0x24;
constexpr uint8_t VK_LEFT = 0x25;
constexpr uint8_t VK_UP = 0x26;
constexpr uint8_t VK_RIGHT = 0x27;
constexpr uint8_t VK_DOWN = 0x28;
constexpr uint8_t VK_SNAPSHOT = 0x2C;
constexpr uint8_t VK_INSERT = 0x2D;
constexpr uint8_t VK_DELETE = 0x2E;
constexpr uint8_t VK_LWIN = 0x5B;
constexpr uint8_t VK_RWIN = 0x5C;
constexpr uint8_t VK_APPS = 0x5D;
constexpr uint8_t VK_NUMPAD0 = 0x60;  // ..VK_NUMPAD9 = 0x69
constexpr uint8_t VK_MULTIPLY = 0x6A;
constexpr uint8_t VK_ADD = 0x6B;
constexpr uint8_t VK_SUBTRACT = 0x6D;
constexpr uint8_t VK_DECIMAL = 0x6E;
constexpr uint8_t VK_DIVIDE = 0x6F;
constexpr uint8_t VK_F1 = 0x70;
constexpr uint8_t VK_F2 = 0x71;
constexpr uint8_t VK_F3 = 0x72;
constexpr uint8_t VK_F4 = 0x73;
constexpr uint8_t VK_F5 = 0x74;
constexpr uint8_t VK_F6 = 0x75;
constexpr uint8_t VK_F7 = 0x76;
constexpr uint8_t VK_F8 = 0x77;
constexpr uint8_t VK_F9 = 0x78;
constexpr uint8_t VK_F10 = 0x79;
constexpr uint8_t VK_F11 = 0x7A;
constexpr uint8_t VK_F12 = 0x7B;
constexpr uint8_t VK_NUMLOCK = 0x90;
constexpr uint8_t VK_SCROLL = 0x91;
constexpr uint8_t VK_LSHIFT = 0xA0;
constexpr uint8_t VK_RSHIFT = 0xA1;
constexpr uint8_t VK_LCONTROL = 0xA2;
constexpr uint8_t VK_RCONTROL = 0xA3;
constexpr uint8_t VK_LMENU = 0xA4;
constexpr uint8_t VK_RMENU = 0xA5;
constexpr uint8_t VK_OEM_1 = 0xBA;       // ;:
constexpr uint8_t VK_OEM_PLUS = 0xBB;    // =+
constexpr uint8_t VK_OEM_COMMA = 0xBC;   // ,<
constexpr uint8_t VK_OEM_MINUS = 0xBD;   // -_
constexpr uint8_t VK_OEM_PERIOD = 0xBE;  // .>
constexpr uint8_t VK_OEM_2 = 0xBF;       // /?
constexpr uint8_t VK_OEM_3 = 0xC0;       // `~
constexpr uint8_t VK_OEM_4 = 0xDB;       // [{
constexpr uint8_t VK_OEM_5 = 0xDC;       // backslash |
constexpr uint8_t VK_OEM_6 = 0xDD;       // ]}
constexpr uint8_t VK_OEM_7 = 0xDE;       // '"
constexpr uint8_t VK_OEM_102 = 0xE2;     // the extra key beside left Shift

// 0x8000 while the key vk is held, else 0. Out-of-range codes read as not held.
KPLAT_API uint16_t asyncKeyState(int vk);

// Whether the key vk is held now (asyncKeyState's 0x8000 bit).
inline bool keyHeld(int vk) { return (asyncKeyState(vk) & 0x8000) != 0; }

// Copies all 256 key states into keys (caller's array of 256 bytes): 0x80 while
// held, else 0.
KPLAT_API void keyboardState(uint8_t keys[256]);

// Records that vk is held (down true) or released. The side-specific modifier
// codes (VK_LSHIFT, VK_RCONTROL, ...) also keep their generic code (VK_SHIFT,
// ...) held while either side is down; setting a generic code directly sets
// only that code. Codes outside 1..255 are ignored.
KPLAT_API void setKeyHeld(int vk, bool down);

// Releases every key (the window loses the focus, a test starts afresh).
KPLAT_API void releaseAllKeys();

// The virtual-key code of a key name as the input script and the dialog answers
// write it: "ESCAPE", "RETURN" (or "ENTER"), "SPACE", "LEFT", "F1", "A", "7",
// "SHIFT", ... (case-insensitive), or a number "0x41". 0 for an unknown name.
KPLAT_API int keyFromName(const char* name);

// The name keyFromName takes back to vk: its letter or digit, "F1" to "F12",
// the first name of the list above ("SPACE", "RETURN", "PAGEUP", "LCONTROL",
// ...), or "0xBA" for a key without one. Empty for codes outside 1..255.
KPLAT_API std::string keyName(int vk);

}  // namespace kplat
