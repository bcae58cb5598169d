// kaudio_fixture.h - a device on kplat's manual output: the test mixes the
// frames itself (soundRender on the library's device), so what the library
// did to a sound is heard exactly and without waiting.
#pragma once

#include <cmath>
#include <cstdlib>

#include "kaudio_binding.h"
#include "kplat/sound.h"
#include "kplat/testing.h"

class KaudioTest : public ::testing::Test {
protected:
    KaBinding& ka = KaBinding::get();

    void SetUp() override {
        ASSERT_EQ(ka.bound, 42);
        setenv("KPLAT_AUDIO_OUTPUT", "manual", 1);
    }
    void TearDown() override {
        ka.kaRelease();
        kplat::soundSetFailures(kplat::SOUND_FAIL_NONE);
    }

    void init(uint32_t flags = 0) { ASSERT_EQ(ka.kaInitAudio(flags, nullptr), 1); }

    kplat::SoundDevice* device() const { return reinterpret_cast<kplat::SoundDevice*>(ka.kaGetValue(0)); }

    // Mixes frames; returns the stereo samples.
    std::vector<int16_t> render(uint32_t frames) {
        std::vector<int16_t> out(frames * 2);
        EXPECT_EQ(kplat::soundRender(device(), out.data(), frames), kplat::SOUND_OK);
        return out;
    }

    // A mono (or stereo) 16-bit WAVE buffer of `frames` frames of one value.
    KaBufferHandle constantBuffer(int16_t value, uint32_t frames = 4410, uint16_t channels = 1, uint32_t rate = 44100) {
        std::string name = "constant_" + std::to_string(value) + "_" + std::to_string(frames) + "_" +
                           std::to_string(channels) + "_" + std::to_string(rate) + ".wav";
        std::string path =
            writeTemp(name, waveFile(1, channels, rate, 16, samples16(std::vector<int16_t>(frames * channels, value))));
        return ka.kaCreateSoundBuffer(path.c_str(), 0);
    }
};
