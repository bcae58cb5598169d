// The 3D functions: conversions between the library's scales (fractions of a
// turn, volumes 0..1, modes 0..2) and the platform's, clamping, and results.
#include "kaudio_state.h"
#include "ksound.h"

using namespace kplat;

namespace {

// Nonzero applies a change at once. Zero leaves it deferred until ka3DApplyChanges commits it.
uint32_t applyOf(int32_t immediate) { return immediate ? SOUND_3D_IMMEDIATE : SOUND_3D_DEFERRED; }

// The handle is the KSound's own address and is not looked up in any list, so it must name a sound
// that still exists. Zero gives null, so the callers' single null test covers both a missing sound
// and a missing 3D buffer.
Sound3DBuffer* buffer3dOf(KaSoundHandle handle) {
    return handle ? reinterpret_cast<KSound*>(handle)->m_lpDSBuf3D : nullptr;
}

// Reads three floats in x, y, z order, so the pointer must not be null. Callers test an optional
// vector before they convert it.
SoundVector vectorOf(const float* v) { return {v[0], v[1], v[2]}; }
SoundVector vectorOf(const KaVector& v) { return {v.x, v.y, v.z}; }
KaVector vectorOf(const SoundVector& v) { return {v.x, v.y, v.z}; }

// The fraction is clamped first and the result loses its decimals: 0.25 gives 90, 0.999 gives 359
// and 2.0 gives 360.
uint32_t degreesOf(float fraction) { return static_cast<uint32_t>(kaClamp(fraction, 0.0f, 1.0f) * 360.0f); }

// Clamping comes before kaAttenuation, so a volume of 1.5 counts as 1.0 and a negative one as
// silence on the 0..1 scale.
int32_t outsideVolumeOf(float volume) { return kaAttenuation(kaClamp(volume, 0.0f, 1.0f)); }

// A value that is neither of the two special modes counts as normal, so an unknown mode is not an
// error.
uint32_t platformMode(uint32_t mode) {
    if (mode == KA_3D_DISABLE) return SOUND_3D_DISABLE;
    if (mode == KA_3D_HEADRELATIVE) return SOUND_3D_HEAD_RELATIVE;
    return SOUND_3D_NORMAL;
}

// The way back for ka3DGetSoundAllParams. It undoes platformMode for the three known modes.
uint32_t libraryMode(uint32_t mode) {
    if (mode == SOUND_3D_DISABLE) return KA_3D_DISABLE;
    if (mode == SOUND_3D_HEAD_RELATIVE) return KA_3D_HEADRELATIVE;
    return KA_3D_NORMAL;
}

// Shared last step of the listener setters. The fields mask tells the platform which members of
// values to take, so a caller fills in just those. Returns 0 without a listener or when the
// platform refuses the change.
int32_t setListener(const SoundListenerParams& values, uint32_t fields, int32_t immediate) {
    SoundListener* listener = kaState().listener;
    if (!listener) return 0;
    return soundListenerSet(listener, values, fields, applyOf(immediate)) == SOUND_OK ? 1 : 0;
}

}  // namespace

