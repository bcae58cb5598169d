/*
 * kaudio.h - the Kestrel audio interface.
 *
 * The functions of kaudio_functions.h, exported by name: device set-up, music
 * streams on threads of their own (slots 0..3), sound buffers decoded into
 * memory, sounds made from them (caller-owned or pooled by the sound manager)
 * and 3D sound. Callers load the library at run time and look every function
 * up by name; the KA_FN_* typedefs below are the pointer types they bind.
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

/* The functions (see kaudio_functions.h for each one's meaning). */
#define KA_FUNCTION(result, name, ...) KA_API result name(__VA_ARGS__);
#include "kaudio_functions.h"

/* Pointer types for binding by name: KA_FN_<name>. */
#define KA_FUNCTION(result, name, ...) typedef result (*KA_FN_##name)(__VA_ARGS__);
#include "kaudio_functions.h"

#ifdef __cplusplus
}
#endif

#endif /* KAUDIO_H */
