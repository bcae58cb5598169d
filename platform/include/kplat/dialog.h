// kplat/dialog.h - modal dialogs built from a template of controls.
//
// The template lists the controls with their place in dialog units, which
// convert to pixels with the system font's average character width (x / 4)
// and height (y / 8), as on Windows. kplat draws the dialog in a window of its
// own with the system font and runs it until a push button, Enter (the default
// button), Escape or the close box ends it; runDialog returns the id of the
// button that closed it (DIALOG_CANCEL for Escape and the close box).
//
// Keyboard: Tab / Shift+Tab move the focus, Space toggles or presses the
// focused control, the arrows move within a radio group or a list, Alt+letter
// (or the letter alone) acts on the control whose text marks that letter with
// '&' ("&Windows"; "&&" is a literal '&').
//
// KPLAT_DIALOG_ANSWER answers dialogs without showing them (tests and headless
// runs), see the README; without a display and without an answer a dialog
// returns DIALOG_CANCEL at once and says so on standard error.
//
// Everything here runs on the window thread; the callbacks are called from
// within runDialog.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kplat/api.h"

namespace kplat {

constexpr int32_t DIALOG_OK = 1;
constexpr int32_t DIALOG_CANCEL = 2;

enum class ControlKind : uint8_t {
    CheckBox,           // state 0 or 1, toggled by the player
    PushButton,         // ends the dialog with its id
    DefaultPushButton,  // the same, and Enter presses it
    GroupBox,           // a titled frame; its mnemonic moves the focus into it
    RadioButton,        // state 0 or 1; one per group is set
    ListBox,            // state: the selected item, -1 for none
    Picture,            // an image, drawn centred in its rectangle
    Text,               // a label; its mnemonic moves the focus to the next control
};

struct DialogControl {
    ControlKind kind;
    int32_t id;                   // how callbacks address it; -1 for none
    int16_t x, y, width, height;  // dialog units
    const char* text;             // Latin-1 with '&' mnemonics; null for none
    // Radio buttons: consecutive radio buttons form a group; true starts a new
    // group at this one.
    bool startsGroup = false;
    // List boxes: the item texts (copied when the dialog starts).
    const char* const* items = nullptr;
    int32_t itemCount = 0;
    // Pictures: a BMP without its 14-byte file header (an info header, an
    // optional palette, the rows), 8, 24 or 32 bits uncompressed...
    const uint8_t* bitmap = nullptr;
    size_t bitmapSize = 0;
    // ...or an image already decoded: width x height pixels 0xAARRGGBB, rows
    // top-down. Both are read while the dialog starts and not kept.
    const uint32_t* pixels = nullptr;
    int32_t pixelsWidth = 0, pixelsHeight = 0;
};

struct DialogTemplate {
    const char* title;      // Latin-1; null or "" for none
    int16_t width, height;  // dialog units
    const DialogControl* controls;
    int32_t controlCount;
};

// The running dialog, handed to the callbacks.
struct Dialog;

struct DialogCallbacks {
    // Once before the dialog is shown: set the controls' first states.
    void (*init)(Dialog* dialog, void* user) = nullptr;
    // After the player changed a check box, radio button or list selection, or
    // pressed a push button (before the dialog ends on it), with that control's
    // id; DIALOG_CANCEL also for Escape and the close box.
    void (*changed)(Dialog* dialog, int32_t id, void* user) = nullptr;
    void* user = nullptr;
};

// Runs the dialog modally and returns the id that ended it. callbacks may be
// null. A template without controls or with a size below 1 x 1 returns
// DIALOG_CANCEL (reported on stderr).
KPLAT_API int32_t runDialog(const DialogTemplate& dialogTemplate, const DialogCallbacks* callbacks);

// While the dialog runs (in its callbacks):

// Check boxes and radio buttons: 1 set, 0 clear; list boxes: the selected
// item or -1; other controls 0. -1 for an unknown id.
KPLAT_API int32_t dialogControlState(Dialog* dialog, int32_t id);

// Sets a state as dialogControlState reads it; setting a radio button clears
// the others of its group. Does not call `changed`. False for an unknown id or
// a state the control cannot take.
KPLAT_API bool setDialogControlState(Dialog* dialog, int32_t id, int32_t state);

// Enables or disables a control (a disabled one is greyed and ignores input).
KPLAT_API bool enableDialogControl(Dialog* dialog, int32_t id, bool enabled);
KPLAT_API bool isDialogControlEnabled(Dialog* dialog, int32_t id);

// Ends the dialog with result once the callback returns.
KPLAT_API void endDialog(Dialog* dialog, int32_t result);

}  // namespace kplat
