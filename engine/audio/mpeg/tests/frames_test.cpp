// The frame reader: search, header values, sizes, estimates, seeking, rewinding.
#include <gtest/gtest.h>

#include <kmpeg/kbitstream.h>
#include <kmpeg/kmpegheader.h>

#include "test_support.h"

using namespace kmpegtest;

namespace {

// Reads every frame and returns the markers of the frames found.
std::vector<int> markers(const std::vector<uint8_t>& file) {
    KBitstream s;
    KMpegHeader h;
    std::vector<int> found;
    if (!s.openMemory(file.data(), file.size())) return found;
    while (h.read(s)) found.push_back(s.frameByte(s.frameBytes() - 1));
    return found;
}

std::vector<uint8_t> frames(int count, FrameSpec shape) {
    std::vector<uint8_t> file;
    for (int i = 0; i < count; ++i) {
        shape.marker = uint8_t(i);
        append(file, makeFrame(shape));
    }
    return file;
}

}  // namespace

TEST(MpegFrames, HeaderValuesAndSizes) {
    struct Case {
        FrameSpec shape;
        int hz, bitRate, frameSize, slots, samples;
    };
    FrameSpec mono48;
    mono48.frequencyIndex = 1;
    mono48.mode = 3;
    mono48.bitRateIndex = 5;  // 64 kbit/s
    FrameSpec crc = FrameSpec();
    crc.crc = true;
    FrameSpec lsf;
    lsf.version = 0;
    lsf.bitRateIndex = 8;  // 64 kbit/s
    FrameSpec padded;
    padded.padding = 1;
    const Case cases[] = {
        {FrameSpec(), 44100, 128000, 413, 381, 1152}, {padded, 44100, 128000, 414, 382, 1152},
        {crc, 44100, 128000, 413, 379, 1152},         {mono48, 48000, 64000, 188, 171, 1152},
        {lsf, 22050, 64000, 204, 187, 576},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file = makeFrame(c.shape);
        KBitstream s;
        KMpegHeader h;
        ASSERT_TRUE(s.openMemory(file.data(), file.size()));
        ASSERT_TRUE(h.read(s));
        EXPECT_EQ(h.frequency(), c.hz);
        EXPECT_EQ(h.bitRate(), c.bitRate);
        EXPECT_EQ(h.frameSize(), c.frameSize);
        EXPECT_EQ(h.mainDataSlots(), c.slots);
        EXPECT_EQ(h.samplesPerFrame(), c.samples);
        EXPECT_EQ(h.protection(), c.shape.crc);
        EXPECT_EQ(s.frameBytes(), c.frameSize);
        // The bit reader stands after the CRC, at the side information.
        EXPECT_EQ(s.bitPosition(), c.shape.crc ? 16 : 0);
    }
}

TEST(MpegFrames, SearchSkipsJunkAndFalseSyncs) {
    std::vector<uint8_t> file(1000, 0);
    append(file, frames(3, FrameSpec()));
    EXPECT_EQ(markers(file), (std::vector<int>{0, 1, 2}));

    // FF FF FB...: byte 0 starts no frame; the frame at offset 1 is found.
    std::vector<uint8_t> ff = {0xFF};
    append(ff, frames(2, FrameSpec()));
    EXPECT_EQ(markers(ff), (std::vector<int>{0, 1}));

    // An ID3v2 tag whose UTF-16 text starts FF FE (a Layer I header) is skipped.
    std::vector<uint8_t> tagged = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 12};
    append(tagged, {'T', 'I', 'T', '2', 0, 0, 0, 2, 0, 0, 0xFF, 0xFE});
    append(tagged, frames(2, FrameSpec()));
    EXPECT_EQ(markers(tagged), (std::vector<int>{0, 1}));
}

