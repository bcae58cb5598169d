// The sound service on the manual output: the test pulls mixed frames itself,
// so levels, cursors and the 3D model are checked exactly and without timing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "kplat/sound.h"
#include "kplat/testing.h"

using namespace kplat;

namespace {

constexpr double PI = 3.14159265358979323846;

// Gives each test its own device on the manual output, where nothing is mixed until render asks
// for it. Cursors therefore move by exactly the frames rendered, and a setting made between two
// renders takes effect at a known frame.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the device is created, since the output is chosen then. Setting it for
        // every test also undoes the name left behind by a test that changes it.
        setenv("KPLAT_AUDIO_OUTPUT", "manual", 1);
        ASSERT_EQ(soundCreateDevice(&device_), SOUND_OK);
        ASSERT_EQ(soundSetCooperativeLevel(device_, nullptr, SOUND_LEVEL_PRIORITY), SOUND_OK);
    }
    void TearDown() override {
        soundReleaseDevice(device_);
        // The failure flags are not tied to a device, so they are cleared here to keep them out of
        // the next test's SetUp.
        soundSetFailures(SOUND_FAIL_NONE);
    }

    SoundBuffer* make(uint32_t flags, uint32_t frames, uint16_t channels = 1, uint32_t rate = 44100) {
        SoundBufferDesc desc;
        desc.flags = flags;
        // Sizes are in bytes throughout the service: a frame is 2 bytes in mono and 4 in stereo,
        // which is why the tests multiply frame positions before setting or comparing them.
        desc.bytes = frames * channels * 2;
        desc.rate = rate;
        desc.channels = channels;
        SoundBuffer* buffer = nullptr;
        EXPECT_EQ(soundCreateBuffer(device_, desc, &buffer), SOUND_OK);
        return buffer;
    }

    // Replaces the whole buffer, so samples must hold exactly one value per 16-bit sample in it;
    // the size is checked before the copy. The new content reaches the mixer at the unlock.
    static void fill(SoundBuffer* buffer, const std::vector<int16_t>& samples) {
        void* p1;
        uint32_t n1;
        ASSERT_EQ(soundLock(buffer, 0, 0, &p1, &n1, nullptr, nullptr, SOUND_LOCK_ENTIRE_BUFFER), SOUND_OK);
        ASSERT_EQ(n1, samples.size() * 2);
        std::copy(samples.begin(), samples.end(), static_cast<int16_t*>(p1));
        soundUnlock(buffer, p1, n1, nullptr, 0);
    }

    // Advances every playing voice by the given frames and returns them interleaved: out[2 * i] is
    // the left sample of frame i and out[2 * i + 1] the right one.
    std::vector<int16_t> render(uint32_t frames) {
        std::vector<int16_t> out(frames * 2);
        EXPECT_EQ(soundRender(device_, out.data(), frames), SOUND_OK);
        return out;
    }

    // RMS of one side (0 left, 1 right) of a stereo block.
    static double rms(const std::vector<int16_t>& out, int side, size_t from = 0) {
        double sum = 0;
        size_t n = 0;
        // from counts frames, so it is doubled to index the interleaved block, and it must lie
        // inside the block because the sum is divided by the number of samples taken.
        for (size_t i = from * 2 + side; i < out.size(); i += 2, ++n) sum += double(out[i]) * out[i];
        return std::sqrt(sum / n);
    }

    // Starts at phase zero, so a test can work out the expected value at any later frame from the
    // same formula. The amplitude must fit in 16 bits, since the result is cast without clamping.
    static std::vector<int16_t> sine(uint32_t frames, double hz, uint32_t rate, double amplitude) {
        std::vector<int16_t> s(frames);
        for (uint32_t i = 0; i < frames; ++i) s[i] = int16_t(std::lrint(amplitude * std::sin(2 * PI * hz * i / rate)));
        return s;
    }

    SoundDevice* device_ = nullptr;
};

TEST_F(SoundTest, LockSplitsARangeThatWrapsIntoTwoRegions) {
    // The cases rest on this size: 100 bytes from offset 150 leave 50 before the end and 50 from
    // the start, while 2 bytes from 198 end exactly at the edge and need no second region. Offset
    // 200 is already outside, and the entire-buffer flag overrides both offset and length.
    SoundBuffer* buffer = make(0, 100);  // 200 bytes
    struct Case {
        uint32_t offset, bytes, flags;
        SoundResult result;
        uint32_t first, second;
    } cases[] = {
        {0, 200, 0, SOUND_OK, 200, 0},
        {150, 100, 0, SOUND_OK, 50, 50},
        {198, 2, 0, SOUND_OK, 2, 0},
        {10, 0, SOUND_LOCK_ENTIRE_BUFFER, SOUND_OK, 200, 0},
        {200, 2, 0, SOUND_ERR_INVALID_PARAM, 0, 0},
        {0, 201, 0, SOUND_ERR_INVALID_PARAM, 0, 0},
        {0, 0, 0, SOUND_ERR_INVALID_PARAM, 0, 0},
    };
    for (const Case& c : cases) {
        void *p1, *p2;
        uint32_t n1, n2;
        EXPECT_EQ(soundLock(buffer, c.offset, c.bytes, &p1, &n1, &p2, &n2, c.flags), c.result) << c.offset;
        // The sizes are compared for refused locks as well, which must report two empty regions.
        EXPECT_EQ(n1, c.first) << c.offset;
        EXPECT_EQ(n2, c.second) << c.offset;
        if (c.second) {
            // The first region ends at the buffer's end, so going back 200 bytes from there gives
            // the buffer's start, where the second region must begin.
            EXPECT_EQ(static_cast<uint8_t*>(p1) + n1 - 200, p2);
        }
        if (c.result == SOUND_OK) soundUnlock(buffer, p1, n1, p2, n2);
    }
}

