// The generated sounds and music decode as the game's audio library expects:
// MPEG-1 Layer III, effects mono and short, themes all at one rate and channel
// count, 60 to 120 seconds long, and ending where they begin (no click).
#include <gtest/gtest.h>
#include <mpg123.h>

#include <cmath>
#include <cstdlib>
#include <set>

#include "content_files.h"

namespace fs = std::filesystem;
using namespace content_test;

namespace {

// Filled by decode(). A rate still at 0 means no format was ever reported, which decode() treats
// as failure.
struct Decoded {
    long rate = 0;
    int channels = 0;
    mpg123_version version = MPG123_1_0;
    int layer = 0;
    std::vector<short> samples;  // interleaved
    // The samples are interleaved, so the total is divided by the channels before the rate: 176400
    // samples in 2 channels at 44100 Hz last 2 seconds. With no channels yet it returns 0 and
    // never divides.
    double seconds() const { return channels ? double(samples.size()) / channels / double(rate) : 0.0; }
};

// Feeds the whole file to the decoder at once, then drains it in 64 KiB pieces. On failure, out
// may already hold part of the stream.
bool decode(const fs::path& path, Decoded& out) {
    std::vector<uint8_t> bytes;
    if (!readBytes(path, bytes)) return false;
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    if (!h) return false;
    // Report what the stream holds, no resampling or channel changes.
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    bool ok = mpg123_open_feed(h) == MPG123_OK && mpg123_feed(h, bytes.data(), bytes.size()) == MPG123_OK;
    std::vector<unsigned char> buffer(1 << 16);
    while (ok) {
        size_t done = 0;
        int r = mpg123_read(h, buffer.data(), buffer.size(), &done);
        const short* s = reinterpret_cast<const short*>(buffer.data());
        // done counts bytes and a 16-bit sample takes two. Appending before r is looked at keeps
        // samples delivered together with a final status.
        out.samples.insert(out.samples.end(), s, s + done / 2);
        // The format is announced by a status of its own, so it is recorded here and reading goes
        // on.
        if (r == MPG123_NEW_FORMAT) {
            int encoding = 0;
            mpg123_getformat(h, &out.rate, &out.channels, &encoding);
            mpg123_frameinfo info{};
            mpg123_info(h, &info);
            out.version = static_cast<mpg123_version>(info.version);
            out.layer = info.layer;
            continue;
        }
        // Nothing more will be fed, so a request for more input is the normal end of the stream,
        // not an error.
        if (r == MPG123_NEED_MORE || r == MPG123_DONE) break;
        if (r != MPG123_OK) ok = false;
    }
    mpg123_delete(h);
    // A file without an audio frame can end the loop with ok still true; the rate then gives it
    // away.
    return ok && out.rate != 0;
}

// The largest magnitude in a window, scaled so that -32768 gives 1.0. The window counts
// interleaved samples, so 200 of them are 100 stereo frames, and it is clipped at the end of the
// data.
double peakOf(const std::vector<short>& s, size_t from, size_t count) {
    double p = 0;
    for (size_t i = from; i < from + count && i < s.size(); ++i) p = std::fmax(p, std::abs(s[i]) / 32768.0);
    return p;
}

class ContentAudio : public ::testing::Test {
protected:
    static void SetUpTestSuite() { mpg123_init(); }
    void SetUp() override {
        if (!BULWARK_CONTENT_GENERATED) GTEST_SKIP() << "built without BULWARK_GENERATE_CONTENT";
    }
};

}  // namespace

TEST_F(ContentAudio, EffectsAreShortMonoLayerThree) {
    for (const char* name : {"button", "cannon", "missile", "blaster", "disruptor", "tank_explosion", "item"}) {
        SCOPED_TRACE(name);
        Decoded d;
        ASSERT_TRUE(decode(dataDir() / "Sound" / (std::string(name) + ".km"), d));
        EXPECT_EQ(d.version, MPG123_1_0);
        EXPECT_EQ(d.layer, 3);
        EXPECT_EQ(d.rate, 44100);
        EXPECT_EQ(d.channels, 1);
        EXPECT_GT(d.seconds(), 0.05);
        EXPECT_LT(d.seconds(), 2.0);
        // Punchy: loud within its first tenth of a second.
        EXPECT_GT(peakOf(d.samples, 0, 4410 + 2000), 0.4);
    }
}

TEST_F(ContentAudio, ThemesMatchEachOtherAndLoopWithoutAClick) {
    std::set<std::pair<long, int>> formats;
    for (const char* name : {"main_theme", "campaign01", "campaign02", "campaign03", "campaign04", "campaign05"}) {
        SCOPED_TRACE(name);
        Decoded d;
        ASSERT_TRUE(decode(dataDir() / "Music" / (std::string(name) + ".km"), d));
        EXPECT_EQ(d.version, MPG123_1_0);
        EXPECT_EQ(d.layer, 3);
        // Equal pairs collapse in the set, so a single entry after the loop means that all themes
        // agree.
        formats.insert({d.rate, d.channels});
        EXPECT_GE(d.seconds(), 60.0);
        EXPECT_LE(d.seconds(), 120.0);
        // Where the stream wraps around, both sides are near silence.
        EXPECT_LT(peakOf(d.samples, 0, 200), 0.02);
        EXPECT_LT(peakOf(d.samples, d.samples.size() - 200, 200), 0.02);
        // And in between there is music.
        EXPECT_GT(peakOf(d.samples, d.samples.size() / 2, 44100 * 4), 0.3);
    }
    EXPECT_EQ(formats.size(), 1u);
    // begin() is valid here: each pass either inserted a format or left the test at the ASSERT.
    EXPECT_EQ(formats.begin()->second, 2);
}

TEST_F(ContentAudio, EveryCampaignsMusicExists) {
    // A Music key counts in whichever section of the file it stands.
    for (const auto& dir : campaignDirs())
        for (const auto& [section, keys] : readIni(dir / "campaign.ini"))
            if (keys.count("Music")) {
                EXPECT_TRUE(fs::exists(dataDir() / "Music" / keys.at("Music"))) << keys.at("Music");
            }
}
