/*
 * Checks the clipping of a blit against its source and its destination. A table of named cases
 * runs through clipBlit with fixed bitmap sizes, and limitToSource, which takes no destination, is
 * tried on its own. Cases one pixel to either side of an edge pin down where cutting begins.
 */
#include "blit_clip.h"

#include <gtest/gtest.h>

#include "k2dlib.h"

namespace {

// One call of clipBlit and its answer. For "negative x drops left columns", x -5 with width 20
// must give destX 0, srcLeft 5 and width 15.
struct ClipCase {
    const char* name;
    int x, y, srcX, srcY, width, height;
    bool drawn;
    // Compared just when drawn is true, so refused cases leave it empty.
    ClippedBlit expected;
};

// Destination 100 x 80, source 64 x 20 unless a case says otherwise.
const ClipCase CASES[] = {
    {"inside", 10, 5, 0, 0, 64, 20, true, {10, 5, 0, 0, 64, 20}},
    {"negative x drops left columns", -5, 0, 0, 0, 20, 20, true, {0, 0, 5, 0, 15, 20}},
    {"negative y drops top rows", 0, -7, 0, 0, 64, 20, true, {0, 0, 0, 7, 64, 13}},
    {"full width from srcX 10", 0, 0, 10, 0, KL_SIZE_FULL, KL_SIZE_FULL, true, {0, 0, 10, 0, 54, 20}},
    {"wider than the source", 0, 0, 0, 0, 500, 500, true, {0, 0, 0, 0, 64, 20}},
    {"cut at the right edge", 90, 0, 0, 0, 64, 20, true, {90, 0, 0, 0, 10, 20}},
    {"cut at the bottom edge", 0, 70, 0, 0, 64, 20, true, {0, 70, 0, 0, 64, 10}},
    {"ends exactly at the right edge", 36, 0, 0, 0, 64, 20, true, {36, 0, 0, 0, 64, 20}},
    {"one column past the right edge", 37, 0, 0, 0, 64, 20, true, {37, 0, 0, 0, 63, 20}},
    {"ends exactly at the bottom edge", 0, 60, 0, 0, 64, 20, true, {0, 60, 0, 0, 64, 20}},
    {"one row past the bottom edge", 0, 61, 0, 0, 64, 20, true, {0, 61, 0, 0, 64, 19}},
    {"one past both edges", 37, 61, 0, 0, 64, 20, true, {37, 61, 0, 0, 63, 19}},
    {"zero width", 0, 0, 0, 0, 0, 20, false, {}},
    {"zero height", 0, 0, 0, 0, 20, 0, false, {}},
    {"right of the destination", 100, 0, 0, 0, 64, 20, false, {}},
    {"below the destination", 0, 80, 0, 0, 64, 20, false, {}},
    {"left of the destination", -64, 0, 0, 0, 64, 20, false, {}},
    {"source start past its width", 0, 0, 64, 0, 10, 10, false, {}},
    {"negative width", 0, 0, 10, 0, -5, 10, false, {}},
    {"negative srcX moves the destination", 0, 0, -3, 0, 10, 20, true, {3, 0, 0, 0, 7, 20}},
    {"negative srcY moves the destination", 0, 0, 0, -4, 10, 10, true, {0, 4, 0, 0, 10, 6}},
    {"extreme values don't overflow", INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, false, {}},
    {"extreme negatives", INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, 10, 10, false, {}},
};

TEST(BlitClip, CasesFromTheTable) {
    for (const ClipCase& c : CASES) {
        SCOPED_TRACE(c.name);
        // Starts at -1, which no drawn case expects, so a field clipBlit forgets to write fails
        // the comparison.
        ClippedBlit out{-1, -1, -1, -1, -1, -1};
        const bool drawn = clipBlit(100, 80, 64, 20, c.x, c.y, c.srcX, c.srcY, c.width, c.height, &out);
        // A wrong answer here ends the whole test, since out means nothing then; the checks below
        // report and go on.
        ASSERT_EQ(drawn, c.drawn);
        if (!drawn) continue;
        EXPECT_EQ(out.destX, c.expected.destX);
        EXPECT_EQ(out.destY, c.expected.destY);
        EXPECT_EQ(out.srcLeft, c.expected.srcLeft);
        EXPECT_EQ(out.srcTop, c.expected.srcTop);
        EXPECT_EQ(out.width, c.expected.width);
        EXPECT_EQ(out.height, c.expected.height);
        // Whatever is drawn lies inside both bitmaps.
        EXPECT_GE(out.srcLeft, 0);
        EXPECT_LE(out.srcLeft + out.width, 64);
        EXPECT_LE(out.srcTop + out.height, 20);
        EXPECT_LE(out.destX + out.width, 100);
        EXPECT_LE(out.destY + out.height, 80);
    }
}

TEST(BlitClip, LimitToSourceOnlyCutsAtTheSourceEdges) {
    int w = 0, h = 0;
    // From column 10 of 64 the full width leaves 54; from row 5 of 20 a height of 100 is cut to
    // 15.
    ASSERT_TRUE(limitToSource(64, 20, 10, 5, KL_SIZE_FULL, 100, &w, &h));
    EXPECT_EQ(w, 54);
    EXPECT_EQ(h, 15);
    EXPECT_FALSE(limitToSource(64, 20, 0, 0, 0, 10, &w, &h));
    // Column 64 is the first one outside a source 64 wide, so nothing is left to draw.
    EXPECT_FALSE(limitToSource(64, 20, 64, 0, 10, 10, &w, &h));
}

}  // namespace
