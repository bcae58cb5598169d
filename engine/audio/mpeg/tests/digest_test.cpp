// The decoder's output, sample for sample: digests of streams that between
// them take every block type, mixed blocks, intensity and mid-side stereo,
// channel changes, MPEG-2 rates and mono, recorded from the decoder as it was
// before its loops were vectorised. Faster code must give the same samples.
#include <gtest/gtest.h>

#include <kmpeg/klayer3decoder.h>
#include <kmpeg/kvectorloops.h>

#include "test_support.h"

using namespace kmpegtest;

namespace {

// FNV-1a over the 16-bit samples, low byte first.
uint64_t digestOf(const std::vector<int16_t>& samples) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (int16_t s : samples)
        for (int b = 0; b < 2; ++b) {
            h ^= (static_cast<uint16_t>(s) >> (8 * b)) & 0xff;
            h *= 0x100000001b3ull;
        }
    return h;
}

}  // namespace

TEST(MpegDigest, CorpusStreamsDecodeToTheRecordedSamples) {
    const struct {
        const char* name;
        size_t samples;
        uint64_t digest;
    } streams[] = {
        {"iso11172-4/compl.bit", 248832, 0x4c110279020f7640ull},
        {"iso11172-4/he_mode.bit", 262656, 0x2345faed321010b6ull},
        {"iso11172-4/si_block.bit", 73728, 0x4d326bc0a4468202ull},
        {"mpeg2-lsf/M2L3_compl24.bit", 122112, 0xec29674b93761246ull},
        {"extra/l3-test45.bit", 946944, 0x2e4646e6109bc167ull},
        {"generated/music_22k_mono_64k.mp3", 6617088, 0xf556840a4a74b5f8ull},
    };
    // The widest loops the processor has, then the base ones.
    for (const bool avx2 : {true, false}) {
        const bool used = kmpegUseAvx2Loops(avx2);
        SCOPED_TRACE(used ? "AVX2 loops" : "base loops");
        for (const auto& s : streams) {
            const Decoded d = decodeFile(testdata(s.name), KMPEG_CHANNELS_BOTH, true);
            ASSERT_TRUE(d.opened) << s.name;
            EXPECT_EQ(d.samples.size(), s.samples) << s.name;
            EXPECT_EQ(digestOf(d.samples), s.digest) << s.name;
        }
    }
    kmpegUseAvx2Loops(true);
}
