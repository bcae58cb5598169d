// A host that opens the display, makes a bitmap and returns from main without
// klRelease: the library's unload then runs after the exit handlers and must
// still end the process cleanly (exit code 0, no crash).
#include <cstdio>

#include "k2dlib.h"
#include "kplat/modules.h"

int main() {
    kplat::Module* image = kplat::loadModule(KBITMAP_DOUBLE);
    kplat::Module* library = kplat::loadModule(BULWARK_ENGINE_DIR "/k2dlib.dll");
    if (image == nullptr || library == nullptr) {
        std::fprintf(stderr, "cannot load: %s\n", kplat::lastModuleError().c_str());
        return 2;
    }
    auto init = reinterpret_cast<KL_FN_klInitWindowMode>(kplat::findSymbol(library, "klInitWindowMode"));
    auto create = reinterpret_cast<KL_FN_klCreateBitmap>(kplat::findSymbol(library, "klCreateBitmap"));
    if (init == nullptr || create == nullptr || init(0, 0, 64, 48, 0, nullptr) != 1 || create(8, 8, 0) == nullptr) {
        std::fprintf(stderr, "cannot open the display\n");
        return 3;
    }
    return 0;
}
