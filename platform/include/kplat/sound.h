// kplat/sound.h - the sound service: a device, PCM buffers, 3D buffers, one
// listener, and a software mixer that feeds one output.
//
// A device mixes every playing buffer into its primary format (stereo 16-bit
// at the rate it is given) on the output's own thread. Buffers hold 16-bit
// signed PCM, channels interleaved, and are read as a circular buffer.
// Volumes are attenuations in hundredths of a decibel (-10000 silent .. 0
// full); pan is -10000 (left only) .. 10000 (right only), attenuating the
// other side in the same unit. A 3D buffer places a mono buffer relative to
// the device's listener (inverse-distance rolloff, cones, Doppler, panning).
//
// Output, chosen when the device is created, by KPLAT_AUDIO_OUTPUT:
//   sdl (default)      the SDL audio device (SDL_AUDIODRIVER picks SDL's driver)
//   null               mixed and dropped, paced like a real device
//   capture:<file.wav> mixed, paced like a real device, and written to a WAVE file
//   manual             no thread at all: the caller pulls mixed frames with
//                      soundRender (tests, offline rendering, benchmarks)
//
// Threads: every function may be called from any thread; the device
// serialises them against its mixer. Results are SoundResult codes: 0 is
// success, SOUND_ERR_BUFFER_LOST tells that a buffer must be restored.
#pragma once

#include <cstdint>

#include "kplat/api.h"

