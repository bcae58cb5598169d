// Loading and unloading the library: binding the image library, the log and
// the project directory; the functions that need no display.
#include <strings.h>

#include <new>

#include "k2d_state.h"
#include "kplat/game_layout.h"
#include "kplat/modules.h"
#include "kplat/paths.h"
#include "kplat/user_files.h"
#include "message_box.h"
#include "project_dir.h"
#include "version_info.h"

// The state lives in storage of its own that no exit handler destroys: a host
// that returns from main without klRelease runs the exit handlers (which
// destroy function-local statics) before the library's unload below, and the
// unload still needs the state. The unload destroys it itself, last.
alignas(K2DState) unsigned char g_stateStorage[sizeof(K2DState)];

K2DState& k2d() {
    static K2DState* const state = new (g_stateStorage) K2DState;
    return *state;
}

namespace {

// The plain name also finds the library in the Engine folder beside the
// program, through the libraries' own search path; that is the engine folder
// all the same, and the project directory is its parent.
bool foundInEngineFolder(const std::string& moduleFile) {
    const std::string folder = folderOf(moduleFile);
    if (folder == kplat::programFolder()) return false;
    const std::string name = kplat::fileNameOf(folder);
    return name.size() == 6 && strncasecmp(name.c_str(), "Engine", 6) == 0;
}

bool bindImageLibrary(KBitmapApi* api) {
    kplat::Module* module = kplat::loadModule("kbitmap.dll");
    bool fromEngine = false;
    if (module == nullptr) {
        module = kplat::loadModule("Engine/kbitmap.dll");
        fromEngine = true;
    }
    if (module == nullptr) {
        showLibraryError("Can't load ' kbitmap.dll ' library.");
        return false;
    }
    bool complete = true;
#define KBM_FUNCTION(result, name, ...)                                            \
    api->name = reinterpret_cast<KBM_FN_##name>(kplat::findSymbol(module, #name)); \
    complete = complete && api->name != nullptr;
#include "kbitmap_functions.h"
    if (!complete) {
        kplat::unloadModule(module);
        *api = KBitmapApi{};
        showLibraryError("Invalid ' kbitmap.dll ' library version.");
        return false;
    }
    api->module = module;
    api->fromEngineFolder = fromEngine || foundInEngineFolder(kplat::moduleFileName(module));
    return true;
}

// The library cannot refuse to load from here; without its image library it
// reports a version of 0 instead, which callers refuse like a failed load.
__attribute__((constructor)) void loadLibrary() {
    K2DState& s = k2d();
    s.imageLibraryBound = bindImageLibrary(&s.kbitmap);
    if (!s.imageLibraryBound) return;
    const std::string moduleFile = kplat::moduleFileName(s.kbitmap.module);
    const std::string folder = folderOf(moduleFile);
    s.log.setPath(kplat::libraryLogPath(folder, "kestrel_log.txt").c_str());
    // The installed library folder is no child of the project directory.
    const kplat::GameLayout& layout = kplat::gameLayout();
    s.projectDir = layout.installed && folder == layout.engine
                       ? layout.root
                       : projectDirFromModule(moduleFile, s.kbitmap.fromEngineFolder);
    s.log.write(("ProjectPath : " + s.projectDir).c_str());
}

__attribute__((destructor)) void unloadLibrary() {
    klRelease();
    releaseAllBitmaps();  // alpha-only maps loaded before any display
    K2DState& s = k2d();
    if (s.kbitmap.module != nullptr) kplat::unloadModule(s.kbitmap.module);
    s.kbitmap = KBitmapApi{};
    s.imageLibraryBound = false;
    s.~K2DState();
}

}  // namespace

extern "C" {

KL_API int32_t klGetVersion(KlVersionInfo* info) {
    return reportVersion(k2d().imageLibraryBound, info, "Software renderer on kplat surfaces");
}

KL_API uint32_t klColor(uint32_t red, uint32_t green, uint32_t blue) { return packColor(red, green, blue); }

KL_API int32_t klGetState(void) { return k2d().initialized; }

KL_API int32_t klGetProjectDir(char* buffer, uint32_t size) { return copyProjectDir(k2d().projectDir, buffer, size); }

KL_API void klWriteLog(const char* text) {
    if (text != nullptr) k2d().log.write(text);
}

KL_API void* klDX7GetParam(uint32_t which) {
    K2DState& s = k2d();
    switch (which) {
        case KL_PARAM_DEVICE: return s.display;
        case KL_PARAM_PRIMARY: return s.primary;
        case KL_PARAM_BACKBUFFER:
        case KL_PARAM_BACKBUFFER2: return s.backBuffer;
        default: return nullptr;
    }
}

}  // extern "C"