TEST_F(SoundTest, LockedWritesReachTheMixerWholeAtTheUnlock) {
    SoundBuffer* buffer = make(0, 256);
    fill(buffer, std::vector<int16_t>(256, 1000));
    ASSERT_EQ(soundPlay(buffer, SOUND_PLAY_LOOPING), SOUND_OK);
    void* p1;
    uint32_t n1;
    ASSERT_EQ(soundLock(buffer, 0, 0, &p1, &n1, nullptr, nullptr, SOUND_LOCK_ENTIRE_BUFFER), SOUND_OK);
    auto* region = static_cast<int16_t*>(p1);
    EXPECT_EQ(region[0], 1000);  // the region starts with what the buffer holds
    // n1 is in bytes, so half of it is the number of samples.
    std::fill(region, region + n1 / 2, int16_t{3000});
    // While locked, the mixer (another thread in a real output) still reads
    // the old samples, never a half-written range.
    EXPECT_NEAR(rms(render(512), 0), 1000.0, 1.0);
    ASSERT_EQ(soundUnlock(buffer, p1, n1, nullptr, 0), SOUND_OK);
    // Measures from frame 16 on, so the frames right after the change do not count towards the
    // level.
    EXPECT_NEAR(rms(render(512), 0, 16), 3000.0, 1.0);
    EXPECT_EQ(soundUnlock(buffer, p1, n1, nullptr, 0), SOUND_ERR_INVALID_CALL);  // nothing locked
}

TEST_F(SoundTest, RefusesBadFormatsAndMissingControls) {
    // Three channels are refused as a format, before any question of size.
    SoundBufferDesc desc{0, 100, 44100, 3, 16};
    SoundBuffer* buffer = nullptr;
    EXPECT_EQ(soundCreateBuffer(device_, desc, &buffer), SOUND_ERR_BAD_FORMAT);
    desc = {0, 101, 44100, 1, 16};  // not whole frames
    EXPECT_EQ(soundCreateBuffer(device_, desc, &buffer), SOUND_ERR_INVALID_PARAM);
    desc = {SOUND_CAPS_CTRL_3D, 400, 44100, 2, 16};  // 3D wants mono
    EXPECT_EQ(soundCreateBuffer(device_, desc, &buffer), SOUND_ERR_INVALID_PARAM);
    desc = {0, 400, 44100, 2, 8};
    EXPECT_EQ(soundCreateBuffer(device_, desc, &buffer), SOUND_ERR_BAD_FORMAT);
    // Four refused creations must leave the caller's pointer untouched.
    EXPECT_EQ(buffer, nullptr);

    // Made without control flags, so each control call is refused even though its value is in
    // range. The buffer after it has the flags and is refused only for values outside -10000 to 0
    // for volume and above 10000 for pan.
    SoundBuffer* plain = make(0, 100);
    EXPECT_EQ(soundSetVolume(plain, -100), SOUND_ERR_CONTROL_UNAVAILABLE);
    EXPECT_EQ(soundSetPan(plain, 100), SOUND_ERR_CONTROL_UNAVAILABLE);
    Sound3DBuffer* b3d = nullptr;
    EXPECT_EQ(soundGet3DBuffer(plain, &b3d), SOUND_ERR_CONTROL_UNAVAILABLE);
    SoundBuffer* controlled = make(SOUND_CAPS_CTRL_VOLUME | SOUND_CAPS_CTRL_PAN, 100);
    EXPECT_EQ(soundSetVolume(controlled, -10001), SOUND_ERR_INVALID_PARAM);
    EXPECT_EQ(soundSetVolume(controlled, 1), SOUND_ERR_INVALID_PARAM);
    EXPECT_EQ(soundSetPan(controlled, 10001), SOUND_ERR_INVALID_PARAM);
    EXPECT_EQ(soundSetVolume(controlled, -2000), SOUND_OK);
    int32_t volume = 0;
    EXPECT_EQ(soundGetVolume(controlled, &volume), SOUND_OK);
    EXPECT_EQ(volume, -2000);

    SoundBuffer* primary = nullptr;
    EXPECT_EQ(soundCreateBuffer(device_, SoundBufferDesc{SOUND_CAPS_PRIMARY, 0, 0, 0, 16}, &primary), SOUND_OK);
    EXPECT_EQ(soundSetFormat(primary, 44100, 2, 8), SOUND_ERR_BAD_FORMAT);
    // The format of the primary buffer sets the rate of the whole device, as the next check reads
    // back.
    EXPECT_EQ(soundSetFormat(primary, 22050, 2, 16), SOUND_OK);
    EXPECT_EQ(soundDeviceRate(device_), 22050u);
    SoundListener* listener = nullptr;
    // This primary was created without the 3D flag, which a listener requires.
    EXPECT_EQ(soundGetListener(primary, &listener), SOUND_ERR_CONTROL_UNAVAILABLE);
    EXPECT_EQ(soundPlay(primary, 0), SOUND_ERR_INVALID_CALL);
    soundReleaseBuffer(primary);
}