TEST(MpegFrames, LaterFramesMustMatchTheFirst) {
    // 44.1 kHz frames, then 48 kHz frames, then 44.1 kHz again.
    FrameSpec other;
    other.frequencyIndex = 1;
    std::vector<uint8_t> file = frames(2, FrameSpec());
    for (int i = 0; i < 2; ++i) {
        other.marker = uint8_t(10 + i);
        append(file, makeFrame(other));
    }
    FrameSpec back;
    back.marker = 20;
    append(file, makeFrame(back));
    EXPECT_EQ(markers(file), (std::vector<int>{0, 1, 20}));

    // A single-channel file with one two-channel frame inside.
    FrameSpec mono;
    mono.mode = 3;
    std::vector<uint8_t> m = frames(2, mono);
    FrameSpec stereo;
    stereo.marker = 30;
    append(m, makeFrame(stereo));
    mono.marker = 40;
    append(m, makeFrame(mono));
    EXPECT_EQ(markers(m), (std::vector<int>{0, 1, 40}));
}

TEST(MpegFrames, LaterHeadersThatAreNotLayerThreeFramesAreSearchedPast) {
    // Frame data can hold a sync that matches the first frame but is no Layer
    // III header: the search goes on to the next real frame.
    auto header = [](int layerBits, int rateIndex) {
        std::vector<uint8_t> h = makeFrame(FrameSpec());
        h[1] = uint8_t((h[1] & ~0x06) | (layerBits << 1));
        h[2] = uint8_t((h[2] & 0x0F) | (rateIndex << 4));
        h.back() = 99;  // the marker such a "frame" would show
        return h;
    };
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"reserved layer", header(0, 9)}, {"Layer II", header(2, 9)},    {"Layer I", header(3, 9)},
        {"bit rate 15", header(1, 15)},   {"free format", header(1, 0)},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> file = frames(2, FrameSpec());
        append(file, c.bytes);
        FrameSpec last;
        last.marker = 20;
        append(file, makeFrame(last));
        EXPECT_EQ(markers(file), (std::vector<int>{0, 1, 20})) << c.what;
    }
}

TEST(MpegFrames, RefusesWhatCannotBeDecoded) {
    FrameSpec layer2;
    layer2.layer = 2;
    FrameSpec layer1;
    layer1.layer = 1;
    std::vector<uint8_t> freeFormat = makeFrame(FrameSpec());
    freeFormat[2] &= 0x0F;  // bit-rate index 0
    std::vector<uint8_t> badRate = makeFrame(FrameSpec());
    badRate[2] |= 0xF0;
    std::vector<uint8_t> badFrequency = makeFrame(FrameSpec());
    badFrequency[2] |= 0x0C;
    const std::vector<uint8_t> cases[] = {makeFrame(layer2), makeFrame(layer1), freeFormat, badRate, badFrequency, {},
                                          {0xFF, 0xFB, 0x90}};
    for (const auto& file : cases) {
        KBitstream s;
        KMpegHeader h;
        ASSERT_TRUE(s.openMemory(file.data(), file.size()));
        EXPECT_FALSE(h.read(s));
    }
    EXPECT_FALSE(decodeFile(testdata("iso11172-4/he_free.bit")).opened);
    KBitstream missing;
    EXPECT_FALSE(missing.open("/nonexistent/file.km"));

    // A truncated last frame fails its read and marks the reader failed.
    std::vector<uint8_t> cut = frames(2, FrameSpec());
    cut.resize(cut.size() - 10);
    KBitstream s;
    KMpegHeader h;
    ASSERT_TRUE(s.openMemory(cut.data(), cut.size()));
    EXPECT_TRUE(h.read(s));
    EXPECT_FALSE(h.read(s));
    EXPECT_TRUE(s.failed());
}

