// kplat/message_box.h - modal message boxes.
//
// A box is shown with SDL's message box. Without a display (SDL_VIDEODRIVER
// is "dummy" or "offscreen", or neither DISPLAY nor WAYLAND_DISPLAY is set)
// the caption and text go to standard error as "caption: text" and the call
// returns at once as if the first button (OK, or Yes) had been pressed.
//
// For tests: when KPLAT_MESSAGE_LOG names a file, every box appends one line
// "caption|text" to it (line breaks in the text written as "\n"), and an
// in-process hook can take the place of showing the box.
// Every function may be called from any thread; boxes are shown one at a time.
#pragma once

#include <functional>
#include <string>

#include "kplat/api.h"

namespace kplat {

enum class MessageBoxIcon { Error, Warning, Information };  // Error is the stop sign

enum class MessageBoxButtons { Ok, OkCancel, YesNo };

// Results as Windows numbers them.
inline constexpr int MESSAGE_BOX_OK = 1;
inline constexpr int MESSAGE_BOX_CANCEL = 2;
inline constexpr int MESSAGE_BOX_YES = 6;
inline constexpr int MESSAGE_BOX_NO = 7;

// Shows the box and waits until a button is pressed; returns its result
// (closing the box counts as Cancel or No, and as OK for a box with OK alone).
// Null caption or text count as empty.
KPLAT_API int showMessageBox(const char* caption, const char* text, MessageBoxIcon icon,
                             MessageBoxButtons buttons = MessageBoxButtons::Ok);

}  // namespace kplat
