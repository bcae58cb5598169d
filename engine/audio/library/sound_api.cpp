// The exported sound functions: making, releasing, playing and adjusting
// sounds, and the library-wide volume, pan and manager limit.
#include "kaudio_state.h"
#include "ksound.h"

namespace {

// A plain cast with no lookup: the handle must belong to a sound that has not been released.
KSound* soundOf(KaSoundHandle handle) { return reinterpret_cast<KSound*>(handle); }

// Looks the handle up in both lists, ordinary sounds first, so an unknown handle gives null
// instead of being used as a pointer.
KSound* findSound(KaSoundHandle handle) {
    KAudioState& s = kaState();
    KSound* sound = s.sounds.find<KSound>(handle);
    return sound ? sound : s.managedSounds.find<KSound>(handle);
}

// The callback must not release sounds, because the loop reads n->next after it returns.
template <class Apply>
void forEverySound(Apply apply) {
    KAudioState& s = kaState();
    for (KNodeList* list : {&s.sounds, &s.managedSounds})
        for (KNode* n = list->first; n; n = n->next) apply(static_cast<KSound*>(n));
}

}  // namespace

extern "C" {

// Managed requests go to the pool in kaManagedSound. For others, the first sound on the same
// buffer serves as a model and is cloned if its flags match after KA_SOUND_FX is removed. If the
// flags differ or cloning fails, the sound is created from the buffer.
KA_API KaSoundHandle kaCreateSound(KaBufferHandle bufferHandle, uint32_t flags) {
    KAudioState& s = kaState();
    if (!s.g_lpDS || !bufferHandle) return 0;
    auto* buffer = reinterpret_cast<KSoundBuffer*>(bufferHandle);
    flags &= ~KA_SOUND_FX;  // effects are off
    if (flags & KA_SOUND_MANAGED) return reinterpret_cast<KaSoundHandle>(kaManagedSound(buffer, flags));

    KSound* model = nullptr;
    for (KNode* n = s.sounds.first; n && !model; n = n->next)
        if (static_cast<KSound*>(n)->soundBuffer == buffer) model = static_cast<KSound*>(n);
    auto* sound = new KSound();
    bool made = false;
    if (model && model->flags == flags) made = sound->clone(model);
    if (!made) made = sound->create(buffer, flags);
    if (!made) {
        // The sound is not in a list yet, so it has to be deleted here.
        delete sound;
        return 0;
    }
    s.sounds.append(sound);
    return reinterpret_cast<KaSoundHandle>(sound);
}

// Searches the ordinary list only. A managed handle is ignored, since the pool owns that sound and
// may hand it out again.
KA_API void kaReleaseSound(KaSoundHandle handle) {
    KAudioState& s = kaState();
    if (KSound* sound = s.sounds.find<KSound>(handle)) s.sounds.destroy(sound);
}

KA_API void kaReleaseAllSounds(void) {
    KAudioState& s = kaState();
    s.sounds.releaseAll();
    s.managedSounds.releaseAll();
}

KA_API int32_t kaPlaySound(KaSoundHandle handle, uint32_t position, int32_t loop) {
    if (!handle) return 0;
    return soundOf(handle)->play(position, loop);
}

KA_API void kaStopSound(KaSoundHandle handle) {
    if (handle) soundOf(handle)->stop();
}

KA_API int32_t kaSetSoundVolume(KaSoundHandle handle, float volume) {
    return handle ? soundOf(handle)->setVolume(volume) : 0;
}

KA_API int32_t kaSetSoundPan(KaSoundHandle handle, float pan) { return handle ? soundOf(handle)->setPan(pan) : 0; }

// Uses the lookup, so an unknown or released handle returns 0. The info comes from the sound's
// buffer, the result from the sound itself.
KA_API int32_t kaGetSoundStatus(KaSoundHandle handle, KaSoundInfo* info) {
    KSound* sound = findSound(handle);
    if (!sound) return 0;
    if (sound->soundBuffer) sound->soundBuffer->fillInfo(info);
    return sound->status();
}

// Overwrites the volume of every existing sound, just as kaSetSoundVolume would, and then keeps
// the value in the shared state.
KA_API void kaSetGlobalVolume(float volume) {
    forEverySound([volume](KSound* sound) { sound->setVolume(volume); });
    kaState().globalVolume = volume;
}

KA_API void kaSetGlobalPan(float pan) {
    forEverySound([pan](KSound* sound) { sound->setPan(pan); });
    kaState().globalPan = pan;
}

KA_API int32_t kaSetSoundManagerLimit(uint32_t limit) {
    // Zero is refused and the old limit stays. A lower limit releases nothing by itself;
    // kaManagedSound compares the pool with it when it next needs a new sound.
    if (limit == 0) return 0;
    kaState().managerLimit = limit;
    return 1;
}

}  // extern "C"