namespace kplat {

using SoundResult = int32_t;
constexpr SoundResult SOUND_OK = 0;
constexpr SoundResult SOUND_ERR_GENERIC = static_cast<int32_t>(0x80004005u);
constexpr SoundResult SOUND_ERR_INVALID_PARAM = static_cast<int32_t>(0x80070057u);
constexpr SoundResult SOUND_ERR_OUT_OF_MEMORY = static_cast<int32_t>(0x8007000Eu);
constexpr SoundResult SOUND_ERR_NO_DEVICE = static_cast<int32_t>(0x88780078u);
constexpr SoundResult SOUND_ERR_INVALID_CALL = static_cast<int32_t>(0x88780032u);
constexpr SoundResult SOUND_ERR_CONTROL_UNAVAILABLE = static_cast<int32_t>(0x8878001Eu);
constexpr SoundResult SOUND_ERR_BAD_FORMAT = static_cast<int32_t>(0x88780064u);
constexpr SoundResult SOUND_ERR_BUFFER_LOST = static_cast<int32_t>(0x88780096u);

// Cooperative levels.
constexpr uint32_t SOUND_LEVEL_NORMAL = 1;
constexpr uint32_t SOUND_LEVEL_PRIORITY = 2;
constexpr uint32_t SOUND_LEVEL_EXCLUSIVE = 3;
constexpr uint32_t SOUND_LEVEL_WRITEPRIMARY = 4;

// Buffer capabilities (SoundBufferDesc::flags).
constexpr uint32_t SOUND_CAPS_PRIMARY = 0x00000001;
constexpr uint32_t SOUND_CAPS_STATIC = 0x00000002;
constexpr uint32_t SOUND_CAPS_CTRL_3D = 0x00000010;
constexpr uint32_t SOUND_CAPS_CTRL_FREQUENCY = 0x00000020;
constexpr uint32_t SOUND_CAPS_CTRL_PAN = 0x00000040;
constexpr uint32_t SOUND_CAPS_CTRL_VOLUME = 0x00000080;
constexpr uint32_t SOUND_CAPS_GLOBAL_FOCUS = 0x00008000;
constexpr uint32_t SOUND_CAPS_GET_CURRENT_POSITION2 = 0x00010000;
constexpr uint32_t SOUND_CAPS_MUTE_3D_AT_MAX = 0x00020000;

// soundPlay flags, soundGetStatus bits, soundLock flags.
constexpr uint32_t SOUND_PLAY_LOOPING = 0x1;
constexpr uint32_t SOUND_STATUS_PLAYING = 0x1;
constexpr uint32_t SOUND_STATUS_BUFFER_LOST = 0x2;
constexpr uint32_t SOUND_STATUS_LOOPING = 0x4;
constexpr uint32_t SOUND_LOCK_FROM_WRITE_CURSOR = 0x1;
constexpr uint32_t SOUND_LOCK_ENTIRE_BUFFER = 0x2;

constexpr int32_t SOUND_VOLUME_MIN = -10000;
constexpr int32_t SOUND_VOLUME_MAX = 0;
constexpr int32_t SOUND_PAN_LEFT = -10000;
constexpr int32_t SOUND_PAN_RIGHT = 10000;

// 3D modes.
constexpr uint32_t SOUND_3D_NORMAL = 0;
constexpr uint32_t SOUND_3D_HEAD_RELATIVE = 1;
constexpr uint32_t SOUND_3D_DISABLE = 2;

// Deferred (kept until soundCommitDeferred) or immediate 3D settings.
constexpr uint32_t SOUND_3D_IMMEDIATE = 0;
constexpr uint32_t SOUND_3D_DEFERRED = 1;

struct SoundDevice;
struct SoundBuffer;
struct Sound3DBuffer;
struct SoundListener;

// A buffer to create. Secondary buffers need a byte length that is a whole
// number of sample frames (channels x 2 bytes), 1 or 2 channels, 16 bits and a
// rate of 100..200000 Hz; a primary buffer (SOUND_CAPS_PRIMARY) takes none.
struct SoundBufferDesc {
    uint32_t flags = 0;
    uint32_t bytes = 0;
    uint32_t rate = 0;
    uint16_t channels = 0;
    uint16_t bitsPerSample = 16;
};

struct SoundVector {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// A 3D buffer's settings. Angles in whole degrees (0..360, inside <= outside);
// outsideVolume in hundredths of a decibel; distances in the listener's units.
struct Sound3DParams {
    SoundVector position;
    SoundVector velocity;  // units per second
    uint32_t insideConeAngle = 360;
    uint32_t outsideConeAngle = 360;
    SoundVector coneOrientation{0.0f, 0.0f, 1.0f};
    int32_t coneOutsideVolume = 0;
    float minDistance = 1.0f;
    float maxDistance = 1000000000.0f;
    uint32_t mode = SOUND_3D_NORMAL;
};

// The listener. distanceFactor is metres per unit (for Doppler); rolloff and
// Doppler factors 0..10 (1 is the real world).
struct SoundListenerParams {
    SoundVector position;
    SoundVector velocity;
    SoundVector front{0.0f, 0.0f, 1.0f};
    SoundVector top{0.0f, 1.0f, 0.0f};
    float distanceFactor = 1.0f;
    float rolloffFactor = 1.0f;
    float dopplerFactor = 1.0f;
};

// Field masks for sound3DSet and soundListenerSet.
constexpr uint32_t SOUND_3D_POSITION = 0x001;
constexpr uint32_t SOUND_3D_VELOCITY = 0x002;
constexpr uint32_t SOUND_3D_CONE_ANGLES = 0x004;
constexpr uint32_t SOUND_3D_CONE_ORIENTATION = 0x008;
constexpr uint32_t SOUND_3D_CONE_OUTSIDE_VOLUME = 0x010;
constexpr uint32_t SOUND_3D_MIN_DISTANCE = 0x020;
constexpr uint32_t SOUND_3D_MAX_DISTANCE = 0x040;
constexpr uint32_t SOUND_3D_MODE = 0x080;
constexpr uint32_t SOUND_3D_ALL = 0x0FF;

constexpr uint32_t SOUND_LISTENER_POSITION = 0x001;
constexpr uint32_t SOUND_LISTENER_VELOCITY = 0x002;
constexpr uint32_t SOUND_LISTENER_ORIENTATION = 0x004;
constexpr uint32_t SOUND_LISTENER_DISTANCE_FACTOR = 0x008;
constexpr uint32_t SOUND_LISTENER_ROLLOFF_FACTOR = 0x010;
constexpr uint32_t SOUND_LISTENER_DOPPLER_FACTOR = 0x020;
constexpr uint32_t SOUND_LISTENER_ALL = 0x03F;

// ---- device ----

// Creates the device and starts its output (KPLAT_AUDIO_OUTPUT) at 44100 Hz
// stereo. *device is the new device, owned by the caller (soundReleaseDevice),
// or null with SOUND_ERR_NO_DEVICE when the output cannot be opened.
KPLAT_API SoundResult soundCreateDevice(SoundDevice** device);
// Stops the output and frees the device and every buffer still made from it.
KPLAT_API void soundReleaseDevice(SoundDevice* device);
// window may be null (the desktop); level is one of SOUND_LEVEL_*.
KPLAT_API SoundResult soundSetCooperativeLevel(SoundDevice* device, void* window, uint32_t level);
// The rate the mixer produces, in Hz.
KPLAT_API uint32_t soundDeviceRate(SoundDevice* device);
// The output actually chosen: "sdl", "null", "capture" or "manual".
KPLAT_API const char* soundOutputName(SoundDevice* device);

// The 16-bit output sample of a mixed value: up to -3 dBFS the value itself
// (rounded), above it a soft limiter that rounds loud peaks off below full
// scale instead of clipping them. Every mixed sample goes out through it.
KPLAT_API int16_t soundOutputSample(float mixed);

// Mixes `frames` stereo frames into `out` (2 x frames samples) and advances
// every playing buffer. Only for the manual output; SOUND_ERR_INVALID_CALL otherwise.
KPLAT_API SoundResult soundRender(SoundDevice* device, int16_t* out, uint32_t frames);

// ---- buffers ----

// Creates a buffer of silence (or, with SOUND_CAPS_PRIMARY, the device's
// primary buffer, which only takes soundSetFormat and soundGetListener).
// *buffer belongs to the caller until soundReleaseBuffer.
KPLAT_API SoundResult soundCreateBuffer(SoundDevice* device, const SoundBufferDesc& desc, SoundBuffer** buffer);
// A new buffer that shares the samples of `source` (writes through either
// show in both) with its own cursor, volume, pan and state, stopped at 0.
KPLAT_API SoundResult soundDuplicateBuffer(SoundDevice* device, SoundBuffer* source, SoundBuffer** buffer);
// Stops and frees a buffer (and its 3D buffer). Null is ignored.
KPLAT_API void soundReleaseBuffer(SoundBuffer* buffer);

// The primary buffer's format: the device mixes at `rate` from then on.
// Stereo or mono, 16 bits, 8000..192000 Hz.
KPLAT_API SoundResult soundSetFormat(SoundBuffer* primary, uint32_t rate, uint16_t channels, uint16_t bitsPerSample);

// Locks `bytes` bytes from `offset` (or from the write cursor, or the whole
// buffer) for writing. The range wraps at the end of the buffer: the first
// region runs to the end at most, the second (size 0 when not needed) from
// the start. Pointers stay valid until soundUnlock.
KPLAT_API SoundResult soundLock(SoundBuffer* buffer, uint32_t offset, uint32_t bytes, void** region1, uint32_t* bytes1,
                                void** region2, uint32_t* bytes2, uint32_t flags);
KPLAT_API SoundResult soundUnlock(SoundBuffer* buffer, void* region1, uint32_t bytes1, void* region2, uint32_t bytes2);
// Plays from the current position to the end (SOUND_PLAY_LOOPING: for ever,
// wrapping to the start). A buffer that plays to its end stops at position 0.
KPLAT_API SoundResult soundPlay(SoundBuffer* buffer, uint32_t flags);
// Stops; the position stays where the buffer stopped.
KPLAT_API SoundResult soundStop(SoundBuffer* buffer);
KPLAT_API SoundResult soundGetStatus(SoundBuffer* buffer, uint32_t* status);
// Byte offsets: the sample being played (exact to the mixed frame) and the
// first byte that is safe to write. Either pointer may be null.
KPLAT_API SoundResult soundGetCurrentPosition(SoundBuffer* buffer, uint32_t* play, uint32_t* write);
// Byte offset, rounded down to a sample frame; must be below the length.
KPLAT_API SoundResult soundSetCurrentPosition(SoundBuffer* buffer, uint32_t position);
// Needs SOUND_CAPS_CTRL_VOLUME; SOUND_VOLUME_MIN..SOUND_VOLUME_MAX.
KPLAT_API SoundResult soundSetVolume(SoundBuffer* buffer, int32_t volume);
KPLAT_API SoundResult soundGetVolume(SoundBuffer* buffer, int32_t* volume);
// Needs SOUND_CAPS_CTRL_PAN; SOUND_PAN_LEFT..SOUND_PAN_RIGHT.
KPLAT_API SoundResult soundSetPan(SoundBuffer* buffer, int32_t pan);
KPLAT_API SoundResult soundGetPan(SoundBuffer* buffer, int32_t* pan);
// Size in bytes, or 0 for a null or primary buffer.
KPLAT_API uint32_t soundBufferBytes(SoundBuffer* buffer);

// A lost buffer stops and fails soundLock and soundPlay with
// SOUND_ERR_BUFFER_LOST until soundRestore; its samples are then silence and
// must be written again.
KPLAT_API SoundResult soundRestore(SoundBuffer* buffer);

// ---- 3D ----

// The 3D buffer of a mono buffer made with SOUND_CAPS_CTRL_3D; it belongs to
// the buffer and lives as long as it does.
KPLAT_API SoundResult soundGet3DBuffer(SoundBuffer* buffer, Sound3DBuffer** buffer3d);
// Sets the fields named by `fields` (SOUND_3D_*) from `values`, at once
// (SOUND_3D_IMMEDIATE) or at the next soundCommitDeferred (SOUND_3D_DEFERRED).
// Values out of range fail the whole call and change nothing.
KPLAT_API SoundResult sound3DSet(Sound3DBuffer* buffer3d, const Sound3DParams& values, uint32_t fields, uint32_t apply);
// The settings last given, deferred ones included.
KPLAT_API SoundResult sound3DGet(Sound3DBuffer* buffer3d, Sound3DParams* values);

// The listener of a primary buffer made with SOUND_CAPS_CTRL_3D. It belongs to
// the device, outlives the primary buffer and lives until soundReleaseDevice.
KPLAT_API SoundResult soundGetListener(SoundBuffer* primary, SoundListener** listener);
KPLAT_API SoundResult soundListenerSet(SoundListener* listener, const SoundListenerParams& values, uint32_t fields,
                                       uint32_t apply);
KPLAT_API SoundResult soundListenerGet(SoundListener* listener, SoundListenerParams* values);
// Applies every deferred setting of the listener and of all 3D buffers together.
KPLAT_API SoundResult soundCommitDeferred(SoundListener* listener);

}  // namespace kplat
