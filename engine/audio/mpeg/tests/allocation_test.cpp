// Decoding allocates nothing per frame: a stream's thread must not touch the
// heap while it plays.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include <kmpeg/kmpegdecoder.h>

#include "test_support.h"

namespace {
std::atomic<long> g_allocations{0};
}

// The replacements pair malloc with free on purpose; GCC cannot see that the
// two belong together and warns in optimised sanitizer builds.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

TEST(MpegAllocation, NoAllocationWhileDecoding) {
    const std::vector<uint8_t> bytes = kmpegtest::readBytes(kmpegtest::testdata("iso11172-4/he_mode.bit"));
    for (int selection = 0; selection < 4; ++selection) {
        KMpegDecoder d;
        ASSERT_TRUE(d.openMemory(bytes.data(), bytes.size(), selection));
        const long before = g_allocations.load();
        int blocks = 0;
        while (d.decodeBlock() > 0) ++blocks;
        d.seek(40);
        d.decodeBlock();
        d.rewind();
        d.decodeBlock();
        EXPECT_GT(blocks, 0);
        EXPECT_EQ(g_allocations.load(), before) << selection;
    }
}
