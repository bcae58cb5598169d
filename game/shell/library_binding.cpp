/*
 * Binds a library that is loaded at run time. The bind functions load the module, resolve the
 * entry names into a local array of addresses, and copy those addresses into the typed fields of a
 * binding record by expanding an included function list. The name table, the array and that list
 * must keep the same order, because position alone joins a name to its field. A refused library
 * goes through the same release function as a normal shutdown, which leaves the record empty.
 */
#include "library_binding.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "kplat/message_box.h"
#include "kplat/modules.h"

namespace bulwark {

namespace {

// The pointer type comes from the field, so the cast is unchecked: a signature in the function
// list that differs from the library's shows up when the function is called, not here.
template <typename Fn>
void take(Fn& field, void* symbol) {
    field = reinterpret_cast<Fn>(symbol);
}

template <typename Fn>
void* address(Fn field) {
    return reinterpret_cast<void*>(field);
}

// "Engine/kaudio.dll" -> "kaudio.dll"
std::string fileNameOf(const char* name) {
    const std::string text(name);
    const std::size_t cut = text.find_last_of("\\/");
    return cut == std::string::npos ? text : text.substr(cut + 1);
}

void showError(const std::string& text) {
    kplat::showMessageBox(ERROR_CAPTION, text.c_str(), kplat::MessageBoxIcon::Error);
}

// "library not found: Engine/kaudio.so" -> "Engine/kaudio.so: no such file";
// the loader's own texts name their file already.
std::string readableLoadError(const std::string& why) {
    static constexpr std::string_view NOT_FOUND = "library not found: ";
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    if (why.rfind(NOT_FOUND, 0) == 0) return why.substr(NOT_FOUND.size()) + ": no such file";
    return why.empty() ? std::string("not found") : why;
}

bool isNotFound(const std::string& why) {
    return why.empty() || why.rfind("library not found", 0) == 0 || why.find("No such file") != std::string::npos;
}

// Loads the library by its name, then below Engine/. On failure `why` names the
// file looked for and the reason: a file that is there but cannot be loaded
// (wrong architecture, missing symbols) is the reason that matters most.
kplat::Module* loadByName(const char* name, std::string* why) {
    kplat::Module* module = kplat::loadModule(name);
    if (module) return module;
    // Copied before the second attempt, because the same call then reports that attempt's error.
    const std::string first = kplat::lastModuleError();
    module = kplat::loadModule(std::string("Engine/") + name);
    if (module) return module;
    const std::string second = kplat::lastModuleError();
    // If the bare name gave a wrong architecture and Engine/ gave no file, the first reason is
    // reported. If neither place has the file, the second is, and it names the Engine/ path.
    if (why) *why = readableLoadError(!isNotFound(first) && isNotFound(second) ? first : second);
    return nullptr;
}

// "Can't load kaudio.dll (Engine/kaudio.so: no such file)".
std::string cantLoad(const char* name, const std::string& why) {
    return std::string("Can't load ") + name + " (" + why + ")";
}

// What makes a bound library unusable: the first entry point it lacks, or its
// version when that is too old.
template <std::size_t N>
std::string invalidDetail(kplat::Module* module, const char* const (&names)[N], void* const (&symbols)[N],
                          int32_t version, int32_t minimum) {
    std::string file = kplat::moduleFileName(module);
    for (std::size_t i = 0; i < N; ++i) {
        if (!symbols[i]) return file + ": no entry point " + names[i];
    }
    // The fixed text takes 32 characters and two 32-bit numbers at most 8 hex digits each, so 48
    // and the terminator fit.
    char text[64];
    std::snprintf(text, sizeof text, ": version 0x%X, 0x%X or later needed", static_cast<unsigned>(version),
                  static_cast<unsigned>(minimum));
    return file + text;
}

// Looks every name up (none skipped after a miss); true when all were found.
template <std::size_t N>
bool lookUpAll(kplat::Module* module, const char* const (&names)[N], void* (&symbols)[N]) {
    bool all = true;
    for (std::size_t i = 0; i < N; ++i) {
        // Each slot is written, with null for a miss, so callers may pass an uninitialised array
        // and test it afterwards.
        symbols[i] = kplat::findSymbol(module, names[i]);
        if (!symbols[i]) all = false;
    }
    return all;
}

}  // namespace

bool bindGraphics(GraphicsBinding& binding, const char* name) {
    std::string why;
    kplat::Module* module = loadByName(name, &why);
    if (!module) {
        showError(cantLoad(name, why));
        return false;
    }
    void* symbols[GRAPHICS_ENTRY_COUNT];
    bool good = lookUpAll(module, GRAPHICS_ENTRY_NAMES, symbols);
    binding.module = module;
    std::size_t i = 0;
// Software functions expand to nothing here and do not advance i, so the names table must leave
// them out as well.
#define KL_SOFTWARE_FUNCTION(result, name, ...)
#define KL_FUNCTION(result, name, ...) take(binding.name, symbols[i++]);
#include "k2dlib_functions.h"
    // The version can be asked for once the fields are filled. If klGetVersion itself is missing,
    // the lookup has already made good false and the 0 is a placeholder.
    const int32_t version = binding.klGetVersion ? binding.klGetVersion(nullptr) : 0;
    if (binding.klGetVersion && version < GRAPHICS_MIN_VERSION) good = false;
    if (!good) {
        // Built before the release, since it asks the module for its file name and the release
        // unloads that module.
        const std::string detail = invalidDetail(module, GRAPHICS_ENTRY_NAMES, symbols, version, GRAPHICS_MIN_VERSION);
        releaseGraphics(binding);
        showError("Invalid k2dlib.dll version. (" + detail + ")");
        return false;
    }
    return true;
}

void releaseGraphics(GraphicsBinding& binding) {
    // The order matters: klRelease is code inside the library, so it runs before the unload, and
    // the fields are cleared last. The checks let this run on a partly bound record, and a second
    // call does nothing.
    if (binding.klRelease) binding.klRelease();
    if (binding.module) kplat::unloadModule(static_cast<kplat::Module*>(binding.module));
    binding = GraphicsBinding{};
}

bool bindAudio(AudioBinding& binding, const char* name) {
    std::string why;
    kplat::Module* module = loadByName(name, &why);
    if (!module) {
        showError(cantLoad(name, why));
        return false;
    }
    void* symbols[AUDIO_ENTRY_COUNT];
    const bool good = lookUpAll(module, AUDIO_ENTRY_NAMES, symbols);
    binding.module = module;
    std::size_t i = 0;
#define KA_FUNCTION(result, name, ...) take(binding.name, symbols[i++]);
#include "kaudio_functions.h"
    if (!good) {
        // The zeros are never printed: audio is refused only for a missing symbol, and
        // invalidDetail returns at that symbol before it reaches the version text.
        const std::string detail = invalidDetail(module, AUDIO_ENTRY_NAMES, symbols, 0, 0);
        releaseAudio(binding);
        showError(std::string("Invalid ") + fileNameOf(name) + " version. (" + detail + ")");
        return false;
    }
    return true;
}

void releaseAudio(AudioBinding& binding) {
    if (binding.kaRelease) binding.kaRelease();
    if (binding.module) kplat::unloadModule(static_cast<kplat::Module*>(binding.module));
    binding = AudioBinding{};
}

void* graphicsEntry(const GraphicsBinding& binding, std::size_t index) {
    // Built from the record's present fields on each call, in lookup order, so after a release the
    // entries are the cleared ones.
    void* entries[] = {
#define KL_SOFTWARE_FUNCTION(result, name, ...)
#define KL_FUNCTION(result, name, ...) address(binding.name),
#include "k2dlib_functions.h"
    };
    // Stops the build when the function list and the entry count disagree, which would shift or
    // overrun the positions used when binding.
    static_assert(sizeof entries / sizeof entries[0] == GRAPHICS_ENTRY_COUNT);
    return index < GRAPHICS_ENTRY_COUNT ? entries[index] : nullptr;
}

void* audioEntry(const AudioBinding& binding, std::size_t index) {
    void* entries[] = {
#define KA_FUNCTION(result, name, ...) address(binding.name),
#include "kaudio_functions.h"
    };
    static_assert(sizeof entries / sizeof entries[0] == AUDIO_ENTRY_COUNT);
    return index < AUDIO_ENTRY_COUNT ? entries[index] : nullptr;
}

}  // namespace bulwark
