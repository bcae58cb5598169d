// The decoder against the reference decodes of the conformance streams: no
// sample more than 1 step off and an RMS error of at most 0.15 step.
#include <gtest/gtest.h>

#include <cstdio>

#include <kmpeg/klayer3decoder.h>
#include <kmpeg/kmpegdecoder.h>

#include "test_support.h"

using namespace kmpegtest;

namespace {

struct Stream {
    const char* name;
    size_t skip;          // decoded samples that the reference does not hold
    bool channelChanges;  // the stream switches between mono and stereo
};

void checkStream(const Stream& s, int maxAllowed, double rmsAllowed) {
    const Decoded d = decodeFile(testdata(s.name) + ".bit", KMPEG_CHANNELS_BOTH, s.channelChanges);
    ASSERT_TRUE(d.opened) << s.name;
    const std::vector<int16_t> ref = readPcm(testdata(s.name) + ".pcm");
    ASSERT_FALSE(ref.empty()) << s.name;
    // References of several streams lack the last frame: compare what they hold,
    // but the decode must cover all of it.
    ASSERT_GE(d.samples.size(), ref.size() + s.skip) << s.name;
    const Difference diff = compare(d.samples, s.skip, ref, 0, ref.size());
    std::printf("%-45s rms %.4f max %d (%zu samples)\n", s.name, diff.rms, diff.max, diff.compared);
    EXPECT_LE(diff.max, maxAllowed) << s.name;
    EXPECT_LE(diff.rms, rmsAllowed) << s.name;
}

}  // namespace

TEST(MpegConformance, Iso11172Layer3Streams) {
    // sin1k0db's first two frames refer to data before the file and yield
    // nothing, which is where its reference begins too.
    const Stream streams[] = {{"iso11172-4/compl", 0, false},    {"iso11172-4/he_32khz", 0, false},
                              {"iso11172-4/he_44khz", 0, false}, {"iso11172-4/he_48khz", 0, false},
                              {"iso11172-4/hecommon", 0, false}, {"iso11172-4/si", 0, false},
                              {"iso11172-4/si_block", 0, false}, {"iso11172-4/si_huff", 0, false},
                              {"iso11172-4/sin1k0db", 0, false}, {"iso11172-4/he_mode", 0, true}};
    for (const Stream& s : streams) checkStream(s, 1, 0.15);
}

TEST(MpegConformance, Mpeg2LowSamplingRateStreams) {
    const Stream streams[] = {{"mpeg2-lsf/M2L3_bitrate_16_all", 0, false},
                              {"mpeg2-lsf/M2L3_bitrate_22_all", 0, false},
                              {"mpeg2-lsf/M2L3_bitrate_24_all", 0, false},
                              {"mpeg2-lsf/M2L3_compl24", 0, false},
                              {"mpeg2-lsf/M2L3_noise", 0, false}};
    for (const Stream& s : streams) checkStream(s, 1, 0.15);
}

TEST(MpegConformance, TaggedAndChangingStreams) {
    // Tags around one frame; a 44.1 kHz stream followed by 48 kHz frames (those
    // are passed over); a stream with an encoder's information frame in front
    // (that frame decodes as silence, and the reference is trimmed by the
    // encoder delay of 1105 samples).
    const Stream streams[] = {{"extra/l3-nonstandard-id3v1", 0, false},
                              {"extra/l3-nonstandard-id3v2", 0, false},
                              {"extra/l3-nonstandard-apetag", 0, false},
                              {"extra/l3-nonstandard-id3v1-apetag", 0, false},
                              {"extra/l3-nonstandard-he_44_48khz", 0, false},
                              {"extra/l3-nonstandard-sin1k0db_lame_vbrtag", 2 * (1152 + 1105), false}};
    for (const Stream& s : streams) checkStream(s, 1, 0.15);
    EXPECT_FALSE(decodeFile(testdata("extra/l3-nonstandard-id3v2-only.bit")).opened);
}

