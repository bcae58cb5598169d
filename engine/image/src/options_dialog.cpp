/*
 * Runs the modal dialog for BMP save options and keeps the choices consistent while the user
 * changes them. runBmpOptionsDialog works on a copy held in a Session: the copy is shown when the
 * dialog opens, and after a change the controls are read back into it, repaired by
 * applyBmpOptionRules and shown again. The caller's options are written only when the dialog ends
 * with OK.
 */
#include "options_dialog.h"

#include "kplat/dialog.h"
#include "values.h"

namespace kimage {

// Repairs o in place and returns the matching enable flags. The depth is settled before the
// palette, dither and method flags because they follow from it: 16 bits (index 3) under OS/2
// becomes 24 bits (index 4), which also disables dithering.
BmpOptionsEnabled applyBmpOptionRules(KbBmpOptions& o) {
    BmpOptionsEnabled e;
    // Out-of-range values fall back to Windows, 24 bits, the standard palette and Floyd Steinberg,
    // so show can add each value to a control id.
    if (o.header > 1) o.header = 0;
    if (o.depth > 5) o.depth = 4;
    if (o.palette > 2) o.palette = 0;
    if (o.method > 6) o.method = 1;
    o.dither = o.dither != 0;
    const bool os2 = o.header == 1;
    if (os2) {
        // The core header has no compression field and no 16 or 32 bits;
        // the compression choice stays for a return to Windows (the
        // writer ignores it under OS/2).
        e.depth16 = e.depth32 = false;
        e.compression = e.bitFields = e.rle = false;
        if (o.depth == 3 || o.depth == 5) o.depth = 4;
        if (o.compression > 2) o.compression = 0;
    } else {
        // Bit fields need 16 or 32 bits and RLE needs 4 or 8, so RLE chosen at 8 bits drops to no
        // compression when the depth changes to 24.
        e.bitFields = o.depth == 3 || o.depth == 5;
        e.rle = o.depth == 1 || o.depth == 2;
        if ((o.compression == 1 && !e.bitFields) || (o.compression == 2 && !e.rle) || o.compression > 2)
            o.compression = 0;
    }
    e.palette = o.depth <= 2;
    // Depths up to 16 bits can be dithered; the method list also needs the dither box itself to be
    // checked.
    e.dither = o.depth <= 3;
    e.method = e.dither && o.dither != 0;
    return e;
}

namespace {

// Control ids of the dialog.
enum : int32_t {
    ID_WINDOWS = 102,
    ID_OS2 = 103,
    ID_DEPTH = 111,        // 111..116: 1, 4, 8, 16, 24, 32 bits
    ID_PALETTE = 121,      // 121..123: standard, optimized, greyscale
    ID_COMPRESSION = 131,  // 131..133: none, bit fields, RLE
    ID_DITHER = 141,
    ID_METHOD_LABEL = 142,
    ID_METHOD = 143,
    ID_DEFAULT = 150,
};

// The position in this list is the value kept in KbBmpOptions::method, so the order here and the
// limit of 6 in the rules and in read belong together.
const char* const METHOD_NAMES[7] = {"Nearest color",          "Floyd Steinberg",   "Stucki", "Sierra",
                                     "Jarvis, Judice & Ninke", "Stevenson & Arche", "Burkes"};

using kplat::ControlKind;
using kplat::DialogControl;

constexpr DialogControl radio(int32_t id, int16_t x, int16_t y, const char* text, bool first = false) {
    return DialogControl{ControlKind::RadioButton, id, x, y, 76, 10, text, first};
}

// The buttons of a set keep consecutive ids in the order of the option values, because show and
// selectedOf turn a value into an id by adding it to the set's first id.
const DialogControl CONTROLS[] = {
    {ControlKind::GroupBox, -1, 7, 7, 88, 40, "&File Format"},
    radio(ID_WINDOWS, 14, 19, "&Windows", true),
    radio(ID_OS2, 14, 31, "&OS2"),
    {ControlKind::GroupBox, -1, 7, 52, 88, 84, "&Color Depth"},
    radio(ID_DEPTH + 0, 14, 64, "&1 bit", true),
    radio(ID_DEPTH + 1, 14, 76, "&4 bits"),
    radio(ID_DEPTH + 2, 14, 88, "&8 bits"),
    radio(ID_DEPTH + 3, 14, 100, "1&6 bits"),
    radio(ID_DEPTH + 4, 14, 112, "&24 bits"),
    radio(ID_DEPTH + 5, 14, 124, "&32 bits"),
    {ControlKind::GroupBox, -1, 102, 7, 88, 52, "&Palette"},
    radio(ID_PALETTE + 0, 109, 19, "&Standard", true),
    radio(ID_PALETTE + 1, 109, 31, "&Optimized"),
    radio(ID_PALETTE + 2, 109, 43, "&Grayscale"),
    {ControlKind::GroupBox, -1, 102, 64, 88, 52, "&Compression"},
    radio(ID_COMPRESSION + 0, 109, 76, "RGB (&no)", true),
    radio(ID_COMPRESSION + 1, 109, 88, "&Bitfields"),
    radio(ID_COMPRESSION + 2, 109, 100, "R&LE"),
    {ControlKind::GroupBox, -1, 7, 140, 183, 46, "Dithering"},
    {ControlKind::CheckBox, ID_DITHER, 14, 152, 80, 10, "&Dither Enabled"},
    {ControlKind::Text, ID_METHOD_LABEL, 14, 166, 80, 8, "&Error Diffusion"},
    {ControlKind::ListBox, ID_METHOD, 100, 150, 83, 32, nullptr, false, METHOD_NAMES, 7},
    {ControlKind::CheckBox, ID_DEFAULT, 7, 194, 60, 10, "Default"},
    {ControlKind::DefaultPushButton, kplat::DIALOG_OK, 84, 191, 50, 14, "OK"},
    {ControlKind::PushButton, kplat::DIALOG_CANCEL, 140, 191, 50, 14, "Cancel"},
};

// The working copy handed to the callbacks as their user pointer. It lives on the stack of
// runBmpOptionsDialog while the dialog runs.
struct Session {
    KbBmpOptions options;
    bool makeDefault = false;
};

// Returns the offset of the first checked button among count consecutive ids; with none checked,
// the callers' fallback keeps the value held so far.
int32_t selectedOf(kplat::Dialog* d, int32_t first, int32_t count, int32_t fallback) {
    for (int32_t i = 0; i < count; ++i)
        if (kplat::dialogControlState(d, first + i) == 1) return i;
    return fallback;
}

// Shows the options in the controls and enables what the rules allow.
void show(kplat::Dialog* d, Session& s) {
    // The rules run on the session itself, so a choice that has just become invalid is already
    // replaced when the buttons are set below.
    BmpOptionsEnabled e = applyBmpOptionRules(s.options);
    const KbBmpOptions& o = s.options;
    kplat::setDialogControlState(d, o.header == 1 ? ID_OS2 : ID_WINDOWS, 1);
    kplat::setDialogControlState(d, ID_DEPTH + o.depth, 1);
    kplat::setDialogControlState(d, ID_PALETTE + o.palette, 1);
    kplat::setDialogControlState(d, ID_COMPRESSION + o.compression, 1);
    kplat::setDialogControlState(d, ID_DITHER, o.dither);
    kplat::setDialogControlState(d, ID_METHOD, o.method);
    kplat::enableDialogControl(d, ID_DEPTH + 3, e.depth16);
    kplat::enableDialogControl(d, ID_DEPTH + 5, e.depth32);
    kplat::enableDialogControl(d, ID_COMPRESSION + 0, e.compression);
    kplat::enableDialogControl(d, ID_COMPRESSION + 1, e.compression && e.bitFields);
    kplat::enableDialogControl(d, ID_COMPRESSION + 2, e.compression && e.rle);
    for (int32_t i = 0; i < 3; ++i) kplat::enableDialogControl(d, ID_PALETTE + i, e.palette);
    kplat::enableDialogControl(d, ID_DITHER, e.dither);
    kplat::enableDialogControl(d, ID_METHOD_LABEL, e.method);
    kplat::enableDialogControl(d, ID_METHOD, e.method);
}

void read(kplat::Dialog* d, Session& s) {
    KbBmpOptions& o = s.options;
    o.header = kplat::dialogControlState(d, ID_OS2) == 1 ? 1 : 0;
    o.depth = uint8_t(selectedOf(d, ID_DEPTH, 6, o.depth));
    o.palette = uint8_t(selectedOf(d, ID_PALETTE, 3, o.palette));
    o.compression = uint8_t(selectedOf(d, ID_COMPRESSION, 3, o.compression));
    o.dither = kplat::dialogControlState(d, ID_DITHER) == 1 ? 1 : 0;
    int32_t method = kplat::dialogControlState(d, ID_METHOD);
    // A list state outside 0..6 leaves the earlier method in place.
    if (method >= 0 && method <= 6) o.method = uint8_t(method);
    s.makeDefault = kplat::dialogControlState(d, ID_DEFAULT) == 1;
}

void onInit(kplat::Dialog* d, void* user) { show(d, *static_cast<Session*>(user)); }

void onChanged(kplat::Dialog* d, int32_t id, void* user) {
    Session& s = *static_cast<Session*>(user);
    read(d, s);
    // OK and Cancel are read but not shown again, so the rules have not yet run on the last values
    // read; runBmpOptionsDialog applies them after OK.
    if (id != kplat::DIALOG_OK && id != kplat::DIALOG_CANCEL) show(d, s);
}

}  // namespace

bool runBmpOptionsDialog(void* parent, KbBmpOptions& options) {
    // kplat places its dialogs over the game window, the only parent there is.
    (void)parent;
    Session s{options};
    const kplat::DialogTemplate dialog{"Bmp Save Options", 197, 212, CONTROLS,
                                       int32_t(sizeof CONTROLS / sizeof CONTROLS[0])};
    kplat::DialogCallbacks callbacks;
    callbacks.init = onInit;
    callbacks.changed = onChanged;
    callbacks.user = &s;
    if (kplat::runDialog(dialog, &callbacks) != kplat::DIALOG_OK) return false;
    applyBmpOptionRules(s.options);
    options = s.options;
    // The stored default changes only after OK, and gets the same repaired options as the caller.
    if (s.makeDefault) values().bmpOptions = s.options;
    return true;
}

}  // namespace kimage
