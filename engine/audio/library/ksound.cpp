// KSound: making a sound's platform buffer (created or duplicated), playing,
// stopping, volume, pan and status.
#include <cstring>

#include "kaudio_state.h"
#include "ksound.h"

using namespace kplat;

// Makes and drives the platform buffer behind a playable sound. That buffer comes either from
// create, which copies the decoded PCM into it, or from clone, which shares another sound's
// samples; both finish by applying the global volume and pan. The setters record a value only once
// the platform has accepted it. The copying step serves creation as well as recovery of a lost
// buffer, so the sound buffer must outlive the sounds made from it.
void kaTrace(const char*, const char*, int32_t) {}

namespace {

uint32_t capsOf(uint32_t flags) {
    uint32_t caps = SOUND_CAPS_GLOBAL_FOCUS | SOUND_CAPS_STATIC;
    if (flags & KA_SOUND_VOLUME) caps |= SOUND_CAPS_CTRL_VOLUME;
    // 3D takes precedence over pan: volume, pan and 3D flags together (1 + 2 + 4 = 7) give volume
    // and 3D control but no pan control. Muting at maximum distance counts only for 3D sounds.
    if (flags & KA_SOUND_3D) {
        caps |= SOUND_CAPS_CTRL_3D;
        if (flags & KA_SOUND_MUTE_AT_MAX) caps |= SOUND_CAPS_MUTE_3D_AT_MAX;
    } else if (flags & KA_SOUND_PAN) {
        caps |= SOUND_CAPS_CTRL_PAN;
    }
    return caps;
}

}  // namespace

bool KSound::refill() {
    void* region = nullptr;
    uint32_t bytes = 0;
    if (lockWhole(region, bytes) != SOUND_OK) return false;
    // The smaller of the two sizes bounds the copy, so it neither overruns the locked region nor
    // reads past the PCM.
    std::memcpy(region, soundBuffer->pcm.data(), std::min<size_t>(bytes, soundBuffer->pcm.size()));
    soundUnlock(m_lpDSBuf, region, bytes, nullptr, 0);
    return true;
}

SoundResult KSound::lockWhole(void*& region, uint32_t& bytes) {
    return soundLock(m_lpDSBuf, 0, 0, &region, &bytes, nullptr, nullptr, SOUND_LOCK_ENTIRE_BUFFER);
}

bool KSound::create(KSoundBuffer* buffer, uint32_t soundFlags) {
    KAudioState& s = kaState();
    if ((soundFlags & KA_SOUND_3D) && buffer->channels != 1) return false;
    SoundBufferDesc desc;
    desc.flags = capsOf(soundFlags);
    desc.bytes = buffer->pcmBytes();
    desc.rate = buffer->rate;
    desc.channels = static_cast<uint16_t>(buffer->channels);
    desc.bitsPerSample = 16;
    SoundResult hr = soundCreateBuffer(s.g_lpDS, desc, &m_lpDSBuf);
    if (hr != SOUND_OK) {
        kaTrace("KSound::Create()", "g_lpDS->CreateSoundBuffer(&dsbdesc,&m_lpDSBuf,NULL)", hr);
        m_lpDSBuf = nullptr;
        return false;
    }
    if ((soundFlags & KA_SOUND_3D) && soundGet3DBuffer(m_lpDSBuf, &m_lpDSBuf3D) != SOUND_OK) {
        release();
        return false;
    }
    // Must be set before refill, which reads the PCM through it.
    soundBuffer = buffer;
    if (!refill()) {
        release();
        return false;
    }
    flags = soundFlags;
    applyGlobals();
    return true;
}