TEST(MpegConformance, CorruptStreamsDecodeWithoutFault) {
    // Damaged side information, truncated and tag-only files, a free-format
    // MPEG 2.5 file: whatever opens must decode to the end, within bounds (the
    // sanitizer build checks the bounds).
    const char* names[] = {"extra/l3-nonstandard-big-iscf",
                           "extra/l3-nonstandard-compl-sideinfo-bigvalues",
                           "extra/l3-nonstandard-compl-sideinfo-blocktype",
                           "extra/l3-nonstandard-compl-sideinfo-size",
                           "extra/l3-nonstandard-sideinfo-size",
                           "extra/l3-nonstandard-small",
                           "extra/l3-nonstandard-vbrtag-corrupted",
                           "extra/l3-nonstandard-vbrtag-empty",
                           "extra/l3-nonstandard-vbrtag-noframes",
                           "extra/l3-nonstandard-vbrtag-only",
                           "extra/l3-nonstandard-vbrtag-oob-read",
                           "extra/l3-test45",
                           "extra/l3-test46"};
    for (const char* name : names) {
        for (int selection = 0; selection < 4; ++selection) {
            const Decoded d = decodeFile(testdata(name) + ".bit", selection);
            if (d.opened) {
                EXPECT_EQ(d.samples.size() % 576, 0u) << name;
            }
        }
    }
    // The damaged copies of compl still decode most of the stream.
    const Decoded bigValues = decodeFile(testdata("extra/l3-nonstandard-compl-sideinfo-bigvalues.bit"));
    EXPECT_GT(bigValues.samples.size(), 200u * 1152);
}

TEST(MpegConformance, EveryStreamDecodesItsFullLengthFrameByFrame) {
    // Read as kaudio's streams and sound buffers read them: the default
    // decoder, one frame at a time. False syncs inside frame data and the
    // mode changes of he_mode must neither end the stream nor drop frames.
    const struct {
        const char* name;
        int frames;
        int silent;  // leading frames whose main data lies before the file
    } streams[] = {
        {"iso11172-4/compl", 216, 0},
        {"iso11172-4/he_32khz", 150, 0},
        {"iso11172-4/he_44khz", 410, 0},
        {"iso11172-4/he_48khz", 150, 0},
        {"iso11172-4/he_mode", 128, 0},
        {"iso11172-4/hecommon", 30, 0},
        {"iso11172-4/si", 118, 0},
        {"iso11172-4/si_block", 64, 0},
        {"iso11172-4/si_huff", 75, 0},
        {"iso11172-4/sin1k0db", 317, 2},
        {"mpeg2-lsf/M2L3_bitrate_16_all", 476, 0},
        {"mpeg2-lsf/M2L3_bitrate_22_all", 476, 0},
        {"mpeg2-lsf/M2L3_bitrate_24_all", 476, 0},
        {"mpeg2-lsf/M2L3_compl24", 212, 0},
        {"mpeg2-lsf/M2L3_noise", 386, 0},
    };
    for (const auto& s : streams) {
        KMpegDecoder d;
        ASSERT_TRUE(d.open((testdata(s.name) + ".bit").c_str())) << s.name;
        int decoded = 0, yielded = 0;
        while (d.loaded()) {
            ++decoded;
            if (d.decodeLoaded()) ++yielded;
            d.readNext();
        }
        EXPECT_EQ(decoded, s.frames) << s.name;
        EXPECT_EQ(yielded, s.frames - s.silent) << s.name;
    }
}

TEST(MpegConformance, SingleChannelFramesOfATwoChannelOutputFillBothChannels) {
    // he_mode's frames 0 to 9 and 110 to 127 are single channel; in a
    // two-channel output they must not leave the right channel stale.
    KMpegDecoder d;
    d.setAcceptChannelChanges(true);
    ASSERT_TRUE(d.open((testdata("iso11172-4/he_mode") + ".bit").c_str()));
    ASSERT_EQ(d.outputChannels(), 2);
    int frame = 0, monoFramesChecked = 0;
    const uint8_t* pcm = nullptr;
    for (int n; (n = d.decodeNext(&pcm)) >= 0; ++frame) {
        if (n == 0 || (frame >= 10 && frame < 110)) continue;
        const int16_t* s = reinterpret_cast<const int16_t*>(pcm);
        int differing = 0, loud = 0;
        for (int i = 0; i < n / 4; ++i) {
            differing += s[2 * i] != s[2 * i + 1];
            loud += s[2 * i] != 0;
        }
        EXPECT_EQ(differing, 0) << "frame " << frame;
        if (loud > 0) ++monoFramesChecked;
    }
    EXPECT_GE(monoFramesChecked, 20);
}
