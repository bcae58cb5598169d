// Loading and unloading the library: the project directory, the log, binding
// the image library; the functions that need no display.
#include <new>

#include "gl_state.h"
#include "kplat/game_layout.h"
#include "kplat/modules.h"
#include "kplat/user_files.h"
#include "project_dir.h"
#include "version_info.h"

// The state lives in storage of its own that no exit handler destroys: a host
// that returns from main without klRelease runs the exit handlers (which
// destroy function-local statics) before the library's unload below, and the
// unload still needs the state. The unload destroys it itself, last.
alignas(GLState) unsigned char g_stateStorage[sizeof(GLState)];

GLState& gls() {
    static GLState* const state = new (g_stateStorage) GLState;
    return *state;
}

namespace {

// The library cannot refuse to load from here; without its image library it
// reports a version of 0 instead, which callers refuse like a failed load.
__attribute__((constructor)) void loadLibrary() {
    GLState& s = gls();
    const kplat::GameLayout& layout = kplat::gameLayout();
    s.projectDir = layout.root;
    s.engineDir = layout.engine;
    s.log.setPath(kplat::libraryLogPath(s.engineDir, "k2d_log.txt").c_str());
    s.log.write(("ProjectPath : " + s.projectDir).c_str());
    s.imageLibraryBound = bindKbitmapgl(s.engineDir, &s.kb);
    if (!s.imageLibraryBound) return;
    s.kb.kbSetValue(KB_VALUE_Y_FROM_TOP, 1);
    s.kb.kbSetValue(KB_VALUE_DITHER, 0);
    s.kb.kbSetValue(KB_VALUE_OUT_FORMAT, KB_FORMAT_RGBA32);
    s.kb.kbSetValue(KB_VALUE_COLOR_ORDER, 1);
    s.kb.kbSetValue(KB_VALUE_RECT_MODE, 2);
}

__attribute__((destructor)) void unloadLibrary() {
    klRelease();
    releaseAllBitmaps();
    unbindKbitmapgl(&gls().kb);
    gls().imageLibraryBound = false;
    gls().~GLState();
}

}  // namespace

extern "C" {

KL_API int32_t klGetVersion(KlVersionInfo* info) {
    return reportVersion(gls().imageLibraryBound, info, "OpenGL 1.1 renderer");
}

KL_API uint32_t klColor(uint32_t red, uint32_t green, uint32_t blue) { return packColor(red, green, blue); }

KL_API int32_t klGetState(void) { return gls().initialized; }

KL_API int32_t klGetProjectDir(char* buffer, uint32_t size) { return copyProjectDir(gls().projectDir, buffer, size); }

KL_API void klWriteLog(const char* text) {
    if (text != nullptr) gls().log.write(text);
}

}  // extern "C"
