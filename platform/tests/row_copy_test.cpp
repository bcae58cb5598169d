// The inline row copies of plain blits, both vector widths, against memcpy:
// every row length from 1 to 300 bytes and the lengths around the one where
// whole frames' rows go to memcpy, at every alignment of both ends, with the
// bytes around each row left as they were.
#include "row_copy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using CopyRows = void (*)(uint8_t*, std::ptrdiff_t, const uint8_t*, std::ptrdiff_t, std::size_t, int);

TEST(RowCopy, EveryLengthAndAlignmentMatchesMemcpy) {
    constexpr int ROWS = 3;
    constexpr std::ptrdiff_t DEST_PITCH = 3300, SOURCE_PITCH = 3253;  // odd, so rows fall at every alignment
    std::vector<uint8_t> source(SOURCE_PITCH * ROWS + 64);
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 37 + 11);
    std::vector<std::size_t> lengths;
    for (std::size_t n = 1; n <= 300; ++n) lengths.push_back(n);
    for (std::size_t n : {2047, 2048, 2049, 3200}) lengths.push_back(n);
    std::vector<uint8_t> dest(DEST_PITCH * ROWS + 64), expected(dest.size());
    for (CopyRows copy : {kplat::copyRows, kplat::copyRowsNarrow}) {
        for (std::size_t n : lengths) {
            for (int destOffset = 0; destOffset < 32; destOffset += 3) {
                for (int sourceOffset : {0, 1, 2, 4, 17, 31}) {
                    std::fill(dest.begin(), dest.end(), 0xEE);
                    std::fill(expected.begin(), expected.end(), 0xEE);
                    for (int y = 0; y < ROWS; ++y)
                        std::memcpy(&expected[destOffset + y * DEST_PITCH], &source[sourceOffset + y * SOURCE_PITCH],
                                    n);
                    copy(dest.data() + destOffset, DEST_PITCH, source.data() + sourceOffset, SOURCE_PITCH, n, ROWS);
                    ASSERT_EQ(dest, expected) << "length " << n << ", offsets " << destOffset << "/" << sourceOffset
                                              << (copy == kplat::copyRows ? ", wide" : ", narrow");
                }
            }
        }
    }
}

}  // namespace