TEST(MpegFrames, EstimatesAndCounters) {
    std::vector<uint8_t> file = frames(50, FrameSpec());
    KBitstream s;
    KMpegHeader h;
    ASSERT_TRUE(s.openMemory(file.data(), file.size()));
    EXPECT_EQ(s.currentFrame(), -1);
    ASSERT_TRUE(h.read(s));
    EXPECT_EQ(s.currentFrame(), 0);
    EXPECT_EQ(s.highestFrame(), 0);
    EXPECT_EQ(h.frameCountEstimate(s), 50);
    EXPECT_FLOAT_EQ(h.lengthEstimate(s), 50 * 26.12245f);
    EXPECT_EQ(h.pcmBytesPerFrame(2), 4608);
    while (h.read(s)) {}
    EXPECT_EQ(s.highestFrame(), 49);
    ASSERT_TRUE(s.rewind());
    EXPECT_EQ(s.currentFrame(), -1);
    EXPECT_EQ(s.highestFrame(), -1);
    ASSERT_TRUE(h.read(s));
    EXPECT_EQ(s.frameByte(s.frameBytes() - 1), 0);
}

TEST(MpegFrames, SeekEqualFramesJumps) {
    FrameSpec shape;
    shape.frequencyIndex = 1;  // 48 kHz: every frame has the same length
    std::vector<uint8_t> file = frames(40, shape);
    KBitstream s;
    KMpegHeader h;
    ASSERT_TRUE(s.openMemory(file.data(), file.size()));
    ASSERT_TRUE(h.read(s));
    for (int k : {25, 3, 0, 39}) {
        ASSERT_TRUE(h.seek(s, k));
        EXPECT_EQ(s.currentFrame(), k - 1);
        ASSERT_TRUE(h.read(s));  // the next read loads frame k
        EXPECT_EQ(s.frameByte(s.frameBytes() - 1), k);
    }
    EXPECT_FALSE(h.seek(s, 1000));
}

TEST(MpegFrames, SeekPaddedFramesReadsForwardThenJumps) {
    // 44.1 kHz with an irregular padding pattern.
    std::vector<uint8_t> file;
    for (int i = 0; i < 60; ++i) {
        FrameSpec shape;
        shape.padding = (i % 3 == 1 || i % 7 == 0) ? 1 : 0;
        shape.marker = uint8_t(i);
        append(file, makeFrame(shape));
    }
    KBitstream s;
    KMpegHeader h;
    ASSERT_TRUE(s.openMemory(file.data(), file.size()));
    ASSERT_TRUE(h.read(s));
    ASSERT_TRUE(h.read(s));  // read to frame 1
    // Forward beyond what was read: reads on until frame 40 is loaded.
    ASSERT_TRUE(h.seek(s, 40));
    EXPECT_EQ(s.currentFrame(), 40);
    EXPECT_EQ(s.highestFrame(), 40);
    EXPECT_EQ(s.frameByte(s.frameBytes() - 1), 40);
    // Back inside what was read: jumps with the padding table.
    for (int k : {17, 0, 1, 33, 40}) {
        ASSERT_TRUE(h.seek(s, k));
        EXPECT_EQ(s.currentFrame(), k);
        EXPECT_EQ(s.frameByte(s.frameBytes() - 1), k);
    }
    // And forward again from the highest frame found.
    ASSERT_TRUE(h.seek(s, 55));
    EXPECT_EQ(s.frameByte(s.frameBytes() - 1), 55);
}

TEST(MpegFrames, BitReaderMasksAndStopsAtTheEnd) {
    std::vector<uint8_t> file = makeFrame(FrameSpec());
    file[4] = 0xA5;
    file[5] = 0x0F;
    file[6] = 0xF0;
    KBitstream s;
    KMpegHeader h;
    ASSERT_TRUE(s.openMemory(file.data(), file.size()));
    ASSERT_TRUE(h.read(s));
    EXPECT_EQ(s.readBits(3), 0x5u);   // 101
    EXPECT_EQ(s.readBits(9), 0x50u);  // 0 0101 0000
    EXPECT_EQ(s.readBits(8), 0xFFu);
    EXPECT_EQ(s.readBits(0), 0u);
    for (int i = 0; i < 200; ++i) s.readBits(32);  // far past the frame
    EXPECT_EQ(s.readBits(32), 0u);
}
