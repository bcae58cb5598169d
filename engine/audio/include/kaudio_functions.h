/*
 * kaudio_functions.h - every function of the kaudio interface, each written
 * once: result, name and parameters.
 *
 * kaudio.h expands this list into the prototypes and the KA_FN_* pointer
 * types; bindings, test doubles and tests expand it into whatever needs one
 * entry per function. Define KA_FUNCTION(result, name, parameters...) and
 * include this file; it undefines KA_FUNCTION at its end. No include guard:
 * the file is meant to be included once per expansion.
 *
 * The order is the order in which callers bind the functions; new functions
 * go at the end.
 */
#ifndef KAUDIO_H
#error "include kaudio.h before kaudio_functions.h"
#endif

KA_FUNCTION(int32_t, kaInitAudio, uint32_t flags, void* window)
KA_FUNCTION(void, kaRelease, void)
KA_FUNCTION(uint32_t, kaGetVersion, KaVersionInfo* info)
KA_FUNCTION(uintptr_t, kaGetValue, uint32_t key)
KA_FUNCTION(int32_t, kaCreateStream, uint32_t slot, const char* fileName)
KA_FUNCTION(void, kaReleaseStream, uint32_t slot)
KA_FUNCTION(int32_t, kaExecuteStream, uint32_t slot, int32_t loop)
KA_FUNCTION(void, kaStopStream, uint32_t slot)
KA_FUNCTION(void, kaRestartStream, uint32_t slot)
KA_FUNCTION(int32_t, kaGetStreamStatus, uint32_t slot, KaSoundInfo* info)
KA_FUNCTION(void, kaGetStreamPos, uint32_t slot, uint32_t* currentFrame, uint32_t* framesRead)
KA_FUNCTION(int32_t, kaSetStreamPos, uint32_t slot, uint32_t frame)
KA_FUNCTION(void, kaSetStreamVolume, uint32_t slot, float volume)
KA_FUNCTION(int32_t, kaSwitchStream, uint32_t slot, const char* fileName)
KA_FUNCTION(KaBufferHandle, kaCreateSoundBuffer, const char* fileName, int32_t mono)
KA_FUNCTION(void, kaReleaseSoundBuffer, KaBufferHandle buffer)
KA_FUNCTION(int32_t, kaGetSoundBufferStatus, KaBufferHandle buffer, KaSoundInfo* info)
KA_FUNCTION(KaSoundHandle, kaCreateSound, KaBufferHandle buffer, uint32_t flags)
KA_FUNCTION(void, kaReleaseSound, KaSoundHandle sound)
KA_FUNCTION(void, kaReleaseAllSounds, void)
KA_FUNCTION(int32_t, kaPlaySound, KaSoundHandle sound, uint32_t position, int32_t loop)
KA_FUNCTION(void, kaStopSound, KaSoundHandle sound)
KA_FUNCTION(int32_t, kaSetSoundVolume, KaSoundHandle sound, float volume)
KA_FUNCTION(int32_t, kaSetSoundPan, KaSoundHandle sound, float pan)
KA_FUNCTION(int32_t, kaGetSoundStatus, KaSoundHandle sound, KaSoundInfo* info)
KA_FUNCTION(void, kaSetGlobalVolume, float volume)
KA_FUNCTION(void, kaSetGlobalPan, float pan)
KA_FUNCTION(int32_t, ka3DSetSoundPosition, KaSoundHandle sound, const float* position, const float* velocity,
            int32_t immediate)
KA_FUNCTION(int32_t, ka3DSetSoundCone, KaSoundHandle sound, const float* direction, float insideFraction,
            float outsideFraction, float outsideVolume, int32_t immediate)
KA_FUNCTION(int32_t, ka3DSetSoundMode, KaSoundHandle sound, uint32_t mode, int32_t immediate)
KA_FUNCTION(int32_t, ka3DSetSoundRange, KaSoundHandle sound, float minDistance, float maxDistance, int32_t immediate)
KA_FUNCTION(int32_t, ka3DSetSoundAllParams, KaSoundHandle sound, const KaSound3DParams* params, int32_t immediate)
KA_FUNCTION(int32_t, ka3DGetSoundAllParams, KaSoundHandle sound, KaSound3DParams* params)
KA_FUNCTION(int32_t, ka3DSetPosition, const float* position, const float* velocity, int32_t immediate)
KA_FUNCTION(int32_t, ka3DSetOrientation, const float* front, const float* top, int32_t immediate)
KA_FUNCTION(int32_t, ka3DSetDopplerFactor, float factor, int32_t immediate)
KA_FUNCTION(int32_t, ka3DSetRolloffFactor, float factor, int32_t immediate)
KA_FUNCTION(int32_t, ka3DSetDistanceFactor, float factor, int32_t immediate)
KA_FUNCTION(int32_t, ka3DSetAllParams, const KaListener3DParams* params, int32_t immediate)
KA_FUNCTION(int32_t, ka3DGetAllParams, KaListener3DParams* params)
KA_FUNCTION(int32_t, ka3DApplyChanges, void)
KA_FUNCTION(int32_t, kaSetSoundManagerLimit, uint32_t limit)

#undef KA_FUNCTION
