// audio_binding.h - the game's record of the audio library's entry points.
//
// Audio is optional: it counts as available while the module is loaded and kaRelease
// is bound. Every call the game makes goes through call(), which skips the call and
// yields 0 (or nothing, for void functions) while audio is not available, so callers
// never test availability themselves. The shell fills the record by looking the
// names of AUDIO_ENTRY_NAMES up, in that order; the fields follow the same order.
#pragma once

#include <cstddef>
#include <type_traits>

#include "kaudio.h"

namespace bulwark {

struct AudioBinding {
    void* module = nullptr;  // the loaded library; null while nothing is bound
    KA_FN_kaInitAudio kaInitAudio = nullptr;
    KA_FN_kaRelease kaRelease = nullptr;
    KA_FN_kaGetVersion kaGetVersion = nullptr;
    KA_FN_kaGetValue kaGetValue = nullptr;
    KA_FN_kaCreateStream kaCreateStream = nullptr;
    KA_FN_kaReleaseStream kaReleaseStream = nullptr;
    KA_FN_kaExecuteStream kaExecuteStream = nullptr;
    KA_FN_kaStopStream kaStopStream = nullptr;
    KA_FN_kaRestartStream kaRestartStream = nullptr;
    KA_FN_kaGetStreamStatus kaGetStreamStatus = nullptr;
    KA_FN_kaGetStreamPos kaGetStreamPos = nullptr;
    KA_FN_kaSetStreamPos kaSetStreamPos = nullptr;
    KA_FN_kaSetStreamVolume kaSetStreamVolume = nullptr;
    KA_FN_kaSwitchStream kaSwitchStream = nullptr;
    KA_FN_kaCreateSoundBuffer kaCreateSoundBuffer = nullptr;
    KA_FN_kaReleaseSoundBuffer kaReleaseSoundBuffer = nullptr;
    KA_FN_kaGetSoundBufferStatus kaGetSoundBufferStatus = nullptr;
    KA_FN_kaCreateSound kaCreateSound = nullptr;
    KA_FN_kaReleaseSound kaReleaseSound = nullptr;
    KA_FN_kaReleaseAllSounds kaReleaseAllSounds = nullptr;
    KA_FN_kaPlaySound kaPlaySound = nullptr;
    KA_FN_kaStopSound kaStopSound = nullptr;
    KA_FN_kaSetSoundVolume kaSetSoundVolume = nullptr;
    KA_FN_kaSetSoundPan kaSetSoundPan = nullptr;
    KA_FN_kaGetSoundStatus kaGetSoundStatus = nullptr;
    KA_FN_kaSetGlobalVolume kaSetGlobalVolume = nullptr;
    KA_FN_kaSetGlobalPan kaSetGlobalPan = nullptr;
    KA_FN_ka3DSetSoundPosition ka3DSetSoundPosition = nullptr;
    KA_FN_ka3DSetSoundCone ka3DSetSoundCone = nullptr;
    KA_FN_ka3DSetSoundMode ka3DSetSoundMode = nullptr;
    KA_FN_ka3DSetSoundRange ka3DSetSoundRange = nullptr;
    KA_FN_ka3DSetSoundAllParams ka3DSetSoundAllParams = nullptr;
    KA_FN_ka3DGetSoundAllParams ka3DGetSoundAllParams = nullptr;
    KA_FN_ka3DSetPosition ka3DSetPosition = nullptr;
    KA_FN_ka3DSetOrientation ka3DSetOrientation = nullptr;
    KA_FN_ka3DSetDopplerFactor ka3DSetDopplerFactor = nullptr;
    KA_FN_ka3DSetRolloffFactor ka3DSetRolloffFactor = nullptr;
    KA_FN_ka3DSetDistanceFactor ka3DSetDistanceFactor = nullptr;
    KA_FN_ka3DSetAllParams ka3DSetAllParams = nullptr;
    KA_FN_ka3DGetAllParams ka3DGetAllParams = nullptr;
    KA_FN_ka3DApplyChanges ka3DApplyChanges = nullptr;
    KA_FN_kaSetSoundManagerLimit kaSetSoundManagerLimit = nullptr;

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

inline constexpr std::size_t AUDIO_ENTRY_COUNT = 42;

// The entry-point names in lookup order (the order of the record's fields).
inline constexpr const char* AUDIO_ENTRY_NAMES[AUDIO_ENTRY_COUNT] = {
    "kaInitAudio",
    "kaRelease",
    "kaGetVersion",
    "kaGetValue",
    "kaCreateStream",
    "kaReleaseStream",
    "kaExecuteStream",
    "kaStopStream",
    "kaRestartStream",
    "kaGetStreamStatus",
    "kaGetStreamPos",
    "kaSetStreamPos",
    "kaSetStreamVolume",
    "kaSwitchStream",
    "kaCreateSoundBuffer",
    "kaReleaseSoundBuffer",
    "kaGetSoundBufferStatus",
    "kaCreateSound",
    "kaReleaseSound",
    "kaReleaseAllSounds",
    "kaPlaySound",
    "kaStopSound",
    "kaSetSoundVolume",
    "kaSetSoundPan",
    "kaGetSoundStatus",
    "kaSetGlobalVolume",
    "kaSetGlobalPan",
    "ka3DSetSoundPosition",
    "ka3DSetSoundCone",
    "ka3DSetSoundMode",
    "ka3DSetSoundRange",
    "ka3DSetSoundAllParams",
    "ka3DGetSoundAllParams",
    "ka3DSetPosition",
    "ka3DSetOrientation",
    "ka3DSetDopplerFactor",
    "ka3DSetRolloffFactor",
    "ka3DSetDistanceFactor",
    "ka3DSetAllParams",
    "ka3DGetAllParams",
    "ka3DApplyChanges",
    "kaSetSoundManagerLimit",
};

}  // namespace bulwark