TEST_F(SoundTest, VolumeAndPanAttenuateAsDecibels) {
    // Volume and pan are in hundredths of a decibel, so a gain is 10 to the power of value / 2000:
    // -600 gives about 0.501. Pan weakens the side it moves away from, so 2000 leaves the right
    // alone and brings the left to 0.1. The lowest setting, -10000, is expected to be silence.
    struct Case {
        int32_t volume, pan;
        double left, right;  // expected gains
    } cases[] = {
        {0, 0, 1.0, 1.0},
        {-600, 0, std::pow(10.0, -0.3), std::pow(10.0, -0.3)},
        {-5000, 0, std::pow(10.0, -2.5), std::pow(10.0, -2.5)},
        {-10000, 0, 0.0, 0.0},
        {0, -5000, 1.0, std::pow(10.0, -2.5)},
        {0, 2000, 0.1, 1.0},
        {0, 10000, 0.0, 1.0},
    };
    SoundBuffer* buffer = make(SOUND_CAPS_CTRL_VOLUME | SOUND_CAPS_CTRL_PAN, 4096);
    fill(buffer, std::vector<int16_t>(4096, 20000));
    for (const Case& c : cases) {
        ASSERT_EQ(soundSetVolume(buffer, c.volume), SOUND_OK);
        ASSERT_EQ(soundSetPan(buffer, c.pan), SOUND_OK);
        // Stopping keeps the cursor, so each case has to be rewound; otherwise the 4096 frames
        // would run out after four cases of 1024.
        ASSERT_EQ(soundSetCurrentPosition(buffer, 0), SOUND_OK);
        ASSERT_EQ(soundPlay(buffer, 0), SOUND_OK);  // a fresh start begins at its gains
        std::vector<int16_t> out = render(1024);
        soundStop(buffer);
        // Frame 1000 lies near the end of the block, well after the voice has started.
        EXPECT_NEAR(out[2 * 1000], 20000 * c.left, 1.0) << c.volume << " " << c.pan;
        EXPECT_NEAR(out[2 * 1000 + 1], 20000 * c.right, 1.0) << c.volume << " " << c.pan;
    }
}

TEST_F(SoundTest, VolumeChangesRampInsteadOfStepping) {
    SoundBuffer* buffer = make(SOUND_CAPS_CTRL_VOLUME, 8192);
    fill(buffer, std::vector<int16_t>(8192, 30000));
    soundPlay(buffer, 0);
    // Brings the voice up to its full level first, so the change below happens in the middle of
    // playing.
    render(512);
    soundSetVolume(buffer, -4000);  // to 1 %
    std::vector<int16_t> out = render(512);
    int largest = 0;
    // Compares each left sample with the one a frame earlier. With steps below 200, the fall of
    // 29700 has to spread over at least 149 frames, yet it must be finished within the 512
    // rendered.
    for (size_t i = 2; i < out.size(); i += 2) largest = std::max(largest, std::abs(out[i] - out[i - 2]));
    EXPECT_LT(largest, 200);  // a step would be 29700
    EXPECT_NEAR(out[out.size() - 2], 300, 2);
}

TEST_F(SoundTest, OneShotEndsAtPositionZeroAndLoopsWrap) {
    SoundBuffer* buffer = make(0, 1000);
    fill(buffer, std::vector<int16_t>(1000, 1000));
    uint32_t status = 0, play = 0;
    // Starting at frame 400, 300 frames lead to 700. That leaves 300 of the next 400 with sound,
    // so index 299 is the last sample and index 300 is silence.
    soundSetCurrentPosition(buffer, 400 * 2);
    soundPlay(buffer, 0);
    render(300);
    soundGetCurrentPosition(buffer, &play, nullptr);
    EXPECT_EQ(play, 700u * 2);  // the cursor is exact to the frame
    std::vector<int16_t> out = render(400);
    EXPECT_EQ(out[2 * 299], 1000);
    EXPECT_EQ(out[2 * 300], 0);  // nothing after the end
    soundGetStatus(buffer, &status);
    EXPECT_EQ(status, 0u);
    soundGetCurrentPosition(buffer, &play, nullptr);
    EXPECT_EQ(play, 0u);

    // The finished one-shot went back to frame 0, so 2500 looped frames are two and a half laps
    // and end at frame 500.
    soundPlay(buffer, SOUND_PLAY_LOOPING);
    soundGetStatus(buffer, &status);
    EXPECT_EQ(status, SOUND_STATUS_PLAYING | SOUND_STATUS_LOOPING);
    out = render(2500);
    EXPECT_EQ(out[2 * 2499], 1000);
    soundGetCurrentPosition(buffer, &play, nullptr);
    EXPECT_EQ(play, 500u * 2);
    soundStop(buffer);
    soundGetCurrentPosition(buffer, &play, nullptr);
    EXPECT_EQ(play, 500u * 2);  // stop keeps the position
}

