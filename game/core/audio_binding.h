// audio_binding.h - the game's record of the audio library's entry points.
//
// Audio is optional: it counts as available while the module is loaded and kaRelease
// is bound. Every call the game makes goes through call(), which skips the call and
// yields 0 (or nothing, for void functions) while audio is not available, so callers
// never test availability themselves. The shell fills the record by looking the
// names of AUDIO_ENTRY_NAMES up; fields and names come from the one list of
// kaudio_functions.h, so they follow the same order.
#pragma once

#include <cstddef>
#include <type_traits>

#include "kaudio.h"

namespace bulwark {

struct AudioBinding {
    void* module = nullptr;  // the loaded library; null while nothing is bound
#define KA_FUNCTION(result, name, ...) KA_FN_##name name = nullptr;
#include "kaudio_functions.h"

    bool available() const { return module != nullptr && kaRelease != nullptr; }

    // Calls the entry point in field `fn` when audio is available and that entry is
    // bound; otherwise skips it and returns 0 (void entries return nothing).
    //   audio.call(&AudioBinding::kaPlaySound, sound, 0u, 0)
    template <typename Fn, typename... Args>
    auto call(Fn AudioBinding::*fn, Args... args) const {
        using Result = decltype((this->*fn)(args...));
        if constexpr (std::is_void_v<Result>) {
            if (available() && this->*fn) (this->*fn)(args...);
        } else {
            if (!available() || !(this->*fn)) return Result{};
            return (this->*fn)(args...);
        }
    }
};

// The entry-point names in lookup order (the order of the record's fields).
inline constexpr const char* AUDIO_ENTRY_NAMES[] = {
#define KA_FUNCTION(result, name, ...) #name,
#include "kaudio_functions.h"
};

inline constexpr std::size_t AUDIO_ENTRY_COUNT = sizeof AUDIO_ENTRY_NAMES / sizeof AUDIO_ENTRY_NAMES[0];

}  // namespace bulwark
