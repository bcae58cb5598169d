// ksound.h - sound buffers (whole files decoded once into 16-bit PCM) and
// sounds (playable instances with a platform buffer of their own).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kaudio.h"
#include "knode.h"
#include "kplat/sound.h"

class KSoundBuffer : public KNode {
public:
    // Loads a RIFF WAVE (PCM) or an MPEG audio file; false when it is neither.
    bool load(const std::string& path, bool mono);
    void release() override;
    void fillInfo(KaSoundInfo* info) const;
    uint32_t pcmBytes() const { return static_cast<uint32_t>(pcm.size()); }

    uint32_t rate = 0;
    uint32_t bitRate = 0;
    uint32_t length = 0;  // ms
    uint32_t frames = 0;
    uint32_t bytesPerFrame = 0;
    uint32_t channels = 0;
    std::vector<uint8_t> pcm;  // frames x bytesPerFrame bytes

private:
    bool loadWave(const std::string& path);
    bool loadMpeg(const std::string& path, bool mono);
};

class KSound : public KNode {
public:
    // A new platform buffer filled with the sound buffer's PCM.
    bool create(KSoundBuffer* buffer, uint32_t soundFlags);
    // A duplicate of another sound's platform buffer (shared samples).
    bool clone(KSound* lpSound);
    void release() override;

    int32_t play(uint32_t position, int32_t loop);
    void stop();
    int32_t setVolume(float volume);
    int32_t setPan(float pan);
    // 1 + 2 when playing + 4 when looping.
    int32_t status() const;
    void applyGlobals();

    kplat::SoundBuffer* m_lpDSBuf = nullptr;
    kplat::Sound3DBuffer* m_lpDSBuf3D = nullptr;
    KSoundBuffer* soundBuffer = nullptr;
    float volume = 1.0f;
    float pan = 0.0f;
    uint32_t flags = 0;
    bool playRequested = false;
    int32_t loop = 0;

private:
    bool refill();
    kplat::SoundResult lockWhole(void*& region, uint32_t& bytes);
};

// Trace hook for failed platform calls while making sounds; it writes nothing.
void kaTrace(const char* function, const char* expression, int32_t result);

// The KSoundManager: a managed sound for the buffer, reused or made.
KSound* kaManagedSound(KSoundBuffer* buffer, uint32_t flags);

// Releases every sound (caller-owned and managed) made from the buffer.
void kaReleaseSoundsOf(KSoundBuffer* buffer);
