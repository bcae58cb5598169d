// Texture sizes, scaling and coordinates of bitmaps, and the primitives'
// pixel rules, without a GL context.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "kplat/raster_rules.h"
#include "texture_layout.h"

namespace {

// The first three fields are the arguments of computeTextureLayout, the others the result expected
// from it.
struct LayoutCase {
    int width, height, maxSize;
    int texWidth, texHeight;
    bool scaledX, scaledY;
    int uploadWidth, uploadHeight;
    double invW, invH;
};

class TextureLayoutCases : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(TextureLayoutCases, PowerOfTwoSizesAndFactors) {
    const LayoutCase& c = GetParam();
    const TextureLayout t = computeTextureLayout(c.width, c.height, c.maxSize);
    EXPECT_EQ(t.texWidth, c.texWidth);
    EXPECT_EQ(t.texHeight, c.texHeight);
    EXPECT_EQ(t.scaledX, c.scaledX);
    EXPECT_EQ(t.scaledY, c.scaledY);
    EXPECT_EQ(t.uploadWidth, c.uploadWidth);
    EXPECT_EQ(t.uploadHeight, c.uploadHeight);
    EXPECT_DOUBLE_EQ(t.invW, c.invW);
    EXPECT_DOUBLE_EQ(t.invH, c.invH);
}

// The last case sets an exact power of two beside one just above it: 256 stays 256, while 257
// needs 512. Where nothing is scaled, the upload size equals the picture's and the factor divides
// by the texture side.
INSTANTIATE_TEST_SUITE_P(
    Sizes, TextureLayoutCases,
    ::testing::Values(LayoutCase{100, 60, 2048, 128, 64, false, false, 100, 60, 1.0 / 128, 1.0 / 64},
                      // Wider than the largest texture: scaled to 256 and the
                      // whole width of the picture spans the texture.
                      LayoutCase{300, 10, 256, 256, 16, true, false, 256, 10, 1.0 / 300, 1.0 / 16},
                      LayoutCase{10, 300, 256, 16, 256, false, true, 10, 256, 1.0 / 16, 1.0 / 300},
                      LayoutCase{1, 1, 2048, 1, 1, false, false, 1, 1, 1.0, 1.0},
                      LayoutCase{256, 257, 4096, 256, 512, false, false, 256, 257, 1.0 / 256, 1.0 / 512}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) {
        // GoogleTest accepts only letters, digits and underscores here and needs unique names; the
        // first case becomes 100x60_max2048.
        return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) + "_max" +
               std::to_string(info.param.maxSize);
    });

TEST(TextureRect, TopOfThePictureHasTheLargerT) {
    const TextureLayout t = computeTextureLayout(100, 60, 2048);
    const TexRect r = textureRect(t, 60, 10, 20, 30, 15);
    // The divisors are the texture's sides, 128 and 64, because the unscaled 100 x 60 picture
    // fills only a corner of it.
    EXPECT_DOUBLE_EQ(r.s0, 10.0 / 128);
    EXPECT_DOUBLE_EQ(r.s1, 40.0 / 128);
    EXPECT_DOUBLE_EQ(r.tTop, 40.0 / 64);     // 60 - 20
    EXPECT_DOUBLE_EQ(r.tBottom, 25.0 / 64);  // 60 - 20 - 15
}

TEST(RasterRules, LineExcludesItsEndPointAndStaysInside) {
    std::set<std::pair<int, int>> cells;
    // The slope is 3 / 6, so y is 1, 1.5, 2 and 2.5 at x 0 to 3; halves round up, giving 1, 2, 2
    // and 3.
    kplat::lineCells(-2, 0, 4, 3, 10, 10, [&](int x, int y) { cells.insert({x, y}); });
    // From x -2 to 3 (4 excluded), y rounded along; only x >= 0 are visited.
    EXPECT_EQ(cells, (std::set<std::pair<int, int>>{{0, 1}, {1, 2}, {2, 2}, {3, 3}}));
    cells.clear();
    // Start and end coincide, and since the end is excluded no cell remains.
    kplat::lineCells(5, 5, 5, 5, 10, 10, [&](int x, int y) { cells.insert({x, y}); });
    EXPECT_TRUE(cells.empty());
}

TEST(RasterRules, EllipseCoversPixelsWhoseCentresAreInside) {
    int rows = 0;
    int widest = 0;
    // Spans are half-open, x0 included and x1 not, so a full row of the 8-wide box is 0 to 8.
    // Their sum is twice the centre's x of 4.
    kplat::ellipseSpans(0, 0, 8, 4, 100, 100, [&](int y, int x0, int x1) {
        ++rows;
        EXPECT_GE(y, 0);
        EXPECT_LT(y, 4);
        EXPECT_EQ(x0 + x1, 8) << "symmetric about the centre";
        widest = std::max(widest, x1 - x0);
    });
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(widest, 8);
    rows = 0;
    // The box runs from x 3 to x 3, so its height of 6 doesn't matter.
    kplat::ellipseSpans(3, 3, 3, 9, 100, 100, [&](int, int, int) { ++rows; });
    EXPECT_EQ(rows, 0) << "an ellipse without width fills nothing";
}

}  // namespace
