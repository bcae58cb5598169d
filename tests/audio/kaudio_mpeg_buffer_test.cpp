// Sound buffers decoded from MPEG audio files: their status fields, the mono
// downmix, 3D on a buffer loaded as mono, and files that are not audio.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "capture.h"
#include "kaudio_binding.h"
#include "kplat/sound.h"

namespace {

// Encodes known tones to MPEG files, loads them as sound buffers, and checks both the reported
// figures and the sound that comes out. The fixture starts audio on the manual output, where
// playback moves on only as a test calls soundRender, so the rendered samples do not depend on
// timing. The tests that listen follow one path: create a buffer, create a sound on it, play it,
// fetch the device through kaGetValue(0), render interleaved stereo, split off a side and measure
// the tone in it. TearDown releases whatever a test has left.
class KaudioMpegBuffers : public ::testing::Test {
protected:
    KaBinding& ka = KaBinding::get();

    void SetUp() override {
        ASSERT_EQ(ka.bound, 42);
        setenv("KPLAT_AUDIO_OUTPUT", "manual", 1);
        ASSERT_EQ(ka.kaInitAudio(0, nullptr), 1);
    }
    void TearDown() override { ka.kaRelease(); }

    std::string file(const std::string& name, int channels, int rate, int frames) {
        std::string path = ka.folder + "/" + name;
        // The length is counted in units of 1152 samples at every rate. At 22050 Hz a frame holds
        // only 576, so asking for 20 gives about 40 frames in the file.
        EXPECT_TRUE(encodeMpeg(path, sineWave(size_t(frames) * 1152, channels, 1000, rate, 12000), channels, rate));
        return path;
    }
};

TEST_F(KaudioMpegBuffers, StatusFieldsFollowTheFileAndTheChannelsAsked) {
    struct Case {
        int channels, rate;
        int32_t mono;
        // The size of one decoded frame in 16-bit samples: 1152 x 2 channels x 2 bytes = 4608,
        // half of that for one channel, and 576 x 2 x 2 = 2304 for MPEG-2 stereo.
        uint32_t outChannels, bytesPerFrame;
        const char* modeText;
    } cases[] = {
        {2, 44100, 0, 2, 4608, "stereo"},
        {2, 44100, 1, 1, 2304, "mono"},
        {1, 44100, 0, 1, 2304, "mono"},
        {2, 22050, 0, 2, 2304, "stereo"},  // MPEG-2: half the samples a frame
    };
    for (const Case& c : cases) {
        std::string path =
            file("buffer_" + std::to_string(c.channels) + "_" + std::to_string(c.rate) + ".km", c.channels, c.rate, 20);
        // Emptied on each pass, since the comparison below expects exactly one line in the log.
        ka.clearLog();
        KaBufferHandle b = ka.kaCreateSoundBuffer(path.c_str(), c.mono);
        ASSERT_NE(b, 0u) << path;
        KaSoundInfo info{};
        ASSERT_EQ(ka.kaGetSoundBufferStatus(b, &info), 1);
        EXPECT_EQ(info.rate, uint32_t(c.rate));
        EXPECT_EQ(info.bitRate, 128000u);
        EXPECT_EQ(info.channels, c.outChannels);
        EXPECT_EQ(info.bytesPerFrame, c.bytesPerFrame);
        // The 20 units asked for become 20 frames at 44100 Hz and 40 at 22050 Hz; the centre
        // allows one more, and the tolerance covers the encoder's padding and the rounding of the
        // estimate.
        EXPECT_NEAR(info.frames, c.rate == 44100 ? 21.0 : 41.0, 2.0);  // the estimate
        // Integer division, so 44100 appears as 44 and 22050 as 22.
        std::string khz = std::to_string(c.rate / 1000);
        EXPECT_EQ(ka.logLines(), std::vector<std::string>{"CreateSoundBuffer : " + path + " : 128 kbps : " + khz +
                                                          " kHz : " + c.modeText});
        // 3D only for a single channel, including one asked for as mono.
        EXPECT_EQ(ka.kaCreateSound(b, KA_SOUND_3D) != 0, c.outChannels == 1);
    }
}

TEST_F(KaudioMpegBuffers, DecodedSamplesAreHeard) {
    KaBufferHandle b = ka.kaCreateSoundBuffer(file("heard.km", 2, 44100, 20).c_str(), 0);
    KaSoundHandle s = ka.kaCreateSound(b, 0);
    ASSERT_EQ(ka.kaPlaySound(s, 0, 0), 1);
    auto* device = reinterpret_cast<kplat::SoundDevice*>(ka.kaGetValue(0));
    std::vector<int16_t> out(2 * 20000);
    ASSERT_EQ(kplat::soundRender(device, out.data(), 20000), kplat::SOUND_OK);
    std::vector<int16_t> left(20000);
    for (size_t i = 0; i < left.size(); ++i) left[i] = out[2 * i];
    // The file holds 23040 samples and 20000 are rendered, so the tone lasts throughout. Measuring
    // from 4000 on keeps clear of the encoder's delay at the start.
    EXPECT_NEAR(toneAmplitude(left, 4000, 8820, 1000, 44100), 12000, 1200);  // the encoder loses a little level
}

// A 1 kHz tone throughout, with noise in every other half second, so that the
// encoder's bit rate varies from frame to frame.
std::vector<int16_t> varyingSignal(size_t samples) {
    std::vector<int16_t> s = sineWave(samples, 2, 1000, 44100, 8000);
    uint32_t noise = 12345;
    for (size_t i = 0; i < samples; ++i) {
        // Samples 0 to 22049 stay a plain tone, 22050 to 44099 get noise, and so on in turn.
        if ((i / 22050) % 2 == 0) continue;
        noise = noise * 1664525u + 1013904223u;
        // The top 12 bits give 0 to 4095, shifted to -2048 to 2047; with the tone's peak of 8000
        // the sum stays within 16 bits. Only the right channel is changed, so the left remains a
        // plain tone to measure.
        s[2 * i + 1] = static_cast<int16_t>(s[2 * i + 1] + int(noise >> 20) - 2048);
    }
    return s;
}

TEST_F(KaudioMpegBuffers, VariableBitRateFilesAreCountedAndHeldWhole) {
    constexpr size_t SAMPLES = 44100 * 4;
    const std::vector<int16_t> signal = varyingSignal(SAMPLES);
    enum Kind { XING, NO_TAG, VBRI };
    for (Kind kind : {XING, NO_TAG, VBRI}) {
        const std::string name = "vbr" + std::to_string(kind) + ".km";
        const std::string path = ka.folder + "/" + name;
        int frames = encodeMpegVbr(path, signal, 2, 44100, kind == XING);
        // 176400 samples are a little over 153 frames of 1152.
        ASSERT_GT(frames, 150);
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (kind == VBRI) {
            // An information frame of the other kind in front: 128 kbit/s, silent.
            std::string frame(417, '\0');
            // The header of an MPEG-1 Layer III frame at 128 kbit/s and 44.1 kHz, whose length
            // without padding is 144 x 128000 / 44100, cut to 417 bytes.
            frame[0] = char(0xFF), frame[1] = char(0xFB), frame[2] = char(0x90), frame[3] = char(0x00);
            const uint32_t total = uint32_t(bytes.size() + frame.size());
            const uint32_t counted = uint32_t(frames);
            // The tag sits behind the 4 header bytes and 32 bytes of side information. The
            // replacement has the same length, so the frame keeps its 417 bytes.
            frame.replace(36, 4, "VBRI");
            for (int i = 0; i < 4; ++i) {
                // Both numbers are stored with the highest byte first: the size of the whole file,
                // this frame included, then the count of the frames that follow it.
                frame[36 + 10 + i] = char(total >> (24 - 8 * i));
                frame[36 + 14 + i] = char(counted >> (24 - 8 * i));
            }
            bytes = frame + bytes;
            writeTemp(name, bytes);
        }
        // An information frame counts as a frame of the file, so the tagged kinds have one more
        // than the encoder returned.
        const uint32_t expected = uint32_t(frames + (kind == NO_TAG ? 0 : 1));
        const double seconds = expected * 1152.0 / 44100.0;
        KaBufferHandle b = ka.kaCreateSoundBuffer(path.c_str(), 0);
        ASSERT_NE(b, 0u) << kind;
        KaSoundInfo info{};
        ASSERT_EQ(ka.kaGetSoundBufferStatus(b, &info), 1);
        EXPECT_EQ(info.frames, expected) << kind;
        // One frame lasts 1152 / 44100 s = 26.12245 ms, and the product is cut to whole
        // milliseconds: 154 frames give 4022.
        EXPECT_EQ(info.length, uint32_t(float(expected) * 26.12245f)) << kind;
        // The rate is the average over the whole file, information frame included, not that of the
        // first frame.
        EXPECT_NEAR(info.bitRate, bytes.size() * 8 / seconds, 1000.0) << kind;
        // A stream on the same file has to report the same figures. It is only loaded, never
        // executed, so it adds nothing to the render below.
        ASSERT_EQ(ka.kaCreateStream(0, path.c_str()), 1);
        KaSoundInfo streamInfo{};
        ASSERT_EQ(ka.kaGetStreamStatus(0, &streamInfo), 2);
        EXPECT_EQ(streamInfo.frames, info.frames) << kind;
        EXPECT_EQ(streamInfo.length, info.length) << kind;
        EXPECT_EQ(streamInfo.bitRate, info.bitRate) << kind;
        ka.kaReleaseStream(0);

        // The whole sound is held: the tone is heard to its last tenth of a second.
        KaSoundHandle s = ka.kaCreateSound(b, 0);
        ASSERT_EQ(ka.kaPlaySound(s, 0, 0), 1);
        auto* device = reinterpret_cast<kplat::SoundDevice*>(ka.kaGetValue(0));
        std::vector<int16_t> out(2 * SAMPLES);
        ASSERT_EQ(kplat::soundRender(device, out.data(), SAMPLES), kplat::SOUND_OK);
        std::vector<int16_t> left(SAMPLES);
        for (size_t i = 0; i < left.size(); ++i) left[i] = out[2 * i];
        EXPECT_NEAR(toneAmplitude(left, SAMPLES - 6000, 4410, 1000, 44100), 8000, 1000) << kind;
        // Released so that no remainder of it can mix into the render of the next kind.
        ka.kaReleaseSound(s);
    }
}

TEST_F(KaudioMpegBuffers, MonoOfAStereoFileIsTheDownmix) {
    // 1 kHz at 12000 on the left, 3 kHz at 6000 on the right: the downmix
    // holds both at half their level, one channel alone only one of them.
    const size_t frames = 20 * 1152;
    std::vector<int16_t> left = sineWave(frames, 1, 1000, 44100, 12000);
    std::vector<int16_t> right = sineWave(frames, 1, 3000, 44100, 6000);
    std::vector<int16_t> pcm(2 * frames);
    for (size_t i = 0; i < frames; ++i) {
        pcm[2 * i] = left[i];
        pcm[2 * i + 1] = right[i];
    }
    std::string path = ka.folder + "/differing.km";
    ASSERT_TRUE(encodeMpeg(path, pcm, 2, 44100));
    KaBufferHandle b = ka.kaCreateSoundBuffer(path.c_str(), 1);
    ASSERT_NE(b, 0u);
    KaSoundHandle s = ka.kaCreateSound(b, 0);
    ASSERT_EQ(ka.kaPlaySound(s, 0, 0), 1);
    auto* device = reinterpret_cast<kplat::SoundDevice*>(ka.kaGetValue(0));
    std::vector<int16_t> out(2 * 20000);
    ASSERT_EQ(kplat::soundRender(device, out.data(), 20000), kplat::SOUND_OK);
    std::vector<int16_t> heardLeft(20000), heardRight(20000);
    for (size_t i = 0; i < heardLeft.size(); ++i) {
        heardLeft[i] = out[2 * i];
        heardRight[i] = out[2 * i + 1];
    }
    for (const std::vector<int16_t>* side : {&heardLeft, &heardRight}) {
        // A single channel plays on both sides, so each side must hold both tones, at 12000 / 2 =
        // 6000 and 6000 / 2 = 3000.
        EXPECT_NEAR(toneAmplitude(*side, 4000, 8820, 1000, 44100), 6000, 600);
        EXPECT_NEAR(toneAmplitude(*side, 4000, 8820, 3000, 44100), 3000, 300);
    }
}

TEST_F(KaudioMpegBuffers, NeitherWaveNorMpegIsRefused) {
    // A run of the letter x never contains the 0xFF byte that starts an MPEG frame.
    std::string text = writeTemp("text.km", std::string(5000, 'x'));
    EXPECT_EQ(ka.kaCreateSoundBuffer(text.c_str(), 0), 0u);
    // A WAVE file of floating-point samples is not PCM; as MPEG audio it fails too.
    std::string wave = writeTemp("float.wav", waveFile(3, 1, 44100, 32, std::string(4000, '\0')));
    EXPECT_EQ(ka.kaCreateSoundBuffer(wave.c_str(), 0), 0u);
    EXPECT_EQ(ka.kaCreateSoundBuffer((ka.folder + "/missing.km").c_str(), 0), 0u);
    EXPECT_EQ(ka.kaCreateSoundBuffer(nullptr, 0), 0u);
}

}  // namespace
