/*
 * kaudio.h - the Kestrel audio interface.
 *
 * 42 functions exported by name: device set-up, music streams on threads of
 * their own (slots 0..3), sound buffers decoded into memory, sounds made from
 * them (caller-owned or pooled by the sound manager) and 3D sound. Callers load
 * the library at run time and look every function up by name; the KA_FN_*
 * typedefs below are the pointer types they bind.
 *
 * Results: 1 success / 0 failure, or a handle that is 0 on failure. Volumes
 * are gains 0.0..1.0, pans -1.0..1.0. Every function is called from one thread,
 * the caller's; the library runs its own stream threads.
 */
#ifndef KAUDIO_H
#define KAUDIO_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(KAUDIO_BUILD)
#define KA_API __attribute__((visibility("default")))
#else
#define KA_API
#endif

/* kaInitAudio flags. */
#define KA_INIT_LOWRATE 1u /* primary format 22050 Hz instead of 44100 Hz */
#define KA_INIT_3D 2u      /* 3D primary buffer and a listener */

/* kaCreateSound flags. */
#define KA_SOUND_VOLUME 1u
#define KA_SOUND_PAN 2u
#define KA_SOUND_3D 4u
#define KA_SOUND_MUTE_AT_MAX 8u
#define KA_SOUND_FX 16u
#define KA_SOUND_MANAGED 32u

/* 3D modes. */
#define KA_3D_NORMAL 0u
#define KA_3D_DISABLE 1u
#define KA_3D_HEADRELATIVE 2u

/* kaPlaySound start position meaning "where the sound stands". */
#define KA_POSITION_CURRENT 0xFFFFFFFFu

#define KA_VERSION_CODE 0x4B410201u
#define KA_PLATFORM_CODE 0x44580900u

/* Handles: the address of the library's sound buffer or sound; 0 is none. */
typedef uintptr_t KaBufferHandle;
typedef uintptr_t KaSoundHandle;

typedef struct KaSoundInfo {
    uint32_t rate;          /* Hz */
    uint32_t bitRate;       /* bits per second */
    uint32_t length;        /* ms, truncated */
    uint32_t frames;        /* MPEG frames (WAVE: data bytes) */
    uint32_t bytesPerFrame; /* PCM bytes per frame (WAVE: 1) */
    uint32_t channels;      /* 1 or 2 */
} KaSoundInfo;

typedef struct KaVersionInfo {
    uint32_t versionCode;  /* KA_VERSION_CODE */
    uint32_t platformCode; /* KA_PLATFORM_CODE */
    char banner[64];       /* "Kestrel 3D Audio Library v1.1 (DX7)" */
    char credit[192];      /* one zero-terminated credit line */
} KaVersionInfo;

typedef struct KaVector {
    float x, y, z;
} KaVector;

typedef struct KaSound3DParams {
    KaVector position;
    KaVector velocity;
    float insideCone;  /* fraction of a full turn */
    float outsideCone; /* fraction of a full turn */
    KaVector coneDirection;
    float outsideVolume; /* library volume scale */
    float minDistance;
    float maxDistance;
    uint32_t mode; /* KA_3D_* */
} KaSound3DParams;

typedef struct KaListener3DParams {
    KaVector position;
    KaVector velocity;
    KaVector front;
    KaVector top;
    float distanceFactor;
    float rolloffFactor;
    float dopplerFactor;
} KaListener3DParams;

/* ---- the interface, in binding order ---- */
KA_API int32_t kaInitAudio(uint32_t flags, void* window);
KA_API void kaRelease(void);
KA_API uint32_t kaGetVersion(KaVersionInfo* info);
KA_API uintptr_t kaGetValue(uint32_t key);
KA_API int32_t kaCreateStream(uint32_t slot, const char* fileName);
KA_API void kaReleaseStream(uint32_t slot);
KA_API int32_t kaExecuteStream(uint32_t slot, int32_t loop);
KA_API void kaStopStream(uint32_t slot);
KA_API void kaRestartStream(uint32_t slot);
KA_API int32_t kaGetStreamStatus(uint32_t slot, KaSoundInfo* info);
KA_API void kaGetStreamPos(uint32_t slot, uint32_t* currentFrame, uint32_t* framesRead);
KA_API int32_t kaSetStreamPos(uint32_t slot, uint32_t frame);
KA_API void kaSetStreamVolume(uint32_t slot, float volume);
KA_API int32_t kaSwitchStream(uint32_t slot, const char* fileName);
KA_API KaBufferHandle kaCreateSoundBuffer(const char* fileName, int32_t mono);
KA_API void kaReleaseSoundBuffer(KaBufferHandle buffer);
KA_API int32_t kaGetSoundBufferStatus(KaBufferHandle buffer, KaSoundInfo* info);
KA_API KaSoundHandle kaCreateSound(KaBufferHandle buffer, uint32_t flags);
KA_API void kaReleaseSound(KaSoundHandle sound);
KA_API void kaReleaseAllSounds(void);
KA_API int32_t kaPlaySound(KaSoundHandle sound, uint32_t position, int32_t loop);
KA_API void kaStopSound(KaSoundHandle sound);
KA_API int32_t kaSetSoundVolume(KaSoundHandle sound, float volume);
KA_API int32_t kaSetSoundPan(KaSoundHandle sound, float pan);
KA_API int32_t kaGetSoundStatus(KaSoundHandle sound, KaSoundInfo* info);
KA_API void kaSetGlobalVolume(float volume);
KA_API void kaSetGlobalPan(float pan);
KA_API int32_t ka3DSetSoundPosition(KaSoundHandle sound, const float* position, const float* velocity,
                                    int32_t immediate);
