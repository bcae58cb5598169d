// The KSoundManager: managed one-shot sounds are handed out again once they
// are idle, and the oldest that does not loop is released when the pool is
// at its limit.
#include "kaudio_state.h"
#include "ksound.h"

namespace {

KSound* asSound(KNode* node) { return static_cast<KSound*>(node); }

}  // namespace

// Hands out an idle sound with the same buffer and flags if there is one, and otherwise makes a
// new one, which the pool owns. Returns null when it cannot be made.
KSound* kaManagedSound(KSoundBuffer* buffer, uint32_t flags) {
    KAudioState& s = kaState();
    KNodeList& pool = s.managedSounds;

    for (KNode* n = pool.first; n; n = n->next) {
        KSound* sound = asSound(n);
        if (sound->soundBuffer == buffer && sound->flags == flags && sound->status() == 1) {
            sound->applyGlobals();
            return sound;
        }
    }

    if (pool.count >= s.managerLimit) {
        // Releases at most one sound, whichever buffer it uses. If all of them loop, none is
        // released and the pool grows past its limit. The break is needed because n no longer
        // exists after destroy.
        for (KNode* n = pool.first; n; n = n->next) {
            if ((asSound(n)->status() & 4) == 0) {
                pool.destroy(n);
                break;
            }
        }
    }

    // Looked up only after the release above, which may have destroyed the very sound that would
    // serve as the model.
    KSound* oldest = nullptr;
    for (KNode* n = pool.first; n && !oldest; n = n->next)
        if (asSound(n)->soundBuffer == buffer) oldest = asSound(n);

    auto* sound = new KSound();
    bool made = false;
    if (oldest && oldest->flags == flags) made = sound->clone(oldest);
    if (!made) made = sound->create(buffer, flags);
    if (!made) {
        delete sound;
        return nullptr;
    }
    pool.append(sound);
    return sound;
}

void kaReleaseSoundsOf(KSoundBuffer* buffer) {
    KAudioState& s = kaState();
    for (KNodeList* list : {&s.sounds, &s.managedSounds}) {
        KNode* n = list->first;
        while (n) {
            // The next node is read before destroy frees the present one.
            KNode* next = n->next;
            if (asSound(n)->soundBuffer == buffer) list->destroy(n);
            n = next;
        }
    }
}