extern "C" {

// Either vector may be null, which leaves that property as it was. The result says only that the
// sound has a 3D buffer: it is 1 even when both vectors are null.
KA_API int32_t ka3DSetSoundPosition(KaSoundHandle sound, const float* position, const float* velocity,
                                    int32_t immediate) {
    Sound3DBuffer* b = buffer3dOf(sound);
    if (!b) return 0;
    Sound3DParams p;
    if (position) {
        p.position = vectorOf(position);
        sound3DSet(b, p, SOUND_3D_POSITION, applyOf(immediate));
    }
    if (velocity) {
        p.velocity = vectorOf(velocity);
        sound3DSet(b, p, SOUND_3D_VELOCITY, applyOf(immediate));
    }
    return 1;
}

// A null direction keeps the present one, but the angles and the outside volume are written on
// every call, so a caller must supply them even to turn the cone.
KA_API int32_t ka3DSetSoundCone(KaSoundHandle sound, const float* direction, float insideFraction,
                                float outsideFraction, float outsideVolume, int32_t immediate) {
    Sound3DBuffer* b = buffer3dOf(sound);
    if (!b) return 0;
    Sound3DParams p;
    if (direction) {
        p.coneOrientation = vectorOf(direction);
        sound3DSet(b, p, SOUND_3D_CONE_ORIENTATION, applyOf(immediate));
    }
    // Both angles are filled in before the one call, because SOUND_3D_CONE_ANGLES sets them as a
    // pair. Fractions of 0.25 and 0.5 become 90 and 180 degrees.
    p.insideConeAngle = degreesOf(insideFraction);
    p.outsideConeAngle = degreesOf(outsideFraction);
    sound3DSet(b, p, SOUND_3D_CONE_ANGLES, applyOf(immediate));
    p.coneOutsideVolume = outsideVolumeOf(outsideVolume);
    sound3DSet(b, p, SOUND_3D_CONE_OUTSIDE_VOLUME, applyOf(immediate));
    return 1;
}

KA_API int32_t ka3DSetSoundMode(KaSoundHandle sound, uint32_t mode, int32_t immediate) {
    Sound3DBuffer* b = buffer3dOf(sound);
    if (!b) return 0;
    Sound3DParams p;
    p.mode = platformMode(mode);
    sound3DSet(b, p, SOUND_3D_MODE, applyOf(immediate));
    return 1;
}

// Distances pass through unscaled and unclamped, the minimum before the maximum, as two separate
// changes. With immediate set, the new minimum is therefore in force for a moment beside the old
// maximum.
KA_API int32_t ka3DSetSoundRange(KaSoundHandle sound, float minDistance, float maxDistance, int32_t immediate) {
    Sound3DBuffer* b = buffer3dOf(sound);
    if (!b) return 0;
    Sound3DParams p;
    p.minDistance = minDistance;
    sound3DSet(b, p, SOUND_3D_MIN_DISTANCE, applyOf(immediate));
    p.maxDistance = maxDistance;
    sound3DSet(b, p, SOUND_3D_MAX_DISTANCE, applyOf(immediate));
    return 1;
}

// Every member of p is filled from params, since SOUND_3D_ALL writes them all in one call. Unlike
// the single setters, this one reports a platform failure as 0.
KA_API int32_t ka3DSetSoundAllParams(KaSoundHandle sound, const KaSound3DParams* params, int32_t immediate) {
    Sound3DBuffer* b = buffer3dOf(sound);
    if (!b || !params) return 0;
    Sound3DParams p;
    p.position = vectorOf(params->position);
    p.velocity = vectorOf(params->velocity);
    p.insideConeAngle = degreesOf(params->insideCone);
    p.outsideConeAngle = degreesOf(params->outsideCone);
    p.coneOrientation = vectorOf(params->coneDirection);
    p.coneOutsideVolume = outsideVolumeOf(params->outsideVolume);
    p.minDistance = params->minDistance;
    p.maxDistance = params->maxDistance;
    p.mode = platformMode(params->mode);
    return sound3DSet(b, p, SOUND_3D_ALL, applyOf(immediate)) == SOUND_OK ? 1 : 0;
}

// Nothing is written to params unless the platform read succeeds, so on a result of 0 the caller's
// values are unchanged.
KA_API int32_t ka3DGetSoundAllParams(KaSoundHandle sound, KaSound3DParams* params) {
    Sound3DBuffer* b = buffer3dOf(sound);
    if (!b || !params) return 0;
    Sound3DParams p;
    if (sound3DGet(b, &p) != SOUND_OK) return 0;
    params->position = vectorOf(p.position);
    params->velocity = vectorOf(p.velocity);
    // The factor is 1/360, which turns whole degrees back into a fraction of a turn: 90 gives
    // 0.25. Decimals that degreesOf cut off do not return, so 0.999 reads back as about 0.997.
    params->insideCone = static_cast<float>(p.insideConeAngle) * 0.0027777778f;
    params->outsideCone = static_cast<float>(p.outsideConeAngle) * 0.0027777778f;
    params->coneDirection = vectorOf(p.coneOrientation);
    // Maps the platform's -10000..0 linearly onto 0..1: -10000 gives 0, -2500 gives 0.75 and 0
    // gives 1.
    params->outsideVolume = static_cast<float>(p.coneOutsideVolume + 10000) * 0.0001f;
    params->minDistance = p.minDistance;
    params->maxDistance = p.maxDistance;
    params->mode = libraryMode(p.mode);
    return 1;
}

// Moves the listener, not a sound. A null vector leaves that property alone, and the result is 1
// whenever a listener exists.
KA_API int32_t ka3DSetPosition(const float* position, const float* velocity, int32_t immediate) {
    if (!kaState().listener) return 0;
    SoundListenerParams p;
    if (position) {
        p.position = vectorOf(position);
        setListener(p, SOUND_LISTENER_POSITION, immediate);
    }
    if (velocity) {
        p.velocity = vectorOf(velocity);
        setListener(p, SOUND_LISTENER_VELOCITY, immediate);
    }
    return 1;
}

// The two vectors are always sent together, so a null one is replaced by its default rather than
// kept: passing only front also resets top to straight up.
KA_API int32_t ka3DSetOrientation(const float* front, const float* top, int32_t immediate) {
    if (!kaState().listener) return 0;
    SoundListenerParams p;
    p.front = front ? vectorOf(front) : SoundVector{0.0f, 0.0f, 1.0f};
    p.top = top ? vectorOf(top) : SoundVector{0.0f, 1.0f, 0.0f};
    setListener(p, SOUND_LISTENER_ORIENTATION, immediate);
    return 1;
}

// Factors outside 0..10 are pulled to the nearer end, so 12 is set as 10. The missing listener is
// caught in setListener.
KA_API int32_t ka3DSetDopplerFactor(float factor, int32_t immediate) {
    SoundListenerParams p;
    p.dopplerFactor = kaClamp(factor, 0.0f, 10.0f);
    return setListener(p, SOUND_LISTENER_DOPPLER_FACTOR, immediate);
}

KA_API int32_t ka3DSetRolloffFactor(float factor, int32_t immediate) {
    SoundListenerParams p;
    p.rolloffFactor = kaClamp(factor, 0.0f, 10.0f);
    return setListener(p, SOUND_LISTENER_ROLLOFF_FACTOR, immediate);
}

// The factor goes to the platform as given. The 0..10 range of the Doppler and rolloff setters is
// not applied here.
KA_API int32_t ka3DSetDistanceFactor(float factor, int32_t immediate) {
    SoundListenerParams p;
    p.distanceFactor = factor;
    return setListener(p, SOUND_LISTENER_DISTANCE_FACTOR, immediate);
}

// All seven members are filled because SOUND_LISTENER_ALL replaces the whole listener state. The
// factors are handed on as given.
KA_API int32_t ka3DSetAllParams(const KaListener3DParams* params, int32_t immediate) {
    if (!params) return 0;
    SoundListenerParams p;
    p.position = vectorOf(params->position);
    p.velocity = vectorOf(params->velocity);
    p.front = vectorOf(params->front);
    p.top = vectorOf(params->top);
    p.distanceFactor = params->distanceFactor;
    p.rolloffFactor = params->rolloffFactor;
    p.dopplerFactor = params->dopplerFactor;
    return setListener(p, SOUND_LISTENER_ALL, immediate);
}

// As with the sound getter, params is written only after the platform read has succeeded.
KA_API int32_t ka3DGetAllParams(KaListener3DParams* params) {
    SoundListener* listener = kaState().listener;
    if (!listener || !params) return 0;
    SoundListenerParams p;
    if (soundListenerGet(listener, &p) != SOUND_OK) return 0;
    params->position = vectorOf(p.position);
    params->velocity = vectorOf(p.velocity);
    params->front = vectorOf(p.front);
    params->top = vectorOf(p.top);
    params->distanceFactor = p.distanceFactor;
    params->rolloffFactor = p.rolloffFactor;
    params->dopplerFactor = p.dopplerFactor;
    return 1;
}

// Commits what was set with immediate equal to 0. The commit goes through the listener, so without
// one it returns 0.
KA_API int32_t ka3DApplyChanges(void) {
    SoundListener* listener = kaState().listener;
    if (!listener) return 0;
    return soundCommitDeferred(listener) == SOUND_OK ? 1 : 0;
}

}  // extern "C"
