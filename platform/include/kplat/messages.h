// kplat/messages.h - the process-wide message queue of the game window.
//
// Messages carry the numbers and parameter layouts of the Windows messages the
// game's design names, so the graphics library's window procedure reads them
// as written there. The queue is filled by the window's events, by the input
// script (KPLAT_INPUT_SCRIPT) and by postMessage/postQuitMessage; it is read on
// the thread that created the window. Posting is allowed from any thread.
#pragma once

#include <cstdint>

#include "kplat/api.h"

namespace kplat {

struct Window;

// Message numbers.
constexpr uint32_t MSG_MOVE = 0x0003;         // lParam: client left (low 16) and top (high 16), screen pixels
constexpr uint32_t MSG_SIZE = 0x0005;         // wParam SIZE_*; lParam: client width (low) and height (high)
constexpr uint32_t MSG_CLOSE = 0x0010;        // the close box was pressed
constexpr uint32_t MSG_QUIT = 0x0012;         // wParam: the exit code; window null
constexpr uint32_t MSG_ACTIVATEAPP = 0x001C;  // wParam 1: the application became active, 0: inactive
constexpr uint32_t MSG_KEYDOWN = 0x0100;      // wParam: virtual key; lParam: see KEY_*
constexpr uint32_t MSG_KEYUP = 0x0101;
constexpr uint32_t MSG_MOUSEMOVE = 0x0200;  // wParam: MK_* flags; lParam: packPoint(x, y)
constexpr uint32_t MSG_LBUTTONDOWN = 0x0201;
constexpr uint32_t MSG_LBUTTONUP = 0x0202;
constexpr uint32_t MSG_RBUTTONDOWN = 0x0204;
constexpr uint32_t MSG_RBUTTONUP = 0x0205;

// wParam of MSG_SIZE.
constexpr uintptr_t SIZE_RESTORED = 0;
constexpr uintptr_t SIZE_MINIMIZED = 1;
constexpr uintptr_t SIZE_MAXIMIZED = 2;

// wParam of the mouse messages: what is held after the event.
constexpr uintptr_t MK_LBUTTON = 0x01;
constexpr uintptr_t MK_RBUTTON = 0x02;
constexpr uintptr_t MK_SHIFT = 0x04;
constexpr uintptr_t MK_CONTROL = 0x08;
constexpr uintptr_t MK_MBUTTON = 0x10;

// lParam of the key messages: a repeat count of 1 in bits 0..15, KEY_WAS_DOWN
// when the key was already held (an auto-repeat, and every key-up), KEY_UP on
// key-up. Modifier keys arrive as VK_SHIFT, VK_CONTROL and VK_MENU.
constexpr intptr_t KEY_WAS_DOWN = intptr_t{1} << 30;
constexpr intptr_t KEY_UP = intptr_t{1} << 31;

// Mouse positions are in the window's back-buffer pixels (its logical size),
// 0..width-1 and 0..height-1, packed as unsigned 16-bit halves.
constexpr intptr_t packPoint(int x, int y) {
    return static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(x)) |
                                 (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16));
}
constexpr int pointX(intptr_t lParam) { return static_cast<int>(lParam & 0xFFFF); }
constexpr int pointY(intptr_t lParam) { return static_cast<int>((lParam >> 16) & 0xFFFF); }

struct Message {
    Window* window;    // the target window; null for MSG_QUIT
    uint32_t message;  // MSG_*
    uintptr_t wParam;
    intptr_t lParam;
    uint32_t time;  // tickCount() when it was queued, ms
};

// Copies the first waiting message into *out (when out is not null) without
// removing it and returns true. When none is waiting it returns false, and
// that counts as the frame loop going round: virtualFrameStep() advances the
// virtual clock and the input script's frame number goes up by one.
KPLAT_API bool peekMessage(Message* out);

// Removes the first waiting message into *out (may be null to drop it); false
// when the queue is empty. Never waits, never counts a frame.
KPLAT_API bool takeMessage(Message* out);

// Blocks until a message is waiting (true) or timeoutMs milliseconds of real
// time have passed (false). On the virtual clock, pending time-stamped events
// of the input script are brought forward by advancing the clock to them.
constexpr uint32_t WAIT_FOREVER = 0xFFFFFFFFu;
KPLAT_API bool waitMessage(uint32_t timeoutMs = WAIT_FOREVER);

// Waits on the real clock until a message is waiting or maxMs milliseconds have
// passed, whichever comes first. A frame loop calls it when a frame has nothing
// new to show before a known time (the next game step, the next menu update), so
// an idle game sleeps instead of spinning. On the virtual clock it returns at
// once: there time moves only as the frame loop goes round, and every round
// stays as it was.
KPLAT_API void idleUntilMessage(uint32_t maxMs);

// Calls the procedure of message.window with the message and returns its
// result; 0 when the message has no window or the window has no procedure.
KPLAT_API intptr_t dispatchMessage(const Message& message);

// Appends a message for window (may be null). False when window is neither
// null nor a live window.
KPLAT_API bool postMessage(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Appends MSG_QUIT with exitCode in wParam (as an unsigned value; read it back
// with static_cast<int>).
KPLAT_API void postQuitMessage(int exitCode);

}  // namespace kplat
