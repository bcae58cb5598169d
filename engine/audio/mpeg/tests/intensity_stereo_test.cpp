// Intensity stereo in short blocks, on hand-built frames: the last short band
// carries no scale factor of its own and takes the position of the band below.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "test_support.h"

namespace {

// Writes bits most significant first.
class BitWriter {
public:
    void put(uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            if (used_ % 8 == 0) bytes_.push_back(0);
            if ((value >> i) & 1) bytes_.back() |= uint8_t(0x80 >> (used_ % 8));
            ++used_;
        }
    }
    int used() const { return used_; }
    std::vector<uint8_t>& bytes() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    int used_ = 0;
};

// Granule side information of a short-block (block type 2, not mixed) granule.
void shortGranule(BitWriter& w, int part23Length, int bigValues, int globalGain, int scalefacCompress, int table1) {
    w.put(uint32_t(part23Length), 12);
    w.put(uint32_t(bigValues), 9);
    w.put(uint32_t(globalGain), 8);
    w.put(uint32_t(scalefacCompress), 4);
    w.put(1, 1);  // window switching
    w.put(2, 2);  // block type: short
    w.put(0, 1);  // not mixed
    w.put(0, 5);  // table of region 0: all zero
    w.put(uint32_t(table1), 5);
    w.put(0, 9);  // subblock gains
    w.put(0, 3);  // preflag, scalefac_scale, count1 table
}

// One MPEG-1 44.1 kHz 128 kbit/s joint-stereo frame with intensity stereo on
// and mid/side off. Both granules alike: the left channel holds one quantised
// 1 at the first line of short band 12, window 0 (value 3 x 136 in the order
// the values arrive); the right channel holds no values, and its scale
// factors give every short band 0 to 10 the position 0 and band 11 the
// position `band11`.
std::vector<uint8_t> intensityFrame(int band11) {
    constexpr int frameBytes = 417;
    constexpr int line = 3 * 136;
    // Left: region 1 (lines 36 on) with table 1: (0,0) is "1", (1,0) is "01" and a sign bit.
    const int pairs = line / 2 + 1;
    const int leftBits = (pairs - 18 - 1) + 3;
    const int rightBits = 6 * 3 * 3;  // bands 6 to 11, three windows, 3 bits each
    BitWriter w;
    for (uint32_t b : {0xFFu, 0xFBu, 0x90u, 0x50u}) w.put(b, 8);  // mode 1, extension 1
    w.put(0, 9);                                                  // main data begins here
    w.put(0, 3);                                                  // private bits
    w.put(0, 8);                                                  // no scale factors shared
    for (int gr = 0; gr < 2; ++gr) {
        shortGranule(w, leftBits, pairs, 190, 0, 1);
        shortGranule(w, rightBits, 0, 190, 3, 0);  // slen1 0, slen2 3
    }
    for (int gr = 0; gr < 2; ++gr) {
        for (int pair = 18; pair < pairs - 1; ++pair) w.put(1, 1);
        w.put(1, 2);  // (1, 0)
        w.put(0, 1);  // positive
        for (int band = 6; band < 12; ++band)
            for (int window = 0; window < 3; ++window) w.put(band == 11 ? uint32_t(band11) : 0, 3);
    }
    while (w.used() < frameBytes * 8) w.put(0, 1);
    return w.bytes();
}

double rms(const std::vector<int16_t>& interleaved, int channel) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = size_t(channel); i < interleaved.size(); i += 2, ++n)
        sum += double(interleaved[i]) * interleaved[i];
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

TEST(MpegIntensityStereo, LastShortBandTakesThePositionOfTheBandBelow) {
    const double pi = 3.14159265358979323846;
    for (int position = 0; position <= 7; ++position) {
        SCOPED_TRACE("position " + std::to_string(position));
        std::vector<uint8_t> file = intensityFrame(position);
        kmpegtest::append(file, intensityFrame(position));
        const kmpegtest::Decoded d = kmpegtest::decodeMemory(file);
        ASSERT_TRUE(d.opened);
        ASSERT_EQ(d.channels, 2);
        ASSERT_EQ(d.samples.size(), 2u * 2 * 1152);
        const double left = rms(d.samples, 0), right = rms(d.samples, 1);
        if (position == 7) {
            // Not intensity-coded: the channels stay as they are.
            EXPECT_GT(left, 50.0);
            EXPECT_EQ(right, 0.0);
        } else if (position == 0) {
            EXPECT_EQ(left, 0.0);
            EXPECT_GT(right, 50.0);
        } else if (position == 6) {
            EXPECT_GT(left, 50.0);
            EXPECT_EQ(right, 0.0);
        } else {
            // Left and right share the value in the ratio tan(position x pi / 12).
            ASSERT_GT(right, 50.0);
            EXPECT_NEAR(left / right, std::tan(position * pi / 12.0), 0.02);
        }
    }
}

}  // namespace
