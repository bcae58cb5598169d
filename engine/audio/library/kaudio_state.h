// kaudio_state.h - the library-wide state of the audio library: the device,
// the listener, the global settings, the lists and the stream slots. It is
// touched only from the caller's thread, except for the stream slots' request
// fields (see stream.h).
#pragma once

#include <cstdint>
#include <string>

#include "kaudio.h"
#include "knode.h"
#include "kplat/sound.h"
#include "log_file.h"

struct KStream;

struct KAudioState {
    kplat::SoundDevice* g_lpDS = nullptr;
    kplat::SoundListener* listener = nullptr;
    bool effectsEnabled = false;
    float globalVolume = 1.0f;
    float globalPan = 0.0f;

    KNodeList soundBuffers;
    KNodeList sounds;         // caller-owned
    KNodeList managedSounds;  // the KSoundManager's
    uint32_t managerLimit = 16;

    std::string dataDirectory;     // "<program folder>/Data"
    std::string libraryDirectory;  // the folder of kaudio's own file
    LogFile log;
};

KAudioState& kaState();

// The four stream slots; they exist for the library's lifetime.
KStream& kaStream(uint32_t slot);

// File names: one that begins with a backslash is below the data directory,
// any other is used as given. False when the result would exceed 259 bytes.
bool kaResolvePath(const char* name, std::string& path);

// Platform attenuation of a library volume: truncate(10000 x v) - 10000. The
// stream volume reaches here unclamped: a value far out of range (or not a
// number) saturates to an attenuation the platform refuses, rather than
// overflowing the conversion.
inline int32_t kaAttenuation(float volume) {
    float scaled = 10000.0f * volume;
    if (!(scaled > -1.0e9f)) return INT32_MIN;
    if (scaled > 1.0e9f) return 1000000000;
    return static_cast<int32_t>(scaled) - 10000;
}

// Clamps to [low, high]; a value that is not a number becomes low.
inline float kaClamp(float v, float low, float high) {
    if (v > high) return high;
    if (!(v >= low)) return low;
    return v;
}

constexpr size_t KA_MAX_PATH = 259;

// Stops and frees the four stream slots (kaRelease, unloading).
void kaReleaseAllStreams();
