// kplat/modules.h - shared libraries loaded at run time, and the program's file.
//
// Libraries are named as the game names them: "k2dlib.dll", "Engine/kaudio.dll".
// A ".dll" ending in any letter case stands for the platform's ".so", and the
// names are resolved like every other path (kplat/paths.h): '\' or '/' and
// any letter case. Where a name is looked for:
//   - a bare name ("k2dlib.dll"): the program's own folder, then the system's
//     library search (LD_LIBRARY_PATH, the system folders);
//   - a relative name with a folder ("Engine/kaudio.dll"): below the program's
//     folder, then below the current folder; in an installed game a name in
//     "Engine/" is first looked for in the installed library folder
//     (kplat/game_layout.h);
//   - an absolute name: there only.
//
// Module is an opaque handle. Loading a library that is already loaded gives
// the same handle again and counts one more load; each loadModule() is ended
// by one unloadModule(), and the library leaves memory with the last one.
// Every function may be called from any thread.
#pragma once

#include <string>
#include <string_view>

#include "kplat/api.h"

namespace kplat {

struct Module;

// Loads the library; null when it is not found or cannot be loaded (then
// lastModuleError() says why). The caller owns one load of the handle.
KPLAT_API Module* loadModule(std::string_view name);

// Ends one load of the module. The program's own handle and null are ignored.
KPLAT_API void unloadModule(Module* module);

// The address of the exported function or variable, or null when the module
// is null or does not export that name.
KPLAT_API void* findSymbol(Module* module, const char* name);

// The handle of the program itself; never null and never unloaded.
KPLAT_API Module* programModule();

// The module whose code or data holds address (a library uses the address of
// one of its own functions to find its file), or null. The handle is not an
// extra load: it stays valid while that module stays loaded.
KPLAT_API Module* moduleContaining(const void* address);

// Full file name of the running program ("/opt/bulwark/bulwark"); empty only
// when the system does not tell.
KPLAT_API std::string programFileName();

// The folder of programFileName(), without a trailing separator.
KPLAT_API std::string programFolder();

// Full file name of a loaded module (a handle kplat gave out, still loaded),
// programFileName() for the program's handle or null.
KPLAT_API std::string moduleFileName(Module* module);

// Why the last loadModule() on this thread failed (text of the system's
// loader, or a short reason); empty after a success.
KPLAT_API std::string lastModuleError();

}  // namespace kplat
