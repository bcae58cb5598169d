// A stand-in audio library for the binding tests: every entry point (the last one
// left out with KA_DOUBLE_OMIT_LIMIT), doing nothing. kaRelease counts its calls.
#include "kaudio.h"

extern "C" {

KA_API int32_t kaDoubleReleases = 0;

KA_API int32_t kaInitAudio(uint32_t, void*) { return 1; }
KA_API void kaRelease(void) { ++kaDoubleReleases; }
KA_API uint32_t kaGetVersion(KaVersionInfo*) { return KA_VERSION_CODE; }
KA_API uintptr_t kaGetValue(uint32_t) { return 0; }
KA_API int32_t kaCreateStream(uint32_t, const char*) { return 1; }
KA_API void kaReleaseStream(uint32_t) {}
KA_API int32_t kaExecuteStream(uint32_t, int32_t) { return 1; }
KA_API void kaStopStream(uint32_t) {}
KA_API void kaRestartStream(uint32_t) {}
KA_API int32_t kaGetStreamStatus(uint32_t, KaSoundInfo*) { return 0; }
KA_API void kaGetStreamPos(uint32_t, uint32_t*, uint32_t*) {}
KA_API int32_t kaSetStreamPos(uint32_t, uint32_t) { return 1; }
KA_API void kaSetStreamVolume(uint32_t, float) {}
KA_API int32_t kaSwitchStream(uint32_t, const char*) { return 1; }
KA_API KaBufferHandle kaCreateSoundBuffer(const char*, int32_t) { return 0; }
KA_API void kaReleaseSoundBuffer(KaBufferHandle) {}
KA_API int32_t kaGetSoundBufferStatus(KaBufferHandle, KaSoundInfo*) { return 0; }
KA_API KaSoundHandle kaCreateSound(KaBufferHandle, uint32_t) { return 0; }
KA_API void kaReleaseSound(KaSoundHandle) {}
KA_API void kaReleaseAllSounds(void) {}
KA_API int32_t kaPlaySound(KaSoundHandle, uint32_t, int32_t) { return 1; }
KA_API void kaStopSound(KaSoundHandle) {}
KA_API int32_t kaSetSoundVolume(KaSoundHandle, float) { return 1; }
KA_API int32_t kaSetSoundPan(KaSoundHandle, float) { return 1; }
KA_API int32_t kaGetSoundStatus(KaSoundHandle, KaSoundInfo*) { return 0; }
KA_API void kaSetGlobalVolume(float) {}
KA_API void kaSetGlobalPan(float) {}
KA_API int32_t ka3DSetSoundPosition(KaSoundHandle, const float*, const float*, int32_t) { return 1; }
KA_API int32_t ka3DSetSoundCone(KaSoundHandle, const float*, float, float, float, int32_t) { return 1; }
KA_API int32_t ka3DSetSoundMode(KaSoundHandle, uint32_t, int32_t) { return 1; }
KA_API int32_t ka3DSetSoundRange(KaSoundHandle, float, float, int32_t) { return 1; }
KA_API int32_t ka3DSetSoundAllParams(KaSoundHandle, const KaSound3DParams*, int32_t) { return 1; }
KA_API int32_t ka3DGetSoundAllParams(KaSoundHandle, KaSound3DParams*) { return 1; }
KA_API int32_t ka3DSetPosition(const float*, const float*, int32_t) { return 1; }
KA_API int32_t ka3DSetOrientation(const float*, const float*, int32_t) { return 1; }
KA_API int32_t ka3DSetDopplerFactor(float, int32_t) { return 1; }
KA_API int32_t ka3DSetRolloffFactor(float, int32_t) { return 1; }
KA_API int32_t ka3DSetDistanceFactor(float, int32_t) { return 1; }
KA_API int32_t ka3DSetAllParams(const KaListener3DParams*, int32_t) { return 1; }
KA_API int32_t ka3DGetAllParams(KaListener3DParams*) { return 1; }
KA_API int32_t ka3DApplyChanges(void) { return 1; }
#ifndef KA_DOUBLE_OMIT_LIMIT
KA_API int32_t kaSetSoundManagerLimit(uint32_t) { return 1; }
#endif

}  // extern "C"
