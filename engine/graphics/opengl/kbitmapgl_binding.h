// kbitmapgl_binding.h - the image library, bound by name from the Engine folder.
#pragma once

#include <string>

#include "kbitmapgl.h"

namespace kplat {
struct Module;
}

struct KbitmapglApi {
#define KB_FUNCTION(result, name, ...) KB_FN_##name name = nullptr;
#include "kbitmapgl_functions.h"
    kplat::Module* module = nullptr;
};

// Loads "<engineFolder>\kbitmapgl.dll" and binds every function of
// kbitmapgl_functions.h; on failure shows the library's message box, leaves
// api empty and gives false.
bool bindKbitmapgl(const std::string& engineFolder, KbitmapglApi* api);
void unbindKbitmapgl(KbitmapglApi* api);
