// library_binding.h - loading the engine libraries by name and binding their entry
// points into the game's records.
//
// A library is looked for under its bare name, then under "Engine/" + name. Every
// entry point is looked up even after one is missing; a missing one (or, for the
// graphics library, a version below 0x200) refuses the library: it is released,
// unloaded and the record cleared. Failures are shown in message boxes with the
// caption "Error..." and a stop icon.
#pragma once

#include <cstddef>

#include "audio_binding.h"
#include "graphics_binding.h"

namespace bulwark {

inline constexpr const char* ERROR_CAPTION = "Error...";
inline constexpr int32_t GRAPHICS_MIN_VERSION = 0x200;

// Binds the graphics library `name` ("k2dlib.dll", "k2dlibgl.dll") into binding,
// which must be empty. True on success.
bool bindGraphics(GraphicsBinding& binding, const char* name);

// klRelease when bound, unloads the library and clears the whole record, so that
// nothing can call into a library that has left memory.
void releaseGraphics(GraphicsBinding& binding);

// Binds the audio library (the game's is "kaudio.dll"). On failure audio stays
// unavailable (the record empty).
bool bindAudio(AudioBinding& binding, const char* name = "kaudio.dll");

// kaRelease when bound, unloads the library and clears the record.
void releaseAudio(AudioBinding& binding);

// The entry point in field `index` of the lookup order, as an address (tests
// compare it with the library's symbol of GRAPHICS_ENTRY_NAMES[index]).
void* graphicsEntry(const GraphicsBinding& binding, std::size_t index);
void* audioEntry(const AudioBinding& binding, std::size_t index);

// Clean-up objects for process exit: each releases its binding when it is still
// bound and does nothing once shutdown has cleared it.
struct GraphicsExitRelease {
    GraphicsBinding& binding;
    ~GraphicsExitRelease() { releaseGraphics(binding); }
};

// Binds the audio library on construction (before the entry routine runs, so that
// a missing library is reported before anything else) and releases it at exit.
struct AudioBindingAtLoad {
    AudioBinding& binding;
    explicit AudioBindingAtLoad(AudioBinding& audio) : binding(audio) { bindAudio(binding); }
    ~AudioBindingAtLoad() { releaseAudio(binding); }
    AudioBindingAtLoad(const AudioBindingAtLoad&) = delete;
    AudioBindingAtLoad& operator=(const AudioBindingAtLoad&) = delete;
};

}  // namespace bulwark
