// The mixer's output, sample for sample, over a busy scene: 24 voices at six
// rates, mono and stereo, looping and one-shot, some of them only a few frames
// long, with volume, pan and 3D changes (and so gain ramps and Doppler pitches)
// between blocks of every size. The digest of 400 blocks was taken from the
// plain one-frame-at-a-time mixer; every faster path must reproduce it exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "kplat/sound.h"
#include "kplat/testing.h"

using namespace kplat;

namespace {

constexpr uint32_t VOICES = 24;
constexpr uint32_t BLOCKS = 400;
constexpr uint32_t RATES[] = {8000, 11025, 22050, 32000, 44100, 48000};

// FNV-1a over the 16-bit samples, low byte first.
struct Digest {
    uint64_t value = 0xcbf29ce484222325ull;
    void add(const std::vector<int16_t>& samples) {
        for (int16_t s : samples)
            for (int b = 0; b < 2; ++b) {
                value ^= (static_cast<uint16_t>(s) >> (8 * b)) & 0xff;
                value *= 0x100000001b3ull;
            }
    }
};

struct Voice {
    SoundBuffer* buffer = nullptr;
    Sound3DBuffer* b3d = nullptr;
    uint32_t frames = 0;
    uint16_t channels = 1;
    bool looping = false;
};

uint32_t next(uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
}

// Sines, full-scale noise and square waves, so that sums reach the limiter and
// interpolation sees every kind of neighbour.
std::vector<int16_t> samplesOf(uint32_t v, uint32_t frames, uint16_t channels, uint32_t& seed) {
    std::vector<int16_t> s(size_t(frames) * channels);
    for (size_t i = 0; i < s.size(); ++i) {
        switch (v % 3) {
            case 0: s[i] = int16_t(std::lrint(9000 * std::sin(0.013 * double(i) * (v + 1)))); break;
            case 1: s[i] = int16_t(next(seed) & 0xffff); break;
            default: s[i] = (i / (v + 3)) % 2 ? int16_t(-32768) : int16_t(32767); break;
        }
    }
    return s;
}

uint64_t mixDigest() {
    setenv("KPLAT_AUDIO_OUTPUT", "manual", 1);
    SoundDevice* device = nullptr;
    EXPECT_EQ(soundCreateDevice(&device), SOUND_OK);
    EXPECT_EQ(soundSetCooperativeLevel(device, nullptr, SOUND_LEVEL_PRIORITY), SOUND_OK);
    SoundBuffer* primary = nullptr;
    SoundListener* listener = nullptr;
    EXPECT_EQ(
        soundCreateBuffer(device, SoundBufferDesc{SOUND_CAPS_PRIMARY | SOUND_CAPS_CTRL_3D, 0, 0, 0, 16}, &primary),
        SOUND_OK);
    EXPECT_EQ(soundGetListener(primary, &listener), SOUND_OK);

    uint32_t seed = 12345;
    const uint32_t lengths[] = {30001, 1, 12000, 700, 4410, 3, 9000, 64};
    std::vector<Voice> voices(VOICES);
    for (uint32_t v = 0; v < VOICES; ++v) {
        Voice& voice = voices[v];
        const bool is3d = v % 8 == 6 || v == 10;  // two of them at 44.1 kHz
        voice.channels = is3d ? 1 : uint16_t(1 + (v / 2) % 2);
        voice.frames = lengths[v % 8];
        // One of the voices of one to three frames loops, the others play once.
        voice.looping = voice.frames > 3 ? v % 4 != 3 : v == 1;
        const uint32_t flags = is3d ? SOUND_CAPS_CTRL_3D : SOUND_CAPS_CTRL_VOLUME | SOUND_CAPS_CTRL_PAN;
        const SoundBufferDesc desc{flags, voice.frames * voice.channels * 2, RATES[v % 6], voice.channels, 16};
        EXPECT_EQ(soundCreateBuffer(device, desc, &voice.buffer), SOUND_OK);
        void* p;
        uint32_t n;
        EXPECT_EQ(soundLock(voice.buffer, 0, 0, &p, &n, nullptr, nullptr, SOUND_LOCK_ENTIRE_BUFFER), SOUND_OK);
        const std::vector<int16_t> s = samplesOf(v, voice.frames, voice.channels, seed);
        std::copy(s.begin(), s.end(), static_cast<int16_t*>(p));
        soundUnlock(voice.buffer, p, n, nullptr, 0);
        if (is3d) {
            EXPECT_EQ(soundGet3DBuffer(voice.buffer, &voice.b3d), SOUND_OK);
        }
        soundPlay(voice.buffer, voice.looping ? SOUND_PLAY_LOOPING : 0);
    }

    Digest digest;
    for (uint32_t block = 0; block < BLOCKS; ++block) {
        for (uint32_t v = 0; v < VOICES; ++v) {
            Voice& voice = voices[v];
            const uint32_t r = next(seed);
            if (voice.b3d) {
                // Moving sources: distance, side and Doppler change every block.
                Sound3DParams p;
                p.position = {float(int(r % 41) - 20), 0.0f, float(int((r >> 6) % 41) - 20)};
                // Still now and then: at the device's rate again, between frames.
                p.velocity = {0.0f, 0.0f, (r >> 20) % 3 ? float(int((r >> 12) % 201) - 100) : 0.0f};
                p.minDistance = 2.0f;
                sound3DSet(voice.b3d, p, SOUND_3D_POSITION | SOUND_3D_VELOCITY | SOUND_3D_MIN_DISTANCE,
                           SOUND_3D_IMMEDIATE);
            } else {
                if (r % 5 == 0) soundSetVolume(voice.buffer, -int32_t((r >> 4) % 3000));
                if (r % 7 == 0) soundSetPan(voice.buffer, int32_t((r >> 8) % 6001) - 3000);
            }
            if (r % 23 == 0 || (!voice.looping && r % 3 == 0)) {
                // Restart from an arbitrary frame, as a game replays a sound.
                soundSetCurrentPosition(voice.buffer, ((r >> 3) % voice.frames) * voice.channels * 2);
                soundPlay(voice.buffer, voice.looping ? SOUND_PLAY_LOOPING : 0);
            }
            if (r % 97 == 0) soundStop(voice.buffer);
            if (r % 97 == 1) soundPlay(voice.buffer, voice.looping ? SOUND_PLAY_LOOPING : 0);
        }
        // Blocks of 1 to 1100 frames: partial groups, several mixing blocks.
        const uint32_t frames = 1 + (block * 389 + next(seed) % 64) % 1100;
        std::vector<int16_t> out(size_t(frames) * 2);
        EXPECT_EQ(soundRender(device, out.data(), frames), SOUND_OK);
        digest.add(out);
    }
    for (Voice& voice : voices) soundReleaseBuffer(voice.buffer);
    soundReleaseBuffer(primary);
    soundReleaseDevice(device);
    return digest.value;
}

TEST(SoundMixDigestTest, EverySetOfLoopsMixesTheBusySceneToTheRecordedSamples) {
    int sets = 0;
    for (const char* loops : {"portable", "sse2", "avx2"}) {
        if (!soundUseMixerLoops(loops)) continue;  // not on this processor
        SCOPED_TRACE(loops);
        ++sets;
        EXPECT_STREQ(soundMixerLoops(), loops);
        EXPECT_EQ(mixDigest(), 0x6a12e0e9c64d913eull);
    }
    soundUseMixerLoops(nullptr);
#if defined(__x86_64__)
    EXPECT_GE(sets, 2);  // every x86-64 has SSE2
#else
    EXPECT_GE(sets, 1);
#endif
}

}  // namespace
