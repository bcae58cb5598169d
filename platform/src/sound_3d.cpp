// 3D buffers and the listener: validated settings, immediate or deferred.
#include <cmath>

#include "kplat/testing.h"
#include "sound_internal.h"

namespace kplat {

namespace {

bool finite(const SoundVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool nonZero(const SoundVector& v) { return v.x != 0.0f || v.y != 0.0f || v.z != 0.0f; }

// Checks only the fields selected by the mask, so the caller may leave the others unset. It runs
// before anything is copied, so one bad value rejects the whole call and no setting is half
// applied.
bool valid3D(const Sound3DParams& p, uint32_t fields) {
    if ((fields & SOUND_3D_POSITION) && !finite(p.position)) return false;
    if ((fields & SOUND_3D_VELOCITY) && !finite(p.velocity)) return false;
    if ((fields & SOUND_3D_CONE_ANGLES) && (p.insideConeAngle > 360 || p.outsideConeAngle > 360)) return false;
    if ((fields & SOUND_3D_CONE_ORIENTATION) && !finite(p.coneOrientation)) return false;
    if ((fields & SOUND_3D_CONE_OUTSIDE_VOLUME) &&
        (p.coneOutsideVolume < SOUND_VOLUME_MIN || p.coneOutsideVolume > SOUND_VOLUME_MAX))
        return false;
    // Stated as the accepted range and then negated, so a NaN, which fails every comparison, is
    // rejected too.
    if ((fields & SOUND_3D_MIN_DISTANCE) && !(p.minDistance > 0.0f && std::isfinite(p.minDistance))) return false;
    if ((fields & SOUND_3D_MAX_DISTANCE) && !(p.maxDistance > 0.0f && std::isfinite(p.maxDistance))) return false;
    if ((fields & SOUND_3D_MODE) && p.mode > SOUND_3D_DISABLE) return false;
    return true;
}

// Copies the selected fields and leaves the rest of the target alone. One bit covers both cone
// angles, so they change together.
void copy3D(Sound3DParams& to, const Sound3DParams& from, uint32_t fields) {
    if (fields & SOUND_3D_POSITION) to.position = from.position;
    if (fields & SOUND_3D_VELOCITY) to.velocity = from.velocity;
    if (fields & SOUND_3D_CONE_ANGLES) {
        to.insideConeAngle = from.insideConeAngle;
        to.outsideConeAngle = from.outsideConeAngle;
    }
    if (fields & SOUND_3D_CONE_ORIENTATION) to.coneOrientation = from.coneOrientation;
    if (fields & SOUND_3D_CONE_OUTSIDE_VOLUME) to.coneOutsideVolume = from.coneOutsideVolume;
    if (fields & SOUND_3D_MIN_DISTANCE) to.minDistance = from.minDistance;
    if (fields & SOUND_3D_MAX_DISTANCE) to.maxDistance = from.maxDistance;
    if (fields & SOUND_3D_MODE) to.mode = from.mode;
}

bool validListener(const SoundListenerParams& p, uint32_t fields) {
    if ((fields & SOUND_LISTENER_POSITION) && !finite(p.position)) return false;
    if ((fields & SOUND_LISTENER_VELOCITY) && !finite(p.velocity)) return false;
    // A zero vector has no direction, so front and top must each have a component that is not
    // zero. Both are required whenever the orientation is selected.
    if ((fields & SOUND_LISTENER_ORIENTATION) &&
        (!finite(p.front) || !finite(p.top) || !nonZero(p.front) || !nonZero(p.top)))
        return false;
    if ((fields & SOUND_LISTENER_DISTANCE_FACTOR) && !(p.distanceFactor > 0.0f && std::isfinite(p.distanceFactor)))
        return false;
    // Zero and 10 are allowed; the upper bound also shuts out infinity, so no separate finite test
    // is needed.
    if ((fields & SOUND_LISTENER_ROLLOFF_FACTOR) && !(p.rolloffFactor >= 0.0f && p.rolloffFactor <= 10.0f))
        return false;
    if ((fields & SOUND_LISTENER_DOPPLER_FACTOR) && !(p.dopplerFactor >= 0.0f && p.dopplerFactor <= 10.0f))
        return false;
    return true;
}

void copyListener(SoundListenerParams& to, const SoundListenerParams& from, uint32_t fields) {
    if (fields & SOUND_LISTENER_POSITION) to.position = from.position;
    if (fields & SOUND_LISTENER_VELOCITY) to.velocity = from.velocity;
    if (fields & SOUND_LISTENER_ORIENTATION) {
        to.front = from.front;
        to.top = from.top;
    }
    if (fields & SOUND_LISTENER_DISTANCE_FACTOR) to.distanceFactor = from.distanceFactor;
    if (fields & SOUND_LISTENER_ROLLOFF_FACTOR) to.rolloffFactor = from.rolloffFactor;
    if (fields & SOUND_LISTENER_DOPPLER_FACTOR) to.dopplerFactor = from.dopplerFactor;
}

}  // namespace

// The buffer keeps ownership of the 3D part, so the returned pointer must not outlive it. A buffer
// without a 3D part sets the output to null and reports the control as unavailable.
SoundResult soundGet3DBuffer(SoundBuffer* buffer, Sound3DBuffer** buffer3d) {
    if (!buffer || !buffer3d) return SOUND_ERR_INVALID_PARAM;
    *buffer3d = buffer->buffer3d.get();
    return *buffer3d ? SOUND_OK : SOUND_ERR_CONTROL_UNAVAILABLE;
}

SoundResult sound3DSet(Sound3DBuffer* buffer3d, const Sound3DParams& values, uint32_t fields, uint32_t apply) {
    // Unknown field bits are refused rather than ignored.
    if (!buffer3d || (fields & ~SOUND_3D_ALL) || apply > SOUND_3D_DEFERRED) return SOUND_ERR_INVALID_PARAM;
    if (!valid3D(values, fields)) return SOUND_ERR_INVALID_PARAM;
    // The device's mutex covers its buffers and its listener alike, so a commit cannot run between
    // the two copies below.
    std::lock_guard lock(buffer3d->owner->device->mutex);
    // Pending is updated for immediate calls too; otherwise the next commit would put an older
    // pending value back over the active one.
    copy3D(buffer3d->state.pending, values, fields);
    // Only the fields of this call become active. A position deferred earlier keeps waiting when a
    // velocity is set immediately.
    if (apply == SOUND_3D_IMMEDIATE) copy3D(buffer3d->state.active, values, fields);
    return SOUND_OK;
}

SoundResult sound3DGet(Sound3DBuffer* buffer3d, Sound3DParams* values) {
    if (!buffer3d || !values) return SOUND_ERR_INVALID_PARAM;
    // Reads the pending values, so the caller gets back what it last set even before a commit.
    std::lock_guard lock(buffer3d->owner->device->mutex);
    *values = buffer3d->state.pending;
    return SOUND_OK;
}

SoundResult soundGetListener(SoundBuffer* primary, SoundListener** listener) {
    if (!primary || !listener) return SOUND_ERR_INVALID_PARAM;
    *listener = nullptr;
    // The output is already null here, so a refusal leaves no stale pointer. Only a primary buffer
    // created with the 3D flag gives access to the listener.
    if (!primary->primary || !(primary->flags & SOUND_CAPS_CTRL_3D)) return SOUND_ERR_CONTROL_UNAVAILABLE;
    if (soundShouldFail(SOUND_FAIL_LISTENER)) return SOUND_ERR_GENERIC;
    // The listener is a member of the device, so the pointer handed out is valid only while the
    // device exists.
    SoundDevice* device = primary->device;
    std::lock_guard lock(device->mutex);
    device->listenerObtained = true;
    *listener = &device->listener;
    return SOUND_OK;
}

SoundResult soundListenerSet(SoundListener* listener, const SoundListenerParams& values, uint32_t fields,
                             uint32_t apply) {
    if (!listener || (fields & ~SOUND_LISTENER_ALL) || apply > SOUND_3D_DEFERRED) return SOUND_ERR_INVALID_PARAM;
    if (!validListener(values, fields)) return SOUND_ERR_INVALID_PARAM;
    std::lock_guard lock(listener->device->mutex);
    // Same rule as in sound3DSet: pending receives every accepted change, and active follows at
    // once only for an immediate call.
    copyListener(listener->pending, values, fields);
    if (apply == SOUND_3D_IMMEDIATE) copyListener(listener->active, values, fields);
    return SOUND_OK;
}

SoundResult soundListenerGet(SoundListener* listener, SoundListenerParams* values) {
    if (!listener || !values) return SOUND_ERR_INVALID_PARAM;
    // Returns pending values, as sound3DGet does, so deferred changes show before they take
    // effect.
    std::lock_guard lock(listener->device->mutex);
    *values = listener->pending;
    return SOUND_OK;
}

// Makes the deferred settings of the listener and of the device's buffers active under a single
// lock, so code holding that mutex sees them change together.
SoundResult soundCommitDeferred(SoundListener* listener) {
    if (!listener) return SOUND_ERR_INVALID_PARAM;
    SoundDevice* device = listener->device;
    std::lock_guard lock(device->mutex);
    // Copying the whole structure is right because pending also holds every immediate change; with
    // nothing deferred, the copy changes nothing.
    listener->active = listener->pending;
    for (uint32_t i = 0; i < device->voiceCount; ++i) {
        Sound3DBuffer* b3d = device->voices[i]->buffer3d.get();
        // Voices without a 3D part are skipped. For the others the whole state is taken over, as
        // for the listener.
        if (b3d) b3d->state.active = b3d->state.pending;
    }
    return SOUND_OK;
}

}  // namespace kplat
