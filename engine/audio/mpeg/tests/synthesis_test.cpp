// Output rules of the synthesis and the PCM block.
#include <gtest/gtest.h>

#include <cstring>

#include <kmpeg/kmpegheader.h>
#include <kmpeg/kpcmbuffer.h>
#include <kmpeg/ksynthesisfilter.h>

TEST(MpegSynthesis, RoundsHalfAwayFromZeroAndClips) {
    struct Case {
        float sum;
        int16_t pcm;
    } const cases[] = {{0.5f, 1},         {-0.5f, -1},       {0.49999997f, 0},    {-0.49999997f, 0},
                       {1.5f, 2},         {-2.5f, -3},       {32766.6f, 32767},   {32767.4f, 32767},
                       {32767.5f, 32767}, {40000.0f, 32767}, {-32768.4f, -32768}, {-32768.5f, -32768},
                       {-1e9f, -32768},   {1e9f, 32767}};
    for (const Case& c : cases) EXPECT_EQ(KSynthesisFilter::toPcm(c.sum), c.pcm) << c.sum;
}

TEST(MpegSynthesis, SilenceInSilenceOutAndResetClearsState) {
    KSynthesisFilter f(0);
    int16_t out[32];
    f.synthesize(out);
    for (int16_t s : out) EXPECT_EQ(s, 0);
    // An impulse leaves state behind; a reset clears it.
    f.input()[3] = 0.5f;
    f.synthesize(out);
    // With the input zeroed, whatever the next four slots produce can come only from the filter's
    // stored state.
    std::memset(f.input(), 0, 32 * sizeof(float));
    bool nonzero = false;
    for (int i = 0; i < 4; ++i) {
        f.synthesize(out);
        for (int16_t s : out) nonzero |= s != 0;
    }
    EXPECT_TRUE(nonzero);
    f.reset();
    f.synthesize(out);
    for (int16_t s : out) EXPECT_EQ(s, 0);
}

TEST(MpegSynthesis, GranuleMatchesSlotBySlot) {
    // Pseudo-random subband samples with peaks beyond full scale (clipping).
    float samples[18 * 32];
    uint32_t seed = 7;
    for (float& s : samples) {
        seed = seed * 1664525u + 1013904223u;
        // The shift leaves 24 bits, 0 to 2^24 - 1; subtracting 2^23 and dividing by 2^22 gives
        // values from -2 to just under 2.
        s = float(int32_t(seed >> 8) - (1 << 23)) / float(1 << 22);
    }
    KSynthesisFilter slots(0), granule(0);
    KPcmBuffer pcm;
    pcm.make(1, 1);
    // Both filters get the same samples each round, but from the second round on they start from
    // the state their own last round left, so a granule path that stores its state differently
    // shows up here.
    for (int round = 0; round < 3; ++round) {  // the state carries over
        int16_t expected[18][32];
        for (int ts = 0; ts < 18; ++ts) {
            std::memcpy(slots.input(), samples + 32 * ts, sizeof(float) * 32);
            slots.synthesize(expected[ts]);
        }
        // Moves the write position back to the start, so that data() begins with this round's
        // granule and not with the first one.
        pcm.empty();
        granule.synthesizeGranule(samples, pcm);
        const uint8_t* d = pcm.data();
        for (int i = 0; i < 18 * 32; ++i)
            ASSERT_EQ(int16_t(d[2 * i] | d[2 * i + 1] << 8), expected[i / 32][i % 32]) << round << " " << i;
    }
}

TEST(MpegPcmBuffer, SizesAndBlockWrap) {
    KPcmBuffer lsf;
    lsf.make(2, 0);  // MPEG-2, two channels: 576 samples x 2 channels x 2 bytes
    EXPECT_EQ(lsf.frameBytes(), 2304);
    EXPECT_EQ(lsf.blockBytes(), 30 * 2304);
    KPcmBuffer b;
    b.make(2, 1);
    EXPECT_EQ(b.frameBytes(), 4608);
    EXPECT_EQ(b.blockBytes(), 138240);
    int16_t left[32], right[32];
    for (int i = 0; i < 32; ++i) {
        left[i] = int16_t(i + 1);
        right[i] = int16_t(-(i + 1));
    }
    // Each channel keeps its own write position and steps over the other's samples: left fills
    // bytes 0-1, 4-5 and so on, right fills bytes 2-3, 6-7.
    b.put32(0, left);
    b.put32(1, right);
    const uint8_t* d = b.data();
    EXPECT_EQ(int16_t(d[0] | d[1] << 8), 1);  // little-endian, left first
    EXPECT_EQ(int16_t(d[2] | d[3] << 8), -1);
    EXPECT_EQ(int16_t(d[4] | d[5] << 8), 2);
    // Completing the thirtieth frame fills the block and wraps the positions, although only 32
    // samples per channel were put; the count still reads 30 until the buffer is emptied.
    for (int i = 0; i < 30; ++i) b.completeFrame();
    EXPECT_EQ(b.framesCompleted(), 30);
    b.put32(0, right);  // positions are back at the start
    EXPECT_EQ(int16_t(d[0] | d[1] << 8), -1);
    b.empty();
    EXPECT_EQ(b.framesCompleted(), 0);
    b.put32(5, left);  // no such channel: ignored
}
