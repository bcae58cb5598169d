// What is really heard: tones played through kaudio onto the capture output,
// measured in the captured file against a reference tone played beside them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "capture.h"
#include "kaudio_binding.h"

namespace {

// Each test starts the audio, makes one plain reference sound and one altered sound, sets the
// level of the second, and passes both to playTogether. The capture that comes back goes to
// relative, which turns it into decibels for left and right. Both tones lie in the same capture,
// so any gain they share cancels out of the ratio. Every setting has to be made before
// playTogether, because it releases the audio and the sound handles are not used after it.
constexpr double REFERENCE_HZ = 441.0, TEST_HZ = 1102.5;  // whole periods in 4410 frames

class KaudioLevels : public ::testing::Test {
protected:
    KaBinding& ka = KaBinding::get();
    std::string capture_;

    void SetUp() override {
        ASSERT_EQ(ka.bound, 42);
        capture_ = ka.folder + "/levels.wav";
        // Set before kaInitAudio, which each test calls itself because the 3D test needs a
        // different flag.
        setenv("KPLAT_AUDIO_OUTPUT", ("capture:" + capture_).c_str(), 1);
    }
    void TearDown() override { ka.kaRelease(); }

    KaBufferHandle tone(double hz) {
        // Both tones peak at 16000, so together they reach at most 32000 and still fit in 16 bits.
        // Ten times the frequency keeps the names apart: tone_4410.wav and tone_11025.wav.
        std::string path = writeTemp("tone_" + std::to_string(int(hz * 10)) + ".wav",
                                     waveFile(1, 1, 44100, 16, samples16(sineWave(22050, 1, hz, 44100, 16000))));
        return ka.kaCreateSoundBuffer(path.c_str(), 0);
    }

    // Plays both sounds once, together, and returns the capture.
    Capture playTogether(KaSoundHandle reference, KaSoundHandle test) {
        EXPECT_EQ(ka.kaPlaySound(reference, 0, 0), 1);
        EXPECT_EQ(ka.kaPlaySound(test, 0, 0), 1);
        EXPECT_TRUE(waitFor(
            [&] { return ka.kaGetSoundStatus(reference, nullptr) == 1 && ka.kaGetSoundStatus(test, nullptr) == 1; }));
        ka.kaRelease();
        return readCapture(capture_);
    }

    // Level of the test tone against the reference, in dB, per side.
    static std::pair<double, double> relative(const Capture& c) {
        // The onset is sought at the level of the reference, which stays loud however far the test
        // tone is turned down. The window ends 11025 samples after it, halfway through the 22050
        // of each tone.
        size_t start = firstLoud(c.left, 1000) + 2205;  // well inside both sounds
        auto side = [&](const std::vector<int16_t>& s) {
            return decibels(toneAmplitude(s, start, 8820, TEST_HZ, 44100) /
                            toneAmplitude(s, start, 8820, REFERENCE_HZ, 44100));
        };
        return {side(c.left), side(c.right)};
    }
};

TEST_F(KaudioLevels, VolumeHalfIsFiftyDecibelsDown) {
    ASSERT_EQ(ka.kaInitAudio(0, nullptr), 1);
    KaSoundHandle reference = ka.kaCreateSound(tone(REFERENCE_HZ), 0);
    KaSoundHandle test = ka.kaCreateSound(tone(TEST_HZ), KA_SOUND_VOLUME);
    ASSERT_EQ(ka.kaSetSoundVolume(test, 0.5f), 1);
    auto [left, right] = relative(playTogether(reference, test));
    // -50 dB is a ratio of about 0.00316, so a peak of 16000 shrinks to about 51.
    EXPECT_NEAR(left, -50.0, 0.5);
    EXPECT_NEAR(right, -50.0, 0.5);
}

TEST_F(KaudioLevels, PanMinusHalfTakesFiftyDecibelsFromTheRight) {
    ASSERT_EQ(ka.kaInitAudio(0, nullptr), 1);
    KaSoundHandle reference = ka.kaCreateSound(tone(REFERENCE_HZ), 0);
    KaSoundHandle test = ka.kaCreateSound(tone(TEST_HZ), KA_SOUND_PAN);
    ASSERT_EQ(ka.kaSetSoundPan(test, -0.5f), 1);
    auto [left, right] = relative(playTogether(reference, test));
    EXPECT_NEAR(left, 0.0, 0.5);
    EXPECT_NEAR(right, -50.0, 0.5);
}

TEST_F(KaudioLevels, ThreeDSoundAtTwiceTheMinimumDistanceIsSixDecibelsDown) {
    ASSERT_EQ(ka.kaInitAudio(KA_INIT_3D, nullptr), 1);
    KaSoundHandle reference = ka.kaCreateSound(tone(REFERENCE_HZ), 0);
    KaSoundHandle test = ka.kaCreateSound(tone(TEST_HZ), KA_SOUND_3D);
    ASSERT_NE(test, 0u);
    float ahead[3] = {0.0f, 0.0f, 10.0f};
    ASSERT_EQ(ka.ka3DSetSoundRange(test, 5.0f, 1000.0f, 1), 1);
    ASSERT_EQ(ka.ka3DSetSoundPosition(test, ahead, nullptr, 1), 1);
    ASSERT_EQ(ka.ka3DSetRolloffFactor(1.0f, 1), 1);
    auto [left, right] = relative(playTogether(reference, test));
    // Distance 10 against a minimum of 5 halves the amplitude: 20 x log10(5 / 10) = -6.02 dB, the
    // same on both sides for a source straight ahead.
    EXPECT_NEAR(left, -6.02, 0.3);
    EXPECT_NEAR(right, -6.02, 0.3);
}

}  // namespace
