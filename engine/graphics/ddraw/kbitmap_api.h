// kbitmap_api.h - the small image library (kbitmap.h) as the software backend
// binds it by name at load: one pointer per function of kbitmap_functions.h.
#pragma once

#include "kbitmap.h"

namespace kplat {
struct Module;
}

struct KBitmapApi {
    kplat::Module* module = nullptr;
    bool fromEngineFolder = false;
#define KBM_FUNCTION(result, name, ...) KBM_FN_##name name = nullptr;
#include "kbitmap_functions.h"
};