TEST_F(SoundTest, AtTheDevicesRateEverySampleIsPlayedAsItIsAcrossSeamsAndEnds) {
    // The starts are chosen around the edges: a loop from frame 7 meets the seam away from the
    // start of the output, and a one-shot from 950 has only 50 frames left before silence.
    struct Case {
        uint16_t channels;
        bool looping;
        uint32_t start;  // frame
    } cases[] = {{1, true, 7}, {2, true, 0}, {1, false, 950}, {2, false, 3}};
    constexpr uint32_t FRAMES = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channel(s), looping " << c.looping << ", from " << c.start);
        SoundBuffer* buffer = make(0, FRAMES, c.channels);
        std::vector<int16_t> samples(FRAMES * c.channels);
        // Neighbouring samples differ by 37 except where the pattern wraps, so a cursor off by one
        // frame is caught. The range of -10000 to 9999 stays below the level at which the output
        // limiter acts.
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t((i * 37) % 20000 - 10000);
        fill(buffer, samples);
        soundSetCurrentPosition(buffer, c.start * 2 * c.channels);
        soundPlay(buffer, c.looping ? SOUND_PLAY_LOOPING : 0);
        const std::vector<int16_t> out = render(2500);  // crosses the seam twice, or the end
        for (uint32_t i = 0; i < 2500; ++i) {
            const uint32_t frame = c.start + i;
            const bool past = !c.looping && frame >= FRAMES;
            const size_t at = size_t(frame % FRAMES) * c.channels;
            const int16_t left = past ? 0 : samples[at];
            // With one channel this is the same sample as the left, so mono goes to both sides at
            // full level; with two it is the second of the pair.
            const int16_t right = past ? 0 : samples[at + c.channels - 1];
            ASSERT_EQ(out[2 * i], left) << "frame " << i;
            ASSERT_EQ(out[2 * i + 1], right) << "frame " << i;
        }
        // A looping voice would otherwise go on sounding and be mixed into the next case.
        soundReleaseBuffer(buffer);
    }
}

TEST_F(SoundTest, DuplicatesShareSamplesButNotState) {
    SoundBuffer* original = make(SOUND_CAPS_CTRL_VOLUME, 1000);
    SoundBuffer* copy = nullptr;
    // Duplicated before the samples are written, so hearing them through the copy proves shared
    // memory and not a copy of the content.
    ASSERT_EQ(soundDuplicateBuffer(device_, original, &copy), SOUND_OK);
    fill(original, std::vector<int16_t>(1000, 5000));
    // Silences the copy alone; the original must still come out at 5000.
    soundSetVolume(copy, -10000);
    soundPlay(original, 0);
    EXPECT_EQ(render(10)[0], 5000);
    soundStop(original);
    soundSetVolume(copy, 0);
    soundPlay(copy, 0);
    EXPECT_EQ(render(10)[0], 5000);  // written through the original
    uint32_t play = 0;
    soundGetCurrentPosition(original, &play, nullptr);
    // The original played 10 frames of 2 bytes. The copy has played 10 since, which must not have
    // moved this cursor.
    EXPECT_EQ(play, 20u);
    soundReleaseBuffer(original);
    EXPECT_EQ(render(10)[0], 5000);  // the samples live on with the copy
}

TEST_F(SoundTest, LostBuffersRefuseUntilRestoredAndComeBackSilent) {
    SoundBuffer* buffer = make(0, 100);
    // Any content other than zero will do: the restored buffer is expected to play 0, so a
    // surviving 7 would be noticed.
    fill(buffer, std::vector<int16_t>(100, 7));
    soundPlay(buffer, SOUND_PLAY_LOOPING);
    soundLoseBuffers(device_);
    uint32_t status = 0;
    soundGetStatus(buffer, &status);
    EXPECT_EQ(status, SOUND_STATUS_BUFFER_LOST);
    void* p1;
    uint32_t n1;
    // The loss has to be reported by the lock and by play, and both work again only after the
    // restore. The restore brings back the buffer but not its samples.
    EXPECT_EQ(soundLock(buffer, 0, 2, &p1, &n1, nullptr, nullptr, 0), SOUND_ERR_BUFFER_LOST);
    EXPECT_EQ(soundPlay(buffer, 0), SOUND_ERR_BUFFER_LOST);
    EXPECT_EQ(soundRestore(buffer), SOUND_OK);
    EXPECT_EQ(soundPlay(buffer, SOUND_PLAY_LOOPING), SOUND_OK);
    EXPECT_EQ(render(10)[0], 0);
}

