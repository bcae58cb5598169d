#include "options_dialog.h"

namespace kimage {

BmpOptionsEnabled applyBmpOptionRules(KbBmpOptions& o) {
    BmpOptionsEnabled e;
    const bool os2 = o.header == 1;
    if (os2) {
        e.depth16 = e.depth32 = false;
        e.compression = e.bitFields = e.rle = false;
        if (o.depth == 3 || o.depth == 5) o.depth = 4;
        o.compression = 0;
    } else {
        e.bitFields = o.depth == 3 || o.depth == 5;
        e.rle = o.depth == 1 || o.depth == 2;
        if ((o.compression == 1 && !e.bitFields) || (o.compression == 2 && !e.rle) || o.compression > 2)
            o.compression = 0;
    }
    e.palette = o.depth <= 2;
    e.dither = o.depth <= 3;
    e.method = e.dither && o.dither != 0;
    return e;
}

bool runBmpOptionsDialog(void* parent, KbBmpOptions& options) {
    // The platform's modal dialogs are connected here once they exist.
    (void)parent;
    (void)options;
    return false;
}

}  // namespace kimage
