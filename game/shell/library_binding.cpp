#include "library_binding.h"

#include <string>

#include "kplat/message_box.h"
#include "kplat/modules.h"

namespace bulwark {

namespace {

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

kplat::Module* loadByName(const char* name) {
    kplat::Module* module = kplat::loadModule(name);
    if (!module) module = kplat::loadModule(std::string("Engine/") + name);
    return module;
}

// Looks every name up (none skipped after a miss); true when all were found.
template <std::size_t N>
bool lookUpAll(kplat::Module* module, const char* const (&names)[N], void* (&symbols)[N]) {
    bool all = true;
    for (std::size_t i = 0; i < N; ++i) {
        symbols[i] = kplat::findSymbol(module, names[i]);
        if (!symbols[i]) all = false;
    }
    return all;
}

}  // namespace

bool bindGraphics(GraphicsBinding& binding, const char* name) {
    kplat::Module* module = loadByName(name);
    if (!module) {
        showError(std::string("Can't load ") + name);
        return false;
    }
    void* symbols[GRAPHICS_ENTRY_COUNT];
    bool good = lookUpAll(module, GRAPHICS_ENTRY_NAMES, symbols);
    binding.module = module;
    std::size_t i = 0;
#define KL_SOFTWARE_FUNCTION(result, name, ...)
#define KL_FUNCTION(result, name, ...) take(binding.name, symbols[i++]);
#include "k2dlib_functions.h"
    if (binding.klGetVersion && binding.klGetVersion(nullptr) < GRAPHICS_MIN_VERSION) good = false;
    if (!good) {
        releaseGraphics(binding);
        showError("Invalid k2dlib.dll version.");
        return false;
    }
    return true;
}

void releaseGraphics(GraphicsBinding& binding) {
    if (binding.klRelease) binding.klRelease();
    if (binding.module) kplat::unloadModule(static_cast<kplat::Module*>(binding.module));
    binding = GraphicsBinding{};
}

bool bindAudio(AudioBinding& binding, const char* name) {
    kplat::Module* module = loadByName(name);
    if (!module) {
        showError(std::string("Can't load ") + name);
        return false;
    }
    void* symbols[AUDIO_ENTRY_COUNT];
    const bool good = lookUpAll(module, AUDIO_ENTRY_NAMES, symbols);
    binding.module = module;
    std::size_t i = 0;
#define KA_FUNCTION(result, name, ...) take(binding.name, symbols[i++]);
#include "kaudio_functions.h"
    if (!good) {
        releaseAudio(binding);
        showError(std::string("Invalid ") + fileNameOf(name) + " version.");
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
    void* entries[] = {
#define KL_SOFTWARE_FUNCTION(result, name, ...)
#define KL_FUNCTION(result, name, ...) address(binding.name),
#include "k2dlib_functions.h"
    };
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
