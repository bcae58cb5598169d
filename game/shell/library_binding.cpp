#include "library_binding.h"

#include <string>

#include "kplat/message_box.h"
#include "kplat/modules.h"

namespace bulwark {

namespace {

// The fields of each record in lookup order; the names come from the same lists as
// GRAPHICS_ENTRY_NAMES and AUDIO_ENTRY_NAMES (checked in the tests).
// clang-format off
#define BULWARK_GRAPHICS_FIELDS(X)                                                                          \
    X(klGetVersion) X(klInitFullscreenMode) X(klInitWindowMode) X(klRelease) X(klBeginMainLoop) X(klColor)    \
    X(klPrepareBuffer) X(klShowBuffer) X(klCreateBitmap) X(klSetBitmapColorKey) X(klLoadBitmapFile)           \
    X(klLoadBitmapRes) X(klReleaseBitmap) X(klDrawBitmap) X(klDrawPoint) X(klDrawLine) X(klDrawRect)          \
    X(klDrawEllipse) X(klDrawTextGDI) X(klGetDisplayMode) X(klGetProjectDir) X(klSetWindowCaption)            \
    X(klUpdateWindow) X(klDrawBitmapAlpha) X(klLoadBitmapAlphaRes) X(klLoadBitmapAlphaFile) X(klLockBitmap)   \
    X(klUnlockBitmap) X(klCreateBitmapAlpha) X(klSetGamma) X(klWriteLog) X(klInitWindowModeEx) X(klGetState)  \
    X(klDrawText) X(klDrawTextEx) X(klBackupBitmap)
// clang-format on

// clang-format off
#define BULWARK_AUDIO_FIELDS(X)                                                                              \
    X(kaInitAudio) X(kaRelease) X(kaGetVersion) X(kaGetValue) X(kaCreateStream) X(kaReleaseStream)            \
    X(kaExecuteStream) X(kaStopStream) X(kaRestartStream) X(kaGetStreamStatus) X(kaGetStreamPos)              \
    X(kaSetStreamPos) X(kaSetStreamVolume) X(kaSwitchStream) X(kaCreateSoundBuffer) X(kaReleaseSoundBuffer)   \
    X(kaGetSoundBufferStatus) X(kaCreateSound) X(kaReleaseSound) X(kaReleaseAllSounds) X(kaPlaySound)         \
    X(kaStopSound) X(kaSetSoundVolume) X(kaSetSoundPan) X(kaGetSoundStatus) X(kaSetGlobalVolume)              \
    X(kaSetGlobalPan) X(ka3DSetSoundPosition) X(ka3DSetSoundCone) X(ka3DSetSoundMode) X(ka3DSetSoundRange)    \
    X(ka3DSetSoundAllParams) X(ka3DGetSoundAllParams) X(ka3DSetPosition) X(ka3DSetOrientation)                \
    X(ka3DSetDopplerFactor) X(ka3DSetRolloffFactor) X(ka3DSetDistanceFactor) X(ka3DSetAllParams)              \
    X(ka3DGetAllParams) X(ka3DApplyChanges) X(kaSetSoundManagerLimit)
// clang-format on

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
#define BULWARK_TAKE(field) take(binding.field, symbols[i++]);
    BULWARK_GRAPHICS_FIELDS(BULWARK_TAKE)
#undef BULWARK_TAKE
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
#define BULWARK_TAKE(field) take(binding.field, symbols[i++]);
    BULWARK_AUDIO_FIELDS(BULWARK_TAKE)
#undef BULWARK_TAKE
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
#define BULWARK_ADDRESS(field) address(binding.field),
        BULWARK_GRAPHICS_FIELDS(BULWARK_ADDRESS)
#undef BULWARK_ADDRESS
    };
    static_assert(sizeof entries / sizeof entries[0] == GRAPHICS_ENTRY_COUNT);
    return index < GRAPHICS_ENTRY_COUNT ? entries[index] : nullptr;
}

void* audioEntry(const AudioBinding& binding, std::size_t index) {
    void* entries[] = {
#define BULWARK_ADDRESS(field) address(binding.field),
        BULWARK_AUDIO_FIELDS(BULWARK_ADDRESS)
#undef BULWARK_ADDRESS
    };
    static_assert(sizeof entries / sizeof entries[0] == AUDIO_ENTRY_COUNT);
    return index < AUDIO_ENTRY_COUNT ? entries[index] : nullptr;
}

}  // namespace bulwark
