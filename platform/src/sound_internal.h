// sound_internal.h - the sound service's objects, shared by the device, the
// buffer functions, the 3D functions, the mixer and the outputs.
//
// Every object of a device is guarded by the device's one mutex; the mixer
// takes it for each block it mixes. Voices live in a fixed array of the device
// so that mixing never allocates.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "kplat/sound.h"
#include "kplat/testing.h"

namespace kplat {

constexpr uint32_t SOUND_MAX_BUFFERS = 1024;
constexpr uint32_t SOUND_MIX_BLOCK = 512;      // frames mixed at a time, at most
constexpr uint32_t SOUND_MIX_RAMP_VOICES = 4;  // voices whose gain ramps are stepped together

// Samples shared between a buffer and its duplicates.
struct SoundSamples {
    std::vector<int16_t> data;
};

struct Sound3DState {
    Sound3DParams active;   // what the mixer uses
    Sound3DParams pending;  // what was set last, deferred settings included
};

// One output: calls the device's mixer on its own thread (or not at all, for
// the manual output) at the device's rate.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    virtual const char* name() const = 0;
    // Starts pulling stereo frames at `rate`; false when it cannot.
    virtual bool start(SoundDevice* device, uint32_t rate) = 0;
    // Stops pulling; no mixer call runs after it returns.
    virtual void stop() = 0;
};

std::unique_ptr<SoundOutput> makeSdlOutput();
std::unique_ptr<SoundOutput> makeNullOutput();
std::unique_ptr<SoundOutput> makeCaptureOutput(const char* path);

struct Sound3DBuffer {
    SoundBuffer* owner = nullptr;
    Sound3DState state;
};

struct SoundBuffer {
    SoundDevice* device = nullptr;
    bool primary = false;
    uint32_t flags = 0;
    uint32_t rate = 0;
    uint16_t channels = 0;
    uint32_t frames = 0;
    std::shared_ptr<SoundSamples> samples;

    // Playing state, read and written under the device mutex.
    bool playing = false;
    bool looping = false;
    bool lost = false;
    uint64_t position = 0;  // frames, 32.32 fixed point
    int32_t volume = 0;
    int32_t pan = 0;
    // Gains the mixer reached with its last block; it ramps from them to the
    // next targets over a block, so changes never step.
    float gainLeft = 0.0f;
    float gainRight = 0.0f;
    bool gainsValid = false;  // false: start the next block at its targets
    // The gains of `volume` and `pan` as the mixer last computed them.
    float panGains[2] = {1.0f, 1.0f};
    int32_t panGainsVolume = 0;
    int32_t panGainsPan = 0;
    bool panGainsValid = false;
    // The last frame of the buffer as the mixer last read it, for the
    // interpolation across a loop's wrap; invalid after a start or a seek.
    int16_t tail[2] = {0, 0};
    bool tailValid = false;

    // What soundLock hands out: a copy of the locked ranges, written back by
    // soundUnlock under the mutex, so the mixer never reads samples while the
    // caller writes them. Kept while the buffer plays (a stream locks every
    // block), freed at the last unlock otherwise.
    std::vector<int16_t> staging;
    uint32_t locks = 0;

    std::unique_ptr<Sound3DBuffer> buffer3d;
    uint32_t slot = 0;  // index in the device's voice array
};

struct SoundListener {
    SoundDevice* device = nullptr;
    SoundListenerParams active;
    SoundListenerParams pending;
};

struct SoundDevice {
    std::mutex mutex;
    uint32_t rate = 44100;
    uint32_t level = 0;
    std::unique_ptr<SoundOutput> output;
    bool manual = false;

    std::array<SoundBuffer*, SOUND_MAX_BUFFERS> voices{};
    uint32_t voiceCount = 0;  // slots in use are [0, voiceCount) without holes

    SoundListener listener;
    bool listenerObtained = false;

    // Mixing scratch, allocated once: the block's sums, and the gain ramps of
    // the voices mixed together (a (left, right) pair per frame each).
    std::array<float, SOUND_MIX_BLOCK * 2> mixAccumulator{};
    std::array<float, SOUND_MIX_BLOCK * 2 * SOUND_MIX_RAMP_VOICES> mixRamps{};
};

// Mixes `frames` stereo frames into `out`; takes the device mutex itself.
void soundMix(SoundDevice* device, int16_t* out, uint32_t frames);

// The mix's output limiter: samples up to -3 dBFS (32768 / sqrt(2)) pass
// unchanged; louder ones approach the ceiling smoothly and never reach full
// scale, so a loud fight is rounded off instead of clipped.
constexpr float SOUND_LIMITER_THRESHOLD = 23170.0f;
constexpr float SOUND_LIMITER_CEILING = 32766.0f;
float softLimit(float sample);

// Per-voice 3D results: gains for both sides and the pitch factor.
struct Sound3DResult {
    float left = 1.0f;
    float right = 1.0f;
    float pitch = 1.0f;
};
Sound3DResult soundCompute3D(const Sound3DParams& voice, const SoundListenerParams& listener, bool muteAtMax);

// Gain of an attenuation in hundredths of a decibel (-10000 and below: 0).
float soundGainOf(int32_t hundredthsDb);

// Process-wide failure hook (soundSetFailures).
bool soundShouldFail(uint32_t which);

}  // namespace kplat