TEST_F(SoundTest, ResamplesWithCubicInterpolation) {
    // A 1 kHz sine at 22050 Hz, heard at 44100 Hz: same tone, same level.
    SoundBuffer* buffer = make(0, 22050, 1, 22050);
    // At half the device's rate, output frame i falls at source frame i / 2, so every other output
    // sample is interpolated between two stored ones.
    fill(buffer, sine(22050, 1000, 22050, 16000));
    soundPlay(buffer, 0);
    std::vector<int16_t> out = render(8192);
    double worst = 0;
    // Skips the first four frames, where the interpolation lacks real neighbours before the start
    // of the sound.
    for (uint32_t i = 4; i < 8192; ++i)
        worst = std::max(worst, std::abs(out[2 * i] - 16000 * std::sin(2 * PI * 1000 * i / 44100.0)));
    EXPECT_LT(worst, 16000 * 0.002);  // linear interpolation errs by 1 %, cubic by 0.02 %
    uint32_t play = 0;
    soundGetCurrentPosition(buffer, &play, nullptr);
    // 8192 output frames use up 4096 source frames of 2 bytes each.
    EXPECT_EQ(play, 4096u * 2);
}

TEST_F(SoundTest, ResampledLoopStaysSmoothAcrossItsWrap) {
    // 20 whole periods of 1 kHz at 22050 Hz... 441 frames hold exactly 20.
    SoundBuffer* buffer = make(0, 441, 1, 22050);
    // The sine ends a lap at the phase it began with, so a correct loop equals one endless sine.
    // One lap lasts 882 output frames, and the four rendered contain three seams; interpolation
    // that did not take its neighbours from the other end would show an error there.
    fill(buffer, sine(441, 1000, 22050, 16000));
    soundPlay(buffer, SOUND_PLAY_LOOPING);
    std::vector<int16_t> out = render(4 * 882);
    double worst = 0;
    for (uint32_t i = 4; i < 4 * 882; ++i)  // the first lap has no frame before its start
        worst = std::max(worst, std::abs(out[2 * i] - 16000 * std::sin(2 * PI * 1000 * i / 44100.0)));
    EXPECT_LT(worst, 16000 * 0.002);
}

TEST_F(SoundTest, TheOutputLimiterKeepsLoudMixesUnderFullScaleAndQuietOnesExact) {
    SoundBuffer* a = make(0, 100);
    SoundBuffer* b = make(0, 100);
    const struct {
        int16_t each;  // both voices play this level
        int32_t low, high;
    } cases[] = {
        {11000, 22000, 22000},                            // -3.4 dBFS: below the threshold, exact
        {-11500, -23000, -23000}, {15000, 23171, 32000},  // just over the threshold: bent down a little
        {30000, 32000, 32766},                            // far over: close to, never at, full scale
        {-32768, -32766, -32000},
    };
    // Two equal voices add up to twice the level: 11000 gives 22000 and must pass unchanged, while
    // 30000 gives 60000, which does not fit in 16 bits and must land between 32000 and 32766. The
    // negative cases check the same curve on the other side.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.each);
        fill(a, std::vector<int16_t>(100, c.each));
        fill(b, std::vector<int16_t>(100, c.each));
        soundPlay(a, 0);
        soundPlay(b, 0);
        const std::vector<int16_t> out = render(10);
        EXPECT_GE(out[0], c.low);
        EXPECT_LE(out[0], c.high);
        EXPECT_EQ(out[1], out[0]);
        soundStop(a);
        soundStop(b);
        // Stop leaves the cursors where they are, so both voices are put back to begin each case
        // at the same frame.
        soundSetCurrentPosition(a, 0);
        soundSetCurrentPosition(b, 0);
    }
}

TEST_F(SoundTest, ALoudMixHasNoFullScaleSamplesAndItsQuietPartsStayExact) {
    // Three loud tones together peak near 2.5 times full scale.
    std::vector<std::vector<int16_t>> tones;
    // Each tone has an amplitude of 28000, so the sum can approach 84000.
    for (double hz : {220.0, 330.0, 495.0}) {
        tones.push_back(sine(44100, hz, 44100, 28000));
        SoundBuffer* voice = make(0, 44100);
        fill(voice, tones.back());
        soundPlay(voice, 0);
    }
    const std::vector<int16_t> out = render(8192);
    int atFullScale = 0, quiet = 0, changedQuiet = 0;
    for (size_t i = 0; i < 8192; ++i) {
        // Counts a sample that touches either limit, which the limiter must approach but not
        // reach.
        atFullScale += out[2 * i] >= 32767 || out[2 * i] <= -32767;
        // The plain sum is what an ideal mixer without a limiter would give. Only sums up to
        // 23000, just below where the limiter begins, are compared, with 1 allowed for rounding.
        const int sum = tones[0][i] + tones[1][i] + tones[2][i];
        if (std::abs(sum) > 23000) continue;
        ++quiet;
        changedQuiet += std::abs(out[2 * i] - sum) > 1;
    }
    EXPECT_EQ(atFullScale, 0);
    // Makes sure the comparison above covered enough frames to mean something.
    EXPECT_GT(quiet, 1000);
    EXPECT_EQ(changedQuiet, 0);
}