bool KSound::clone(KSound* lpSound) {
    KAudioState& s = kaState();
    if (!lpSound) {
        kaTrace("KSound::Clone()", "if(!lpSound)", 0);
        return false;
    }
    SoundResult hr = soundDuplicateBuffer(s.g_lpDS, lpSound->m_lpDSBuf, &m_lpDSBuf);
    if (hr != SOUND_OK) {
        kaTrace("KSound::Clone()", "g_lpDS->DuplicateSoundBuffer(lpSound->m_lpDSBuf,&m_lpDSBuf)", hr);
        m_lpDSBuf = nullptr;
        return false;
    }
    soundBuffer = lpSound->soundBuffer;
    flags = lpSound->flags;
    if (flags & KA_SOUND_3D) {
        hr = soundGet3DBuffer(m_lpDSBuf, &m_lpDSBuf3D);
        if (hr != SOUND_OK) {
            kaTrace("KSound::Clone()", "m_lpDSBuf->QueryInterface(IID_IDirectSound3DBuffer8,(LPVOID*)&m_lpDSBuf3D)",
                    hr);
            release();
            return false;
        }
    }
    // No refill here, since the duplicate shares its samples; only its play position is its own.
    soundSetCurrentPosition(m_lpDSBuf, 0);
    applyGlobals();
    return true;
}

void KSound::release() {
    if (m_lpDSBuf) stop();
    m_lpDSBuf3D = nullptr;  // belongs to the platform buffer
    soundReleaseBuffer(m_lpDSBuf);
    m_lpDSBuf = nullptr;
    soundBuffer = nullptr;
}

// Results are ignored on purpose: a sound made without volume or pan control refuses the setting
// and keeps its old value, which must not make creation fail.
void KSound::applyGlobals() {
    KAudioState& s = kaState();
    setVolume(s.globalVolume);
    setPan(s.globalPan);
}

int32_t KSound::play(uint32_t position, int32_t loopArg) {
    if (!m_lpDSBuf) return 0;
    // Tested first because KA_POSITION_CURRENT, the largest 32-bit value, would otherwise count as
    // past the end and rewind the sound.
    if (position != KA_POSITION_CURRENT) {
        if (position >= soundBuffer->pcmBytes()) position = 0;
        soundSetCurrentPosition(m_lpDSBuf, position);
    }
    uint32_t playFlags = loopArg ? SOUND_PLAY_LOOPING : 0;
    SoundResult hr = soundPlay(m_lpDSBuf, playFlags);
    if (hr == SOUND_ERR_BUFFER_LOST) {
        // Restoring brings back the memory but not the samples, so the PCM is copied in again
        // before the single retry.
        if (soundRestore(m_lpDSBuf) == SOUND_OK) refill();
        if (soundPlay(m_lpDSBuf, playFlags) != SOUND_OK) return 0;
    }
    loop = loopArg;
    playRequested = true;
    return 1;
}

void KSound::stop() {
    playRequested = false;
    loop = 0;
    soundStop(m_lpDSBuf);
}

int32_t KSound::setVolume(float v) {
    v = kaClamp(v, 0.0f, 1.0f);
    // A gain of 0.5 becomes 5000 - 10000 = -5000, that is -50 dB.
    if (!m_lpDSBuf || soundSetVolume(m_lpDSBuf, kaAttenuation(v)) != SOUND_OK) return 0;
    volume = v;
    return 1;
}

int32_t KSound::setPan(float p) {
    p = kaClamp(p, -1.0f, 1.0f);
    if (!m_lpDSBuf || soundSetPan(m_lpDSBuf, static_cast<int32_t>(10000.0f * p)) != SOUND_OK) return 0;
    pan = p;
    return 1;
}

// Asks the platform rather than playRequested or loop, so a sound that has played to its end reads
// as 1; playing in a loop gives 1 + 2 + 4 = 7.
int32_t KSound::status() const {
    uint32_t bits = 0;
    if (m_lpDSBuf) soundGetStatus(m_lpDSBuf, &bits);
    int32_t result = 1;
    if (bits & SOUND_STATUS_PLAYING) result += 2;
    if (bits & SOUND_STATUS_LOOPING) result += 4;
    return result;
}