KA_API int32_t ka3DSetSoundCone(KaSoundHandle sound, const float* direction, float insideFraction,
                                float outsideFraction, float outsideVolume, int32_t immediate);
KA_API int32_t ka3DSetSoundMode(KaSoundHandle sound, uint32_t mode, int32_t immediate);
KA_API int32_t ka3DSetSoundRange(KaSoundHandle sound, float minDistance, float maxDistance, int32_t immediate);
KA_API int32_t ka3DSetSoundAllParams(KaSoundHandle sound, const KaSound3DParams* params, int32_t immediate);
KA_API int32_t ka3DGetSoundAllParams(KaSoundHandle sound, KaSound3DParams* params);
KA_API int32_t ka3DSetPosition(const float* position, const float* velocity, int32_t immediate);
KA_API int32_t ka3DSetOrientation(const float* front, const float* top, int32_t immediate);
KA_API int32_t ka3DSetDopplerFactor(float factor, int32_t immediate);
KA_API int32_t ka3DSetRolloffFactor(float factor, int32_t immediate);
KA_API int32_t ka3DSetDistanceFactor(float factor, int32_t immediate);
KA_API int32_t ka3DSetAllParams(const KaListener3DParams* params, int32_t immediate);
KA_API int32_t ka3DGetAllParams(KaListener3DParams* params);
KA_API int32_t ka3DApplyChanges(void);
KA_API int32_t kaSetSoundManagerLimit(uint32_t limit);

/* Pointer types for binding by name. */
typedef int32_t (*KA_FN_kaInitAudio)(uint32_t, void*);
typedef void (*KA_FN_kaRelease)(void);
typedef uint32_t (*KA_FN_kaGetVersion)(KaVersionInfo*);
typedef uintptr_t (*KA_FN_kaGetValue)(uint32_t);
typedef int32_t (*KA_FN_kaCreateStream)(uint32_t, const char*);
typedef void (*KA_FN_kaReleaseStream)(uint32_t);
typedef int32_t (*KA_FN_kaExecuteStream)(uint32_t, int32_t);
typedef void (*KA_FN_kaStopStream)(uint32_t);
typedef void (*KA_FN_kaRestartStream)(uint32_t);
typedef int32_t (*KA_FN_kaGetStreamStatus)(uint32_t, KaSoundInfo*);
typedef void (*KA_FN_kaGetStreamPos)(uint32_t, uint32_t*, uint32_t*);
typedef int32_t (*KA_FN_kaSetStreamPos)(uint32_t, uint32_t);
typedef void (*KA_FN_kaSetStreamVolume)(uint32_t, float);
typedef int32_t (*KA_FN_kaSwitchStream)(uint32_t, const char*);
typedef KaBufferHandle (*KA_FN_kaCreateSoundBuffer)(const char*, int32_t);
typedef void (*KA_FN_kaReleaseSoundBuffer)(KaBufferHandle);
typedef int32_t (*KA_FN_kaGetSoundBufferStatus)(KaBufferHandle, KaSoundInfo*);
typedef KaSoundHandle (*KA_FN_kaCreateSound)(KaBufferHandle, uint32_t);
typedef void (*KA_FN_kaReleaseSound)(KaSoundHandle);
typedef void (*KA_FN_kaReleaseAllSounds)(void);
typedef int32_t (*KA_FN_kaPlaySound)(KaSoundHandle, uint32_t, int32_t);
typedef void (*KA_FN_kaStopSound)(KaSoundHandle);
typedef int32_t (*KA_FN_kaSetSoundVolume)(KaSoundHandle, float);
typedef int32_t (*KA_FN_kaSetSoundPan)(KaSoundHandle, float);
typedef int32_t (*KA_FN_kaGetSoundStatus)(KaSoundHandle, KaSoundInfo*);
typedef void (*KA_FN_kaSetGlobalVolume)(float);
typedef void (*KA_FN_kaSetGlobalPan)(float);
typedef int32_t (*KA_FN_ka3DSetSoundPosition)(KaSoundHandle, const float*, const float*, int32_t);
typedef int32_t (*KA_FN_ka3DSetSoundCone)(KaSoundHandle, const float*, float, float, float, int32_t);
typedef int32_t (*KA_FN_ka3DSetSoundMode)(KaSoundHandle, uint32_t, int32_t);
typedef int32_t (*KA_FN_ka3DSetSoundRange)(KaSoundHandle, float, float, int32_t);
typedef int32_t (*KA_FN_ka3DSetSoundAllParams)(KaSoundHandle, const KaSound3DParams*, int32_t);
typedef int32_t (*KA_FN_ka3DGetSoundAllParams)(KaSoundHandle, KaSound3DParams*);
typedef int32_t (*KA_FN_ka3DSetPosition)(const float*, const float*, int32_t);
typedef int32_t (*KA_FN_ka3DSetOrientation)(const float*, const float*, int32_t);
typedef int32_t (*KA_FN_ka3DSetDopplerFactor)(float, int32_t);
typedef int32_t (*KA_FN_ka3DSetRolloffFactor)(float, int32_t);
typedef int32_t (*KA_FN_ka3DSetDistanceFactor)(float, int32_t);
typedef int32_t (*KA_FN_ka3DSetAllParams)(const KaListener3DParams*, int32_t);
typedef int32_t (*KA_FN_ka3DGetAllParams)(KaListener3DParams*);
typedef int32_t (*KA_FN_ka3DApplyChanges)(void);
typedef int32_t (*KA_FN_kaSetSoundManagerLimit)(uint32_t);

#ifdef __cplusplus
}
#endif

#endif /* KAUDIO_H */