TEST_F(SoundTest, FailureHookFailsTheNamedCalls) {
    // The device from SetUp exists already, so only the calls made after this line are affected.
    // The refused creation must also leave other null.
    soundSetFailures(SOUND_FAIL_COOPERATIVE_LEVEL | SOUND_FAIL_CREATE_DEVICE);
    EXPECT_EQ(soundSetCooperativeLevel(device_, nullptr, SOUND_LEVEL_PRIORITY), SOUND_ERR_GENERIC);
    SoundDevice* other = nullptr;
    EXPECT_EQ(soundCreateDevice(&other), SOUND_ERR_NO_DEVICE);
    EXPECT_EQ(other, nullptr);
    soundSetFailures(SOUND_FAIL_NONE);
    // With the hook cleared, an output name that is not known has to fail in the same way.
    setenv("KPLAT_AUDIO_OUTPUT", "nonsense", 1);
    EXPECT_EQ(soundCreateDevice(&other), SOUND_ERR_NO_DEVICE);
}

// ---- 3D ----

class Sound3DTest : public SoundTest {
protected:
    void SetUp() override {
        // The device has to exist before the primary buffer and the voice can be created on it.
        SoundTest::SetUp();
        ASSERT_EQ(soundCreateBuffer(device_, SoundBufferDesc{SOUND_CAPS_PRIMARY | SOUND_CAPS_CTRL_3D, 0, 0, 0, 16},
                                    &primary_),
                  SOUND_OK);
        ASSERT_EQ(soundGetListener(primary_, &listener_), SOUND_OK);
        soundReleaseBuffer(primary_);  // the listener stays
        voice_ = make(SOUND_CAPS_CTRL_3D | SOUND_CAPS_MUTE_3D_AT_MAX, 44100);
        // A constant level makes the output a direct reading of the gain: 8000 heard means 0.5. It
        // is also low enough to stay clear of the output limiter.
        fill(voice_, std::vector<int16_t>(44100, 16000));
        ASSERT_EQ(soundGet3DBuffer(voice_, &b3d_), SOUND_OK);
    }

    // Only the position flag is passed, so the default values in the rest of p do not disturb
    // settings made earlier.
    void place(float x, float y, float z, uint32_t apply = SOUND_3D_IMMEDIATE) {
        Sound3DParams p;
        p.position = {x, y, z};
        ASSERT_EQ(sound3DSet(b3d_, p, SOUND_3D_POSITION, apply), SOUND_OK);
    }

    // Left and right gains heard after a fresh start.
    std::pair<double, double> heard() {
        soundStop(voice_);
        soundSetCurrentPosition(voice_, 0);
        soundPlay(voice_, SOUND_PLAY_LOOPING);
        // Plays 512 frames before measuring, so that the gains have settled. The restart makes
        // each reading independent of the one before it.
        render(512);
        std::vector<int16_t> out = render(64);
        return {out[0] / 16000.0, out[1] / 16000.0};
    }

    // Released at the end of its use in SetUp, so tests must not use it; listener_ stays valid and
    // is what they work with.
    SoundBuffer* primary_ = nullptr;
    SoundListener* listener_ = nullptr;
    SoundBuffer* voice_ = nullptr;
    Sound3DBuffer* b3d_ = nullptr;
};

TEST_F(Sound3DTest, DistanceFollowsInverseRuleBetweenMinAndMax) {
    Sound3DParams range;
    range.minDistance = 2.0f;
    range.maxDistance = 20.0f;
    sound3DSet(b3d_, range, SOUND_3D_MIN_DISTANCE | SOUND_3D_MAX_DISTANCE, SOUND_3D_IMMEDIATE);
    // The expected gain is min / (min + rolloff x (distance - min)). With a minimum of 2, a
    // distance of 4 gives 2 / 4 = 0.5, and a rolloff of 2 makes it 2 / 6. Nearer than the minimum
    // the gain stays at 1, and a rolloff of 0 removes the effect of distance.
    struct Case {
        float z, rolloff, gain;
    } cases[] = {
        {1.0f, 1.0f, 1.0f}, {4.0f, 1.0f, 0.5f},  {8.0f, 1.0f, 0.25f}, {4.0f, 2.0f, 1.0f / 3.0f},
        {4.0f, 0.0f, 1.0f}, {20.0f, 1.0f, 0.1f}, {20.5f, 1.0f, 0.0f},  // muted beyond the maximum
    };
    for (const Case& c : cases) {
        SoundListenerParams l;
        l.rolloffFactor = c.rolloff;
        soundListenerSet(listener_, l, SOUND_LISTENER_ROLLOFF_FACTOR, SOUND_3D_IMMEDIATE);
        place(0, 0, c.z);
        auto [left, right] = heard();
        // The source is straight ahead, so both sides must hear the same gain.
        EXPECT_NEAR(left, c.gain, 0.001) << c.z << " " << c.rolloff;
        EXPECT_NEAR(right, c.gain, 0.001) << c.z << " " << c.rolloff;
    }
}

