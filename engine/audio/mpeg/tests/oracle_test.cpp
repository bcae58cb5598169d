// The decoder against libmpg123 on files that lame makes at test time: every
// version and sampling rate, every channel mode, CBR and VBR, CRC, leading
// junk and tags, transients that force short blocks. Two accurate decoders
// can each be a step off: no sample more than 2 steps apart, RMS below 0.29.
#include <gtest/gtest.h>

#include <mpg123.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <kmpeg/klayer3decoder.h>

#include "test_support.h"

using namespace kmpegtest;

namespace {

// A few seconds of chords with a noise floor, clicks every 0.4 s (transients
// that make the encoder switch to short blocks) and, for two channels, a right
// channel that differs from the left.
std::vector<int16_t> signal(int rate, int channels, double seconds) {
    const size_t n = size_t(rate * seconds);
    std::vector<int16_t> s(n * size_t(channels));
    uint32_t noise = 12345;
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        // The generator wraps modulo 2^32 and starts from a fixed value, so each call with the
        // same arguments yields the same signal and a failing comparison can be repeated.
        noise = noise * 1103515245u + 12345u;
        // Bits 8 to 23 give 0 to 65535, mapped to -1 up to just under 1 and then scaled to 0.02.
        const double r = (double((noise >> 8) & 0xFFFF) / 32768.0 - 1.0) * 0.02;
        double v = 0.25 * std::sin(2 * M_PI * 220 * t) + 0.15 * std::sin(2 * M_PI * 277.2 * t) +
                   0.1 * std::sin(2 * M_PI * 3300 * t) + r;
        const double phase = std::fmod(t, 0.4);
        // The sign flips on every sample, which puts the click's energy near half the sampling
        // rate; over its 4 ms the envelope falls from 0.6 to about 0.016.
        if (phase < 0.004) v += 0.6 * std::exp(-phase * 900) * ((i & 1) ? 1 : -1);
        for (int c = 0; c < channels; ++c) {
            double x = c == 0 ? v : 0.6 * v + 0.2 * std::sin(2 * M_PI * 440 * t + 1.0);
            // The terms of v add up to at most 0.25 + 0.15 + 0.1 + 0.02 + 0.6 = 1.12, which scales
            // to 29120, so the cast to 16 bits cannot overflow. The right channel peaks lower, at
            // 0.6 x 1.12 + 0.2 = 0.872.
            s[i * size_t(channels) + size_t(c)] = int16_t(std::lround(x * 26000));
        }
    }
    return s;
}

std::vector<int16_t> decodeWithMpg123(const std::string& path) {
    std::vector<int16_t> out;
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    if (!h) return out;
    // With gapless decoding on, mpg123 may trim encoder delay and padding, and its sample count
    // would no longer match the untrimmed decode it is compared with.
    mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
    // Clearing the format table first leaves 16-bit output at the listed rates as the only choice,
    // so the bytes can be read as int16_t below.
    mpg123_format_none(h);
    for (long rate : {16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
        mpg123_format(h, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(h, path.c_str()) == MPG123_OK) {
        for (;;) {
            off_t num;
            unsigned char* audio;
            size_t bytes;
            const int err = mpg123_decode_frame(h, &num, &audio, &bytes);
            // This result announces the output format and carries no audio, so the loop asks
            // again; any other result but MPG123_OK, the end of the stream included, finishes the
            // decode.
            if (err == MPG123_NEW_FORMAT) continue;
            if (err != MPG123_OK) break;
            const int16_t* s = reinterpret_cast<const int16_t*>(audio);
            // The audio buffer belongs to the handle and is reused by the next decode call, so its
            // samples are copied out here.
            out.insert(out.end(), s, s + bytes / 2);
        }
        mpg123_close(h);
    }
    mpg123_delete(h);
    return out;
}

struct Case {
    const char* name;
    int rate, channels;
    const char* lameOptions;
    int leadingZeros;
};

// A failed ASSERT returns from this function only: the caller's loop goes on with the next case,
// and the WAV and MP3 files stay in the working directory for inspection.
void runCase(const Case& c) {
    const std::string wav = std::string("oracle_") + c.name + ".wav";
    const std::string mp3 = std::string("oracle_") + c.name + ".mp3";
    writeWave(wav, c.rate, c.channels, signal(c.rate, c.channels, 2.0));
    // The -t option keeps lame from writing its information frame. A decoder may play that frame
    // as silence or skip it, and the sample counts compared below would then differ by a frame.
    const std::string command = std::string(LAME_PROGRAM) + " --quiet -t " + c.lameOptions + " " + wav + " " + mp3;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    if (c.leadingZeros) {
        std::vector<uint8_t> bytes(size_t(c.leadingZeros), 0);
        append(bytes, readBytes(mp3));
        writeBytes(mp3, bytes);
    }
    const Decoded ours = decodeFile(mp3);
    ASSERT_TRUE(ours.opened) << c.name;
    EXPECT_EQ(ours.rate, c.rate) << c.name;
    const std::vector<int16_t> oracle = decodeWithMpg123(mp3);
    ASSERT_FALSE(oracle.empty()) << c.name;
    EXPECT_EQ(ours.samples.size(), oracle.size()) << c.name;
    const Difference d = compare(ours.samples, 0, oracle, 0, oracle.size());
    std::printf("%-20s rms %.4f max %d (%zu samples)\n", c.name, d.rms, d.max, d.compared);
    EXPECT_LE(d.max, 2) << c.name;
    EXPECT_LT(d.rms, 0.29) << c.name;
    std::remove(wav.c_str());
    std::remove(mp3.c_str());
}

class MpegOracle : public ::testing::Test {
protected:
    static void SetUpTestSuite() { mpg123_init(); }
};

}  // namespace

TEST_F(MpegOracle, Mpeg1RatesAndModes) {
    const Case cases[] = {
        {"m1_44_joint_cbr", 44100, 2, "-m j -b 128", 0},     {"m1_48_stereo_cbr", 48000, 2, "-m s -b 192", 0},
        {"m1_32_mono_cbr", 32000, 1, "-m m -b 64", 0},       {"m1_44_dual", 44100, 2, "-m d -b 160", 0},
        {"m1_44_joint_vbr", 44100, 2, "-m j -V 2", 0},       {"m1_48_mono_vbr_crc", 48000, 1, "-m m -V 5 -p", 0},
        {"m1_44_stereo_crc", 44100, 2, "-m s -b 256 -p", 0},
    };
    for (const Case& c : cases) runCase(c);
}

TEST_F(MpegOracle, Mpeg2RatesAndModes) {
    const Case cases[] = {
        {"m2_22_joint_cbr", 22050, 2, "-m j -b 64", 0},
        {"m2_24_stereo_vbr", 24000, 2, "-m s -V 4", 0},
        {"m2_16_mono_cbr_crc", 16000, 1, "-m m -b 32 -p", 0},
        {"m2_22_dual", 22050, 2, "-m d -b 96", 0},
    };
    for (const Case& c : cases) runCase(c);
}

TEST_F(MpegOracle, LeadingJunkAndTags) {
    const Case cases[] = {
        {"zeros", 44100, 2, "-m j -b 128", 1000},
        {"id3v2", 44100, 1, "-m m -b 96 --add-id3v2 --tt Bulwark --ta Test", 0},
        {"id3v1", 22050, 2, "-m j -b 64 --id3v1-only --tt Bulwark", 0},
    };
    for (const Case& c : cases) runCase(c);
}
