/*
 * Checks how channel masks turn into shifts and bit counts, and how those drive colour conversion.
 * analysePixelFormat builds a format from masks; colorToPixel then converts one colour, while
 * buildChannelTables prepares lookups that widen 16-bit pixels and narrow them again. The two
 * constant formats are shared and not changed: a test that needs a variant copies one or builds
 * its own.
 */
#include "pixel_format.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const DisplayPixelFormat F565 = analysePixelFormat(16, 0xF800, 0x07E0, 0x001F, 0, false);
const DisplayPixelFormat F8888 = analysePixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, false);

TEST(DisplayPixelFormat, ShiftsAndBitsFromMasks) {
    // The red mask 0xF800 has its lowest set bit at position 11 and five bits set.
    EXPECT_EQ(F565.redShift, 11);
    EXPECT_EQ(F565.redBits, 5);
    EXPECT_EQ(F565.greenShift, 5);
    EXPECT_EQ(F565.greenBits, 6);
    EXPECT_EQ(F565.blueBits, 5);
    EXPECT_EQ(F8888.redShift, 16);
    EXPECT_EQ(F8888.alphaBits, 0);  // no alpha-pixels flag: alpha ignored
    EXPECT_EQ(F8888.alphaMask, 0u);
    // The masks are those of F8888; only the last argument differs, and it alone brings alpha into
    // use.
    const DisplayPixelFormat argb = analysePixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, true);
    EXPECT_EQ(argb.alphaShift, 24);
    EXPECT_EQ(argb.alphaBits, 8);
    // An empty mask has no lowest set bit, so shift and count must both come out as 0.
    const DisplayPixelFormat none = analysePixelFormat(16, 0, 0, 0, 0, false);
    EXPECT_EQ(none.redBits, 0);
    EXPECT_EQ(none.redShift, 0);
}

// Channels keep their top bits: 0x808080 in 565 gives 16, 32 and 16, and 16 << 11 | 32 << 5 | 16
// is 0x8410.
TEST(DisplayPixelFormat, ColourConversion) {
    const DisplayPixelFormat argb1555 = analysePixelFormat(16, 0x7C00, 0x03E0, 0x001F, 0x8000, true);
    const DisplayPixelFormat argb = analysePixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, true);
    struct {
        const DisplayPixelFormat* format;
        uint32_t color, pixel;
    } cases[] = {
        {&F565, 0x00FFFFFF, 0xFFFF},     {&F565, 0x00808080, 0x8410},     {&F565, 0x00FF0000, 0xF800},
        {&F565, 0x00000000, 0x0000},     {&F565, 0x80070307, 0x0000},  // alpha ignored without alpha bits
        {&F8888, 0x00123456, 0x123456},  {&F8888, 0xFF123456, 0x123456},  {&argb, 0x80123456, 0x80123456},
        {&argb1555, 0x80FFFFFF, 0xFFFF}, {&argb1555, 0x00FFFFFF, 0x7FFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.color);
        EXPECT_EQ(colorToPixel(*c.format, c.color), c.pixel);
    }
    // The masks stay valid and only the depth changes, which shows that a depth of 24 gives 0.
    DisplayPixelFormat other = F565;
    other.depth = 24;
    EXPECT_EQ(colorToPixel(other, 0xFFFFFF), 0u);
}

TEST(ChannelTables, WidenAndNarrow565) {
    auto t = std::make_unique<ChannelTables>();
    buildChannelTables(F565, t.get());
    // Widening shifts left and leaves the low bits zero, so full red is 31 * 8 = 248, not 255.
    EXPECT_EQ(t->widenRed[31], 248);
    EXPECT_EQ(t->widenGreen[63], 252);
    EXPECT_EQ(t->widenBlue[1], 8);
    EXPECT_EQ(narrowPixel(*t, 248, 252, 248), 0xFFFF);
    EXPECT_EQ(narrowPixel(*t, 255, 0, 0), 0xF800);
    EXPECT_EQ(t->expand[0xFFFF], 0xF8FCF8u);
    EXPECT_EQ(t->expand[0x8410], 0x808080u);
    // Every 16-bit pixel survives widening and narrowing.
    for (uint32_t p = 0; p < 65536; p += 7) {
        // The step of 7 samples 9,363 of the values, from 0 to 65534; each is unpacked from
        // 0x00RRGGBB for narrowPixel.
        const uint32_t e = t->expand[p];
        ASSERT_EQ(narrowPixel(*t, e >> 16, (e >> 8) & 0xFF, e & 0xFF), p);
    }
}

}  // namespace