TEST_F(Sound3DTest, SideFollowsTheListenersOrientation) {
    place(5, 0, 0);  // on the right of a listener facing +z
    Sound3DParams near;
    // The source is 5 away, inside this minimum distance, so distance takes nothing off and only
    // the side is measured.
    near.minDistance = 10.0f;
    sound3DSet(b3d_, near, SOUND_3D_MIN_DISTANCE, SOUND_3D_IMMEDIATE);
    auto [left, right] = heard();
    EXPECT_NEAR(right, 1.0, 0.001);
    EXPECT_LT(left, 0.01);
    SoundListenerParams turned;
    turned.front = {0, 0, -1};  // turned round: the source is now on the left
    soundListenerSet(listener_, turned, SOUND_LISTENER_ORIENTATION, SOUND_3D_IMMEDIATE);
    std::tie(left, right) = heard();
    EXPECT_NEAR(left, 1.0, 0.001);
    EXPECT_LT(right, 0.01);
    Sound3DParams head;
    // The listener is still turned round here. The source returns to the right only because the
    // orientation no longer counts in this mode.
    head.mode = SOUND_3D_HEAD_RELATIVE;  // now +x is the listener's own right
    sound3DSet(b3d_, head, SOUND_3D_MODE, SOUND_3D_IMMEDIATE);
    std::tie(left, right) = heard();
    EXPECT_NEAR(right, 1.0, 0.001);
}

TEST_F(Sound3DTest, ConeAttenuatesOutsideItsAngles) {
    Sound3DParams cone;
    // The angles are full widths, so the inner cone reaches 45 degrees to either side of its axis
    // and the outer one 90.
    cone.insideConeAngle = 90;
    cone.outsideConeAngle = 180;
    cone.coneOrientation = {0, 0, -1};  // pointing at the listener at the origin
    // Twenty decibels down, a gain of 0.1, for listeners outside the outer cone.
    cone.coneOutsideVolume = -2000;
    cone.minDistance = 100.0f;
    // Writes the fields left at their defaults too, so position, velocity and maximum distance are
    // masked out to keep what they had.
    sound3DSet(b3d_, cone, SOUND_3D_ALL & ~SOUND_3D_POSITION & ~SOUND_3D_VELOCITY & ~SOUND_3D_MAX_DISTANCE,
               SOUND_3D_IMMEDIATE);
    place(0, 0, 10);
    EXPECT_NEAR(heard().first, 1.0, 0.001);
    cone.coneOrientation = {0, 0, 1};  // pointing away
    sound3DSet(b3d_, cone, SOUND_3D_CONE_ORIENTATION, SOUND_3D_IMMEDIATE);
    EXPECT_NEAR(heard().first, 0.1, 0.001);
    // The vector is not of unit length; only its direction matters for the angle.
    cone.coneOrientation = {1, 0, -1};  // 45 degrees off: the inside edge
    sound3DSet(b3d_, cone, SOUND_3D_CONE_ORIENTATION, SOUND_3D_IMMEDIATE);
    EXPECT_NEAR(heard().first, 1.0, 0.01);
    cone.coneOrientation = {1, 0, 0};  // 90 degrees off: the outside edge
    sound3DSet(b3d_, cone, SOUND_3D_CONE_ORIENTATION, SOUND_3D_IMMEDIATE);
    EXPECT_NEAR(heard().first, 0.1, 0.005);
}

TEST_F(Sound3DTest, DopplerRaisesThePitchOfAnApproachingSource) {
    place(0, 0, 100);
    Sound3DParams moving;
    // A velocity does not move the source, which stays at 100; it only changes the pitch. At a
    // tenth of the speed of sound the pitch is 1 / (1 - 0.1), so 10000 output frames use about
    // 11111 source frames.
    moving.velocity = {0, 0, -34.33f};  // a tenth of the speed of sound, towards the listener
    sound3DSet(b3d_, moving, SOUND_3D_VELOCITY, SOUND_3D_IMMEDIATE);
    soundPlay(voice_, 0);
    render(10000);
    uint32_t play = 0;
    soundGetCurrentPosition(voice_, &play, nullptr);
    EXPECT_NEAR(play / 2.0, 10000 / 0.9, 2.0);
    SoundListenerParams still;
    // A factor of 0 switches the effect off although the velocity is still set, so the cursor
    // moves exactly one frame per output frame: 20000 bytes.
    still.dopplerFactor = 0.0f;
    soundListenerSet(listener_, still, SOUND_LISTENER_DOPPLER_FACTOR, SOUND_3D_IMMEDIATE);
    soundSetCurrentPosition(voice_, 0);
    render(10000);
    soundGetCurrentPosition(voice_, &play, nullptr);
    EXPECT_EQ(play, 20000u);
}

