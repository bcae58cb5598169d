// Shared libraries by the game's names (dlopen), and the program's own file.
#include "kplat/modules.h"

#include <dlfcn.h>
#include <link.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "kplat/game_layout.h"
#include "kplat/paths.h"

namespace kplat {

namespace {

// Kept per thread, so a failed load on one thread cannot replace the message another thread is
// about to read with lastModuleError.
thread_local std::string t_lastError;

// The static is set on the first call, so later calls return the same handle. unloadModule and
// moduleFileName compare against it to recognise the program itself.
void* programHandle() {
    static void* handle = dlopen(nullptr, RTLD_NOW);
    return handle;
}

Module* asModule(void* handle) { return static_cast<Module*>(handle); }

// "name.dll" in any letter case becomes "name.so"; separators become '/'.
std::string platformName(std::string_view name) {
    std::string file = nativePath(name);
    constexpr std::string_view DLL = ".dll";
    // The strict size test leaves a bare ".dll" as it is. "Engine\KAudio.DLL" becomes
    // "Engine/KAudio.so": only the ending changes, and the letter case of the rest is left to
    // resolvePath.
    if (file.size() > DLL.size() && strcasecmp(file.c_str() + file.size() - DLL.size(), DLL.data()) == 0) {
        file.resize(file.size() - DLL.size());
        file += ".so";
    }
    return file;
}

std::string currentFolder() {
    std::vector<char> buffer(256);
    // ERANGE means the buffer was too small, so it doubles (256, 512, ...) until it passes
    // MAX_PATH_LENGTH. Any other failure gives an empty text, which openBelow takes as "no such
    // folder".
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE || buffer.size() > MAX_PATH_LENGTH) return {};
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

// Tries one file that exists; keeps the first loader message for the caller.
void* openExisting(const std::string& path) {
    if (path.empty() || !fileExists(path)) return nullptr;
    // RTLD_NOW makes unresolved functions fail here, where the error can be reported, instead of
    // at their first call. RTLD_LOCAL keeps the library's symbols from satisfying those of
    // libraries loaded later.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr && t_lastError.empty()) {
        const char* why = dlerror();
        t_lastError = why ? why : "cannot load " + path;
    }
    return handle;
}

void* openBelow(const std::string& folder, const std::string& file) {
    // With an empty folder the joined name would start with '/' and be looked up from the root.
    if (folder.empty()) return nullptr;
    return openExisting(resolvePath(folder + "/" + file));
}

// In an installed game the "Engine" folder of the game's names is the
// installed library folder ("Engine/kaudio.so" -> <prefix>/lib/bulwark/kaudio.so).
void* openInInstalledEngine(const std::string& file) {
    const GameLayout& layout = gameLayout();
    constexpr std::string_view ENGINE = "Engine/";
    if (!layout.installed || file.size() <= ENGINE.size() ||
        strncasecmp(file.c_str(), ENGINE.data(), ENGINE.size()) != 0) {
        return nullptr;
    }
    return openBelow(layout.engine, file.substr(ENGINE.size()));
}

}  // namespace

Module* loadModule(std::string_view name) {
    t_lastError.clear();
    // An embedded NUL would cut the name short in the C calls below. Refusing empty names also
    // makes file.front() valid.
    if (name.empty() || name.size() > MAX_PATH_LENGTH || name.find('\0') != std::string_view::npos) {
        t_lastError = "unusable library name";
        return nullptr;
    }
    std::string file = platformName(name);
    void* handle = nullptr;
    if (file.front() == '/') {
        handle = openExisting(resolvePath(file));
    } else if (file.find('/') != std::string::npos) {
        // The first candidate that loads wins: the installed engine folder, then the program's
        // folder, then the current one.
        handle = openInInstalledEngine(file);
        if (handle == nullptr) handle = openBelow(programFolder(), file);
        if (handle == nullptr) handle = openBelow(currentFolder(), file);
    } else {
        handle = openBelow(programFolder(), file);
        if (handle == nullptr) {
            // A name without '/' makes dlopen search the system's library paths instead of opening
            // a file relative to the current folder.
            handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (handle == nullptr && t_lastError.empty()) {
                const char* why = dlerror();
                t_lastError = why ? why : "library not found";
            }
        }
    }
    if (handle == nullptr) {
        // Still empty when no candidate file existed, since openExisting records a message only
        // for a file that failed to load.
        if (t_lastError.empty()) t_lastError = "library not found: " + file;
        return nullptr;
    }
    // An earlier candidate may have failed before a later one loaded; success must not leave its
    // message behind.
    t_lastError.clear();
    return asModule(handle);
}

void unloadModule(Module* module) {
    if (module == nullptr || module == asModule(programHandle())) return;
    dlclose(module);
}

void* findSymbol(Module* module, const char* name) {
    // glibc's dlsym takes a null handle as RTLD_DEFAULT and would search every global library.
    if (module == nullptr || name == nullptr) return nullptr;
    return dlsym(module, name);
}

Module* programModule() { return asModule(programHandle()); }

Module* moduleContaining(const void* address) {
    Dl_info info;
    link_map* map = nullptr;
    if (address == nullptr || dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 ||
        map == nullptr) {
        return nullptr;
    }
    // The loader lists the main program under an empty name.
    if (map->l_name == nullptr || map->l_name[0] == '\0') return programModule();
    // The handle of an already loaded library, without counting another load.
    void* handle = dlopen(map->l_name, RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return nullptr;
    // RTLD_NOLOAD still raises the reference count, so it is lowered again. The returned handle
    // therefore lives only as long as somebody else's load of the library.
    dlclose(handle);
    return asModule(handle);
}

std::string programFileName() {
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return {};
        // readlink cuts long targets silently and adds no terminator, so a completely filled
        // buffer counts as cut and is retried at twice the size.
        if (static_cast<std::size_t>(length) < buffer.size()) return std::string(buffer.data(), length);
        if (buffer.size() > MAX_PATH_LENGTH) return {};
        buffer.resize(buffer.size() * 2);
    }
}

std::string programFolder() {
    std::string file = programFileName();
    std::size_t cut = file.rfind('/');
    if (cut == std::string::npos) return {};
    // "/opt/game/run" gives "/opt/game"; for "/run" the cut is 0 and the root itself is returned,
    // not an empty text.
    return cut == 0 ? std::string("/") : file.substr(0, cut);
}

std::string moduleFileName(Module* module) {
    if (module == nullptr || module == programModule()) return programFileName();
    link_map* map = nullptr;
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return {};
    if (map->l_name == nullptr || map->l_name[0] == '\0') return programFileName();
    return map->l_name;
}

std::string lastModuleError() { return t_lastError; }

}  // namespace kplat
