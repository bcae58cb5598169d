// The "Bmp Save Options" dialog: its enabling rules and the modal dialog.
#pragma once

#include "kbitmapgl.h"

namespace kimage {

struct BmpOptionsEnabled {
    bool depth16 = true, depth32 = true;
    bool compression = true, bitFields = true, rle = true;
    bool palette = true;
    bool dither = true, method = true;
};

// Applies the dialog's rules after a change: fixes choices that are no longer
// allowed and says which controls are enabled.
BmpOptionsEnabled applyBmpOptionRules(KbBmpOptions& options);

// Shows the dialog over `parent` for `options`; true when it ended with OK
// (the choices are then in `options`, and in value 15 when "Default" was
// checked).
bool runBmpOptionsDialog(void* parent, KbBmpOptions& options);

}  // namespace kimage