TEST_F(Sound3DTest, DopplerPitchStaysBoundedAndPositiveNearAndPastTheSpeedOfSound) {
    // Speeds towards (negative) and away from the listener, in speeds of
    // sound: the pitch heard stays finite, above zero and on its side of 1.
    place(0, 0, 100);
    // The plain rule 1 / (1 + speed) would divide by zero at -1, turn negative at -1.5 and fall to
    // about 0.01 at 100. The bounds below therefore require the speeds to be limited before the
    // pitch is computed.
    for (const float speed : {-0.99f, -1.0f, -1.5f, -100.0f, 0.99f, 1.0f, 1.5f, 100.0f}) {
        SCOPED_TRACE(speed);
        Sound3DParams moving;
        moving.velocity = {0, 0, 343.3f * speed};
        ASSERT_EQ(sound3DSet(b3d_, moving, SOUND_3D_VELOCITY, SOUND_3D_IMMEDIATE), SOUND_OK);
        soundStop(voice_);
        soundSetCurrentPosition(voice_, 0);
        soundPlay(voice_, 0);
        // Even at the highest pitch allowed, 10.5, this uses 10500 of the 44100 frames, so the
        // one-shot does not end and its cursor gives the pitch.
        render(1000);
        uint32_t play = 0;
        soundGetCurrentPosition(voice_, &play, nullptr);
        const double pitch = play / 2.0 / 1000.0;
        if (speed < 0) {
            EXPECT_GT(pitch, 1.5);
            EXPECT_LE(pitch, 10.5);
        } else {
            EXPECT_GT(pitch, 0.4);
            EXPECT_LT(pitch, 0.8);
        }
    }
}

TEST_F(Sound3DTest, DeferredSettingsWaitForTheCommit) {
    Sound3DParams range;
    range.minDistance = 1.0f;
    sound3DSet(b3d_, range, SOUND_3D_MIN_DISTANCE, SOUND_3D_IMMEDIATE);
    // Until the commit the voice is still heard at its earlier place, within the minimum distance,
    // so the gain stays 1. The restart inside heard must not apply the waiting position either.
    place(0, 0, 4, SOUND_3D_DEFERRED);
    EXPECT_NEAR(heard().first, 1.0, 0.001);
    Sound3DParams got;
    sound3DGet(b3d_, &got);
    EXPECT_EQ(got.position.z, 4.0f);  // reads back what was set
    SoundListenerParams l;
    l.rolloffFactor = 3.0f;
    soundListenerSet(listener_, l, SOUND_LISTENER_ROLLOFF_FACTOR, SOUND_3D_DEFERRED);
    EXPECT_NEAR(heard().first, 1.0, 0.001);
    // One commit through the listener applies both the source's position and the listener's
    // rolloff.
    EXPECT_EQ(soundCommitDeferred(listener_), SOUND_OK);
    EXPECT_NEAR(heard().first, 0.1, 0.001);  // 1 / (1 + 3 x 3)
}

TEST_F(Sound3DTest, RefusesValuesOutOfRange) {
    Sound3DParams p;
    p.insideConeAngle = 361;
    EXPECT_EQ(sound3DSet(b3d_, p, SOUND_3D_CONE_ANGLES, SOUND_3D_IMMEDIATE), SOUND_ERR_INVALID_PARAM);
    // Back to valid defaults, so that each refusal is due to the single field set after it.
    p = {};
    p.coneOutsideVolume = 1;
    EXPECT_EQ(sound3DSet(b3d_, p, SOUND_3D_CONE_OUTSIDE_VOLUME, SOUND_3D_IMMEDIATE), SOUND_ERR_INVALID_PARAM);
    p = {};
    p.minDistance = 0.0f;
    EXPECT_EQ(sound3DSet(b3d_, p, SOUND_3D_MIN_DISTANCE, SOUND_3D_IMMEDIATE), SOUND_ERR_INVALID_PARAM);
    p = {};
    p.mode = 3;
    EXPECT_EQ(sound3DSet(b3d_, p, SOUND_3D_MODE, SOUND_3D_IMMEDIATE), SOUND_ERR_INVALID_PARAM);
    SoundListenerParams l;
    l.dopplerFactor = 10.5f;
    EXPECT_EQ(soundListenerSet(listener_, l, SOUND_LISTENER_DOPPLER_FACTOR, SOUND_3D_IMMEDIATE),
              SOUND_ERR_INVALID_PARAM);
    l = {};
    // Comparisons with a NaN are false, so a check that only looks for values below or above the
    // limits would let it through.
    l.rolloffFactor = std::nanf("");
    EXPECT_EQ(soundListenerSet(listener_, l, SOUND_LISTENER_ROLLOFF_FACTOR, SOUND_3D_IMMEDIATE),
              SOUND_ERR_INVALID_PARAM);
    SoundListenerParams got;
    soundListenerGet(listener_, &got);
    // The refused calls must have left the listener at its starting values.
    EXPECT_EQ(got.rolloffFactor, 1.0f);
    EXPECT_EQ(got.dopplerFactor, 1.0f);
}

}  // namespace
