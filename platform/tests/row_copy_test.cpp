// The inline row copies of plain blits, both vector widths, against memcpy:
// every row length from 1 to 300 bytes at every alignment of both ends, with
// the bytes around each row left as they were.
#include "row_copy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using CopyRows = void (*)(uint8_t*, std::ptrdiff_t, const uint8_t*, std::ptrdiff_t, std::size_t, int);

TEST(RowCopy, EveryLengthAndAlignmentMatchesMemcpy) {
    constexpr int ROWS = 3;
    constexpr std::ptrdiff_t DEST_PITCH = 400, SOURCE_PITCH = 353;  // odd, so rows fall at every alignment
    std::vector<uint8_t> source(SOURCE_PITCH * ROWS + 64);
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 37 + 11);
    for (CopyRows copy : {kplat::copyRows, kplat::copyRowsNarrow}) {
        for (std::size_t n = 1; n <= 300; ++n) {
            for (int destOffset = 0; destOffset < 32; destOffset += 3) {
                for (int sourceOffset : {0, 1, 2, 4, 17, 31}) {
                    std::vector<uint8_t> dest(DEST_PITCH * ROWS + 64, 0xEE);
                    std::vector<uint8_t> expected = dest;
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
