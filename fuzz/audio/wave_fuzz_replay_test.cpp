// The WAVE fuzz entry on hostile inputs and on deterministic mutations of a
// valid file; under AddressSanitizer any read past the bytes fails the test.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "wave_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<uint8_t> validFile() {
    std::vector<uint8_t> f;
    // Byte by byte: a range insert into the empty vector draws a false
    // -Wstringop-overflow from GCC 12 at -O3.
    auto put = [&](const void* p, size_t n) {
        for (size_t i = 0; i < n; ++i) f.push_back(static_cast<const uint8_t*>(p)[i]);
    };
    auto le32 = [&](uint32_t v) { put(&v, 4); };
    auto le16 = [&](uint16_t v) { put(&v, 2); };
    put("RIFF", 4);
    le32(36 + 64);
    put("WAVEfmt ", 8);
    le32(16);
    le16(1);
    le16(2);
    le32(22050);
    le32(22050 * 4);
    le16(4);
    le16(16);
    put("data", 4);
    le32(64);
    for (int i = 0; i < 32; ++i) le16(static_cast<uint16_t>(i * 1000));
    return f;
}

TEST(WaveFuzzReplay, HostileHeadersAreRefusedOrReadWithinBounds) {
    std::vector<uint8_t> valid = validFile();
    WaveData wave;
    ASSERT_TRUE(readWave(valid.data(), valid.size(), wave));
    EXPECT_EQ(wave.samples.size(), 32u);

    // Every truncation of the valid file.
    for (size_t n = 0; n <= valid.size(); ++n) {
        std::vector<uint8_t> cut(valid.begin(), valid.begin() + n);  // its own allocation: ASan sees the end
        LLVMFuzzerTestOneInput(cut.data(), cut.size());
    }
    // Chunk sizes at their extremes.
    for (uint32_t size : {0u, 1u, 15u, 17u, 0x7FFFFFFFu, 0xFFFFFFF0u, 0xFFFFFFFFu}) {
        for (size_t offset : {4u, 16u, 40u}) {
            std::vector<uint8_t> f = valid;
            std::memcpy(f.data() + offset, &size, 4);
            LLVMFuzzerTestOneInput(f.data(), f.size());
        }
    }
}

TEST(WaveFuzzReplay, MutationsOfAValidFile) {
    std::vector<uint8_t> valid = validFile();
    std::mt19937 random(12345);
    for (int round = 0; round < 5000; ++round) {
        std::vector<uint8_t> f = valid;
        int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) f[random() % f.size()] = static_cast<uint8_t>(random());
        f.resize(random() % (f.size() + 1));
        LLVMFuzzerTestOneInput(f.data(), f.size());
    }
}

}  // namespace
