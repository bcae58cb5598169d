// Sound buffers, sounds and the sound manager, heard on the manual output.
#include "kaudio_fixture.h"
#include "kplat/sound.h"
#include "kplat/testing.h"

namespace {

// One WAVE file to build with waveFile and what the library must make of it. When loads is false
// the test ends after the null handle, and the remaining fields are not used.
struct WaveCase {
    const char* name;
    uint16_t tag, channels;
    uint32_t rate;
    uint16_t bits;
    std::string data;
    // Size written into the data chunk; 0xFFFFFFFF makes waveFile use the real size.
    uint32_t declared;
    bool loads;
    std::vector<int16_t> expected;  // the 16-bit samples it must hold
    // bitRate is the sample rate times the bits of the file, without the channel count, so mono
    // and stereo at 16 bits both give 705600. length is in whole milliseconds, which is 0 for a
    // few frames.
    uint32_t bitRate, length;
};

// Keeps googletest from dumping the struct byte by byte when it names a case.
void PrintTo(const WaveCase& c, std::ostream* os) { *os << c.name; }

class KaudioWaveTest : public KaudioTest, public ::testing::WithParamInterface<WaveCase> {};

// Checks the loaded buffer twice: through the reported values, then by playing it once and
// comparing every sample with the mix.
TEST_P(KaudioWaveTest, LoadsPcmAsSixteenBit) {
    const WaveCase& c = GetParam();
    init();
    std::string path = writeTemp(std::string("wave_") + c.name + ".wav",
                                 waveFile(c.tag, c.channels, c.rate, c.bits, c.data, c.declared));
    KaBufferHandle b = ka.kaCreateSoundBuffer(path.c_str(), 0);
    // An assertion, because the lines below need a valid handle whenever the case is meant to
    // load.
    ASSERT_EQ(b != 0, c.loads);
    if (!c.loads) return;
    KaSoundInfo info{};
    EXPECT_EQ(ka.kaGetSoundBufferStatus(b, &info), 1);
    EXPECT_EQ(info.rate, c.rate);
    EXPECT_EQ(info.bitRate, c.bitRate);
    EXPECT_EQ(info.length, c.length);
    EXPECT_EQ(info.frames, c.expected.size() * 2);  // data bytes of the 16-bit PCM
    EXPECT_EQ(info.bytesPerFrame, 1u);
    EXPECT_EQ(info.channels, c.channels);
    // Heard at full volume, the samples come out as they are (through the
    // output's limiter, which only touches those near full scale).
    KaSoundHandle s = ka.kaCreateSound(b, 0);
    ASSERT_NE(s, 0u);
    ASSERT_EQ(ka.kaPlaySound(s, 0, 0), 1);
    // Renders exactly the frames the buffer holds, so nothing after its end gets into the
    // comparison.
    std::vector<int16_t> out = render(static_cast<uint32_t>(c.expected.size() / c.channels));
    for (size_t i = 0; i < c.expected.size(); ++i) {
        size_t frame = i / c.channels, ch = i % c.channels;
        // The expected value goes through the same output mapping as the mix, so samples near full
        // scale such as -32768 can be compared exactly.
        const int16_t heard = kplat::soundOutputSample(c.expected[i]);
        EXPECT_EQ(out[frame * 2 + ch], heard) << i;
        // A mono sample must come out alike on both sides.
        if (c.channels == 1) {
            EXPECT_EQ(out[frame * 2 + 1], heard) << i;
        }
    }
}

// Takes the bytes as numbers, so that zeros and values above 127 can be written down; a zero in a
// plain literal would end the string.
std::string bytes(std::initializer_list<int> v) {
    std::string s;
    for (int b : v) s.push_back(static_cast<char>(b));
    return s;
}

// Wider samples keep their two upper bytes, with no rounding: 0x11, 0x34, 0x12 becomes 0x1234, and
// 0xFF, 0x00, 0x80 becomes -32768. Eight-bit samples become (value - 128) * 256, so 255 gives
// 32512 and 129 gives 256. Refused are format tag 3, 12-bit samples, six channels, a zero rate and
// an empty data chunk.
INSTANTIATE_TEST_SUITE_P(
    Formats, KaudioWaveTest,
    ::testing::Values(
        WaveCase{"pcm16",
                 1,
                 1,
                 44100,
                 16,
                 samples16({100, -200, 300, -400}),
                 0xFFFFFFFFu,
                 true,
                 {100, -200, 300, -400},
                 705600,
                 0},
        WaveCase{"stereo16", 1, 2, 44100, 16, samples16({1, 2, 3, 4}), 0xFFFFFFFFu, true, {1, 2, 3, 4}, 705600, 0},
        // 8-bit samples are unsigned: 128 is silence.
        WaveCase{"unsigned8",
                 1,
                 1,
                 44100,
                 8,
                 bytes({128, 255, 0, 129}),
                 0xFFFFFFFFu,
                 true,
                 {0, 127 * 256, -32768, 256},
                 352800,
                 0},
        WaveCase{"pcm24",
                 1,
                 1,
                 44100,
                 24,
                 bytes({0x11, 0x34, 0x12, 0xFF, 0x00, 0x80}),
                 0xFFFFFFFFu,
                 true,
                 {0x1234, -32768},
                 1058400,
                 0},
        WaveCase{"pcm32",
                 1,
                 1,
                 44100,
                 32,
                 bytes({0, 0, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF}),
                 0xFFFFFFFFu,
                 true,
                 {0x1234, -1},
                 1411200,
                 0},
        // A data chunk that claims more than the file holds gives what is there.
        WaveCase{"truncated", 1, 1, 44100, 16, samples16({5, 6, 7}), 1000000, true, {5, 6, 7}, 705600, 0},
        WaveCase{"float", 3, 1, 44100, 32, std::string(16, '\0'), 0xFFFFFFFFu, false, {}, 0, 0},
        // No sample rate: nothing could play it, and lengths would divide by zero.
        WaveCase{"rate0", 1, 1, 0, 16, samples16({1, 2, 3, 4}), 0xFFFFFFFFu, false, {}, 0, 0},
        WaveCase{"bits12", 1, 1, 44100, 12, std::string(16, '\0'), 0xFFFFFFFFu, false, {}, 0, 0},
        WaveCase{"empty", 1, 1, 44100, 16, "", 0xFFFFFFFFu, false, {}, 0, 0},
        WaveCase{"six", 1, 6, 44100, 16, std::string(24, '\0'), 0xFFFFFFFFu, false, {}, 0, 0}),
    [](const ::testing::TestParamInfo<WaveCase>& info) { return std::string(info.param.name); });

// 33075 frames at 22050 Hz last 1.5 seconds, and at 4 bytes per stereo frame they take 132300
// bytes. A handle 8 above a real one is not known to the library and gives 0, like the null
// handle.
TEST_F(KaudioTest, WaveLengthIsInMilliseconds) {
    init();
    KaBufferHandle b = constantBuffer(1, 22050 + 11025, 2, 22050);
    KaSoundInfo info{};
    ASSERT_EQ(ka.kaGetSoundBufferStatus(b, &info), 1);
    EXPECT_EQ(info.length, 1500u);
    EXPECT_EQ(info.frames, (22050u + 11025u) * 4u);
    EXPECT_EQ(ka.kaGetSoundBufferStatus(b + 8, &info), 0);
    EXPECT_EQ(ka.kaGetSoundBufferStatus(0, &info), 0);
}

// The two buffers differ only in their channel count, so the refusal comes from the stereo data
// and not from the 3D flag or the size.
TEST_F(KaudioTest, ThreeDNeedsAMonoBuffer) {
    init();
    EXPECT_EQ(ka.kaCreateSound(constantBuffer(1, 100, 2), KA_SOUND_3D), 0u);
    EXPECT_NE(ka.kaCreateSound(constantBuffer(1, 100, 1), KA_SOUND_3D), 0u);
}

// A volume v becomes (v - 1) * 10000 hundredths of a decibel: 0.8 gives -2000, that is -20 dB or a
// tenth, so 20000 is heard as 2000. Pan uses the same scale but lowers one side only, the right
// for negative values and the left for positive ones.
TEST_F(KaudioTest, VolumeAndPanAreClampedAndHeardInDecibels) {
    init();
    KaSoundHandle s = ka.kaCreateSound(constantBuffer(20000), KA_SOUND_VOLUME | KA_SOUND_PAN);
    struct Case {
        float volume, pan;
        double left, right;
    } cases[] = {
        {1.5f, 0.0f, 20000, 20000},                                                // clamped to 1
        {0.5f, 0.0f, 20000 * std::pow(10.0, -2.5), 20000 * std::pow(10.0, -2.5)},  // -5000
        {0.8f, 0.0f, 2000, 2000},                                                  // -2000: -20 dB
        {-1.0f, 0.0f, 0, 0},                                                       // clamped to 0: -10000
        {1.0f, -0.5f, 20000, 20000 * std::pow(10.0, -2.5)},                        // -5000: the right side 50 dB down
        {1.0f, 3.0f, 0, 20000},                                                    // clamped to 1: 10000
    };
    for (const Case& c : cases) {
        // Both values are set in each round, so nothing is carried over from the case before.
        EXPECT_EQ(ka.kaSetSoundVolume(s, c.volume), 1);
        EXPECT_EQ(ka.kaSetSoundPan(s, c.pan), 1);
        ka.kaStopSound(s);
        ASSERT_EQ(ka.kaPlaySound(s, 0, 1), 1);
        std::vector<int16_t> out = render(600);
        // Indexes 1100 and 1101 are the left and right samples of frame 550.
        EXPECT_NEAR(out[1100], c.left, 1.0) << c.volume << " " << c.pan;
        EXPECT_NEAR(out[1101], c.right, 1.0) << c.volume << " " << c.pan;
    }
    // Without the capability the call fails and the sound keeps its level.
    KaSoundHandle plain = ka.kaCreateSound(constantBuffer(20000), 0);
    EXPECT_EQ(ka.kaSetSoundVolume(plain, 0.5f), 0);
    EXPECT_EQ(ka.kaSetSoundPan(plain, 0.5f), 0);
    EXPECT_EQ(ka.kaSetSoundVolume(0, 0.5f), 0);
}

// Covers where playing starts and what the status reports. kaPlaySound is also called on a sound
// that is still playing, which moves it to the new position and takes over the new loop setting.
TEST_F(KaudioTest, PlayPositions) {
    init();
    // A buffer of 1000 frames counting up: the frame heard tells the position.
    std::vector<int16_t> ramp(1000);
    for (int i = 0; i < 1000; ++i) ramp[i] = static_cast<int16_t>(i);
    KaBufferHandle b =
        ka.kaCreateSoundBuffer(writeTemp("ramp.wav", waveFile(1, 1, 44100, 16, samples16(ramp))).c_str(), 0);
    KaSoundHandle s = ka.kaCreateSound(b, 0);
    ASSERT_EQ(ka.kaPlaySound(s, 0, 0), 1);
    // The status is 3 while playing once, 7 while looping and 1 when stopped; 0 stands for a
    // handle that is not known.
    EXPECT_EQ(ka.kaGetSoundStatus(s, nullptr), 3);
    // Frames 0 to 299 are used up here, so resuming at the current position has to give 300.
    render(300);
    ka.kaStopSound(s);
    EXPECT_EQ(ka.kaGetSoundStatus(s, nullptr), 1);
    ASSERT_EQ(ka.kaPlaySound(s, KA_POSITION_CURRENT, 0), 1);  // where it stopped
    EXPECT_EQ(render(1)[0], 300);
    ASSERT_EQ(ka.kaPlaySound(s, 0, 0), 1);
    EXPECT_EQ(render(1)[0], 0);
    // A mono 16-bit frame takes 2 bytes, so offset 400 is frame 200, and offset 2000 is just past
    // the last of the 1000 frames.
    ASSERT_EQ(ka.kaPlaySound(s, 400, 0), 1);  // a byte offset
    EXPECT_EQ(render(1)[0], 200);
    ASSERT_EQ(ka.kaPlaySound(s, 2000, 0), 1);  // at the end: from the start
    EXPECT_EQ(render(1)[0], 0);
    ASSERT_EQ(ka.kaPlaySound(s, 0, 1), 1);
    EXPECT_EQ(ka.kaGetSoundStatus(s, nullptr), 7);
    // Two and a half times the buffer length, so the loop has to wrap and still report 7.
    render(2500);
    EXPECT_EQ(ka.kaGetSoundStatus(s, nullptr), 7);
    ASSERT_EQ(ka.kaPlaySound(s, 0, 0), 1);
    // One frame more than the buffer holds, so that the sound runs past its end and stops by
    // itself.
    render(1001);
    EXPECT_EQ(ka.kaGetSoundStatus(s, nullptr), 1);  // played to its end
    EXPECT_EQ(ka.kaPlaySound(0, 0, 0), 0);
}

// The sample value is checked as well as the result, because a buffer restored without its data
// would also play. The sound has not been played before the loss, so the data must come from what
// the library keeps or reads again.
TEST_F(KaudioTest, LostBufferIsRestoredAndRefilledWhenPlayed) {
    init();
    KaSoundHandle s = ka.kaCreateSound(constantBuffer(1234), 0);
    kplat::soundLoseBuffers(device());
    EXPECT_EQ(ka.kaPlaySound(s, 0, 1), 1);
    EXPECT_EQ(render(10)[0], 1234);
}

// Covers a sound made before the change, a managed one, a new one on the same buffer and one on
// another buffer. The factor 0.9 stands for -10 dB, so 20000 is heard as about 6325.
TEST_F(KaudioTest, GlobalVolumeReachesEverySoundAndNewOnes) {
    init();
    KaBufferHandle b = constantBuffer(20000);
    KaSoundHandle before = ka.kaCreateSound(b, KA_SOUND_VOLUME);
    KaSoundHandle managed = ka.kaCreateSound(b, KA_SOUND_VOLUME | KA_SOUND_MANAGED);
    ka.kaSetGlobalVolume(0.9f);  // -1000: 20000 / sqrt(10)
    KaSoundHandle after = ka.kaCreateSound(b, KA_SOUND_VOLUME);
    KaSoundHandle other = ka.kaCreateSound(constantBuffer(20000, 500), KA_SOUND_VOLUME);
    for (KaSoundHandle s : {before, managed, after, other}) {
        ka.kaPlaySound(s, 0, 1);
        EXPECT_NEAR(render(600)[1100], 20000 / std::sqrt(10.0), 1.0);
        // Stopped before the next one starts, or the looping sounds would add up in the mix.
        ka.kaStopSound(s);
    }
    ka.kaSetGlobalVolume(7.0f);  // stored as given, clamped when applied
    ka.kaPlaySound(after, 0, 1);
    EXPECT_NEAR(render(600)[1100], 20000, 1.0);
    ka.kaStopSound(after);
    // Back to full volume, so that the next part hears the effect of the pan alone. The pan is
    // also set back at the end, since the library stays loaded for the tests that follow.
    ka.kaSetGlobalVolume(1.0f);
    ka.kaSetGlobalPan(-1.0f);
    KaSoundHandle panned = ka.kaCreateSound(b, KA_SOUND_PAN);
    ka.kaPlaySound(panned, 0, 1);
    std::vector<int16_t> out = render(600);
    EXPECT_EQ(out[1100], 20000);
    EXPECT_EQ(out[1101], 0);
    ka.kaSetGlobalPan(0.0f);
}

// ---- the sound manager ----

class KaudioManagerTest : public KaudioTest {
protected:
    // The base set-up selects the manual output and therefore has to run before init makes the
    // device. The buffer lasts 4410 frames, far more than the single frames most of these tests
    // render, so sounds do not end by accident.
    void SetUp() override {
        KaudioTest::SetUp();
        init();
        buffer_ = constantBuffer(100, 4410);
        ASSERT_NE(buffer_, 0u);
    }
    // Asks the sound manager for a sound. It may return an idle one it already has, and
    // kaReleaseSound does not release what it returns.
    KaSoundHandle managed(uint32_t flags = 0x21) { return ka.kaCreateSound(buffer_, flags); }
    KaBufferHandle buffer_ = 0;
};

// The limit gives way instead of failing: the seventeenth request succeeds in both cases. If the
// sixteen play once, the oldest is released and 15 * 100 = 1500 is heard. If they loop, none is
// released and the mix stays at 1600.
TEST_F(KaudioManagerTest, SeventeenthRequestReleasesTheOldestThatDoesNotLoop) {
    struct Case {
        const char* name;
        int32_t loop;
        bool oldestReleased;
    } cases[] = {{"playing once", 0, true}, {"looping", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the sounds of the previous case, which would otherwise count towards the sixteen
        // and be heard in the mix.
        ka.kaReleaseAllSounds();
        std::vector<KaSoundHandle> sounds;
        for (int i = 0; i < 16; ++i) {
            sounds.push_back(managed());
            ASSERT_NE(sounds.back(), 0u);
            ASSERT_EQ(ka.kaPlaySound(sounds.back(), 0, c.loop), 1);
        }
        EXPECT_EQ(render(1)[0], 1600);  // sixteen sounds of 100
        KaSoundHandle seventeenth = managed();
        ASSERT_NE(seventeenth, 0u);
        // The new sound is not playing yet, so it adds nothing to the mix measured next.
        EXPECT_EQ(ka.kaGetSoundStatus(seventeenth, nullptr), 1);
        // The released sound is no longer heard (its handle may name the new one).
        EXPECT_EQ(render(1)[0], c.oldestReleased ? 1500 : 1600);
        int playing = 0;
        // A handle reused for the seventeenth sound reports 1 and is therefore not counted as
        // playing.
        for (KaSoundHandle s : sounds) playing += ka.kaGetSoundStatus(s, nullptr) == (c.loop ? 7 : 3);
        EXPECT_EQ(playing, c.oldestReleased ? 15 : 16);
        if (c.oldestReleased) {
            EXPECT_TRUE(sounds[0] == seventeenth || ka.kaGetSoundStatus(sounds[0], nullptr) == 0);
        }
    }
}

// A managed sound is reused only when it is idle and its flags match. Once the first has finished,
// two sounds made with 0x21 are idle, and the older is the one returned. Asking for 0x31 finds it
// too, because that flag is removed before the comparison.
TEST_F(KaudioManagerTest, FinishedSoundIsHandedOutAgainOnlyForTheSameFlags) {
    KaSoundHandle first = managed(0x21);
    ASSERT_EQ(ka.kaPlaySound(first, 0, 0), 1);
    EXPECT_NE(managed(0x21), first);  // still playing: a new one
    // 4500 frames are more than the 4410 of the buffer, so the first sound is over.
    render(4500);                     // both play to their end
    EXPECT_EQ(ka.kaGetSoundStatus(first, nullptr), 1);
    EXPECT_EQ(managed(0x21), first);  // idle: the same sound again
    KaSoundHandle panned = managed(0x23);
    EXPECT_NE(panned, first);
    EXPECT_NE(panned, 0u);
    EXPECT_EQ(managed(0x31), first);  // the effects flag is dropped
}

// The manager owns its sounds, so a single release leaves the handle valid and idle.
// kaReleaseAllSounds does remove it, after which the status is 0.
TEST_F(KaudioManagerTest, ReleaseSoundLeavesManagedSoundsAlone) {
    KaSoundHandle s = managed();
    ka.kaReleaseSound(s);
    EXPECT_EQ(ka.kaGetSoundStatus(s, nullptr), 1);
    ka.kaReleaseAllSounds();
    EXPECT_EQ(ka.kaGetSoundStatus(s, nullptr), 0);
}

// Releasing a buffer takes along the managed and the caller-owned sounds made from it, even one
// that is looping. The sound on the other buffer stays but is not playing, so the mix must be
// silent.
TEST_F(KaudioManagerTest, ReleasingABufferReleasesItsSounds) {
    KaSoundHandle m = managed();
    KaSoundHandle owned = ka.kaCreateSound(buffer_, KA_SOUND_VOLUME);
    KaBufferHandle other = constantBuffer(5, 300);
    KaSoundHandle keep = ka.kaCreateSound(other, 0);
    ka.kaPlaySound(owned, 0, 1);
    ka.kaReleaseSoundBuffer(buffer_);
    EXPECT_EQ(ka.kaGetSoundStatus(m, nullptr), 0);
    EXPECT_EQ(ka.kaGetSoundStatus(owned, nullptr), 0);
    EXPECT_EQ(ka.kaGetSoundBufferStatus(buffer_, nullptr), 0);
    EXPECT_EQ(ka.kaGetSoundStatus(keep, nullptr), 1);
    EXPECT_EQ(render(10)[0], 0);       // the looping sound is gone
    ka.kaReleaseSoundBuffer(buffer_);  // no longer in the list: nothing
}

// Lowering the limit touches nothing at once: four sounds of 100 go on and give 400. The next
// request releases just the oldest, although more than two are left, and the new sound is still
// silent, which gives 300.
TEST_F(KaudioManagerTest, LowerLimitTakesEffectAtTheNextRequest) {
    std::vector<KaSoundHandle> sounds;
    for (int i = 0; i < 4; ++i) {
        sounds.push_back(managed());
        ka.kaPlaySound(sounds.back(), 0, 0);
    }
    ASSERT_EQ(ka.kaSetSoundManagerLimit(2), 1);
    for (KaSoundHandle s : sounds) EXPECT_EQ(ka.kaGetSoundStatus(s, nullptr), 3);
    EXPECT_EQ(render(1)[0], 400);
    managed();
    EXPECT_EQ(render(1)[0], 300);  // one released per request
    EXPECT_EQ(ka.kaGetSoundStatus(sounds[1], nullptr), 3);
    // Put back for the tests that rely on sixteen.
    ka.kaSetSoundManagerLimit(16);
}

// b has the flags of a and accepts a volume. c was asked for with the pan flag only and refuses
// one, so it cannot be a copy of a.
TEST_F(KaudioManagerTest, CallerOwnedSoundsDuplicateOnlyWithTheSameFlags) {
    KaSoundHandle a = ka.kaCreateSound(buffer_, KA_SOUND_VOLUME);
    KaSoundHandle b = ka.kaCreateSound(buffer_, KA_SOUND_VOLUME);
    KaSoundHandle c = ka.kaCreateSound(buffer_, KA_SOUND_PAN);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    ASSERT_NE(c, 0u);
    EXPECT_EQ(ka.kaSetSoundVolume(b, 0.5f), 1);
    EXPECT_EQ(ka.kaSetSoundVolume(c, 0.5f), 0);
    ka.kaReleaseSound(a);  // a duplicate lives on without the sound it came from
    EXPECT_EQ(ka.kaGetSoundStatus(a, nullptr), 0);
    // b still plays after a is gone, at its own volume of 0.5, which is -50 dB.
    ASSERT_EQ(ka.kaPlaySound(b, 0, 0), 1);
    EXPECT_NEAR(render(600)[1100], 100 * std::pow(10.0, -2.5), 1.0);
}

}  // namespace
