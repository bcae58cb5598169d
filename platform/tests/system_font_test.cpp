// The system font: metrics, glyphs, and text that never lands outside its target.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kplat/system_font.h"

namespace {

using namespace kplat;

// Sizes are checked as ranges, so small differences between fonts pass. The ascent must be more
// than half the height yet below it, which leaves room for descenders.
TEST(SystemFont, FindsTheDesktopSansFontAtSystemFontSize) {
    ASSERT_TRUE(systemFontAvailable());
    EXPECT_NE(std::strlen(systemFontFile()), 0u);
    EXPECT_GE(systemFontHeight(), 14);
    EXPECT_LE(systemFontHeight(), 16);
    EXPECT_GT(systemFontAscent(), systemFontHeight() / 2);
    EXPECT_LT(systemFontAscent(), systemFontHeight());
    EXPECT_GE(systemFontAverageCharWidth(), 5);
    EXPECT_LE(systemFontAverageCharWidth(), 9);
}

TEST(SystemFont, GlyphsHaveBitmapsAndAdvances) {
    const GlyphBitmap* a = systemFontGlyph('A');
    ASSERT_NE(a->coverage, nullptr);
    EXPECT_GT(a->width, 0);
    EXPECT_GT(a->height, 0);
    EXPECT_GT(a->advance, 0);
    EXPECT_LE(a->top, systemFontAscent());
    const GlyphBitmap* space = systemFontGlyph(' ');
    EXPECT_GT(space->advance, 0);
    // A control character still yields a glyph record, but one with no bitmap and no advance, so
    // it takes up no room in a line.
    const GlyphBitmap* tab = systemFontGlyph('\t');
    EXPECT_EQ(tab->advance, 0);
    EXPECT_EQ(tab->coverage, nullptr);
    // Latin-1 letters are present, not replaced by nothing.
    EXPECT_NE(systemFontGlyph(0xE9)->coverage, nullptr);
}

// Text width is the plain sum of glyph advances, with no kerning between pairs. The cast to
// uint8_t matters where char is signed: a byte above 127 would otherwise become a negative
// character code.
TEST(SystemFont, ExtentIsTheSumOfAdvances) {
    const char* text = "Play & Exit";
    int sum = 0;
    for (const char* p = text; *p; ++p) sum += systemFontGlyph(static_cast<uint8_t>(*p))->advance;
    TextExtent e = systemFontTextExtent(text);
    EXPECT_EQ(e.width, sum);
    EXPECT_EQ(e.height, systemFontHeight());
    // The second argument limits how many characters are measured. Four of them cover "Play",
    // while 100 is more than the 11 present, so measuring stops at the terminator.
    EXPECT_EQ(systemFontTextExtent(text, 4).width, systemFontTextExtent("Play").width);
    EXPECT_EQ(systemFontTextExtent(text, 100).width, sum);
    EXPECT_EQ(systemFontTextExtent(nullptr).width, 0);
    EXPECT_EQ(systemFontTextExtent("").width, 0);
}

// A target of w x h inside a larger block whose border must stay untouched.
struct GuardedCoverage {
    // Width of the border on each side, in bytes and rows. Only stray writes that land within it
    // can be noticed.
    static constexpr int GUARD = 24;
    int w, h, pitch;
    std::vector<uint8_t> block;
    // Members are initialised in declaration order, so pitch is ready when block is sized. A 64 x
    // 32 target gets a pitch of 112 and 80 rows, 8960 bytes in all. Everything starts as 0xEE,
    // then only the target's own rows are cleared.
    GuardedCoverage(int width, int height)
        : w(width),
          h(height),
          pitch(width + 2 * GUARD),
          block(static_cast<size_t>(pitch) * (height + 2 * GUARD), 0xEE) {
        for (int y = 0; y < h; ++y) std::memset(target() + y * pitch, 0, w);
    }
    uint8_t* target() { return block.data() + GUARD * pitch + GUARD; }
    uint8_t at(int x, int y) { return target()[y * pitch + x]; }
    // Walks the whole block in target coordinates, so negative x and y reach the border before the
    // target. Cells inside the target are skipped, as they may hold anything.
    bool guardIntact() {
        for (int y = -GUARD; y < h + GUARD; ++y)
            for (int x = -GUARD; x < w + GUARD; ++x)
                if ((x < 0 || y < 0 || x >= w || y >= h) && target()[y * pitch + x] != 0xEE) return false;
        return true;
    }
};

TEST(SystemFont, CoverageStaysInsideTheLineBox) {
    const char* text = "Wgjy|Q";
    TextExtent e = systemFontTextExtent(text);
    // Ten extra pixels each way, with the text placed at (5, 5), leave a margin of five on every
    // side where misplaced ink would show.
    GuardedCoverage c(e.width + 10, e.height + 10);
    systemFontRenderCoverage(text, 5, 5, c.target(), c.w, c.h, c.pitch);
    int inked = 0;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            if (!c.at(x, y)) continue;
            ++inked;
            // One column of ink is tolerated on either side of the measured width, because a
            // glyph's edge may overhang its advance. No slack is given vertically.
            EXPECT_TRUE(x >= 4 && x < 5 + e.width + 1 && y >= 5 && y < 5 + e.height) << x << "," << y;
        }
    // Without this a renderer that drew nothing would pass.
    EXPECT_GT(inked, 20);
    EXPECT_TRUE(c.guardIntact());
}

TEST(SystemFont, ClippedCoverageIsTheVisiblePartOfTheWholeText) {
    const char* text = "Clipped text";
    TextExtent e = systemFontTextExtent(text);
    // The reference image. Starting the text at x 2 in a target four pixels wider keeps slight
    // overhang at both ends in the picture.
    GuardedCoverage whole(e.width + 4, e.height);
    systemFontRenderCoverage(text, 2, 0, whole.target(), whole.w, whole.h, whole.pitch);
    // The same text placed so that it sticks out on every side of a small target.
    struct Place {
        // x and y say where the reference image's top left corner falls in a small target of w by
        // h. The last two places put the text wholly outside, so everything there must stay zero.
        int x, y, w, h;
    } places[] = {
        {-7, -5, 20, 9}, {-3, 4, 15, 6}, {5, 2, e.width / 2, e.height}, {-40, -20, 10, 10}, {e.width + 100, 0, 10, 10}};
    for (const Place& p : places) {
        GuardedCoverage part(p.w, p.h);
        systemFontRenderCoverage(text, p.x + 2, p.y, part.target(), part.w, part.h, part.pitch);
        EXPECT_TRUE(part.guardIntact()) << p.x << "," << p.y;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) {
                // Maps a target pixel back into the reference image. With the place (-7, -5),
                // target pixel (0, 0) must equal reference pixel (7, 5).
                int wx = x - p.x, wy = y - p.y;
                uint8_t expected = (wx >= 0 && wy >= 0 && wx < whole.w && wy < whole.h) ? whole.at(wx, wy) : 0;
                ASSERT_EQ(part.at(x, y), expected) << x << "," << y;
            }
    }
}

TEST(SystemFont, BlendMixesTheColourByCoverageInsideTheClipOnly) {
    const char* text = "Blend";
    TextExtent e = systemFontTextExtent(text);
    const int w = e.width + 4, h = e.height;
    std::vector<uint8_t> cov(static_cast<size_t>(w) * h, 0);
    // Coverage is rendered separately at the same position as the blend below, so it supplies the
    // weight for each expected pixel.
    systemFontRenderCoverage(text, 2, 0, cov.data(), w, h, w);

    const uint32_t background = 0xAA102030u;
    std::vector<uint32_t> px(static_cast<size_t>(w) * h, background);
    ClipRect clip{3, 2, w - 5, h - 3};
    // This pitch is in bytes, four for each pixel, while the coverage pitch above is w because a
    // coverage cell is one byte.
    systemFontBlendText(text, 2, 0, 0x00F0E0D0u, px.data(), w, h, w * 4, &clip);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t a = cov[y * w + x];
            bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
            uint32_t expected = background;
            if (inside && a) {
                // Weighted mean of text and background, with 127 added so the division rounds to
                // nearest. For red at a = 128: 240 * 128 + 16 * 127 + 127 = 32879, and dividing by
                // 255 gives 128.
                auto mix = [a](uint32_t c, uint32_t b) { return (c * a + b * (255 - a) + 127) / 255; };
                // The top byte keeps the background's 0xAA; only the three colour channels are
                // mixed.
                expected = 0xAA000000u | (mix(0xF0, 0x10) << 16) | (mix(0xE0, 0x20) << 8) | mix(0xD0, 0x30);
            }
            ASSERT_EQ(px[y * w + x], expected) << x << "," << y;
        }
}

TEST(SystemFont, BlendRejectsBadBuffersAndEmptyClips) {
    // Two rows of two pixels need a pitch of at least 8 bytes. The four calls share this buffer,
    // so a write to the first or last pixel by any of them shows up at the end.
    uint32_t px[4] = {1, 2, 3, 4};
    systemFontBlendText("Hi", 0, 0, 0xFFFFFF, px, 2, 2, 4, nullptr);  // pitch too small
    // Left equals right, so the clip holds no pixels even though its height is positive.
    ClipRect empty{1, 1, 1, 5};
    systemFontBlendText("Hi", 0, 0, 0xFFFFFF, px, 2, 2, 8, &empty);
    systemFontBlendText(nullptr, 0, 0, 0xFFFFFF, px, 2, 2, 8, nullptr);
    systemFontBlendText("Hi", 0, 0, 0xFFFFFF, px, 2, 2, 9, nullptr);  // pitch not whole pixels
    EXPECT_EQ(px[0], 1u);
    EXPECT_EQ(px[3], 4u);
}

TEST(SystemFont, TextAtTheEndsOfTheCoordinateRangeDoesNotWrapIntoTheTarget) {
    GuardedCoverage c(64, 32);
    const char* longText = "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW";
    // The pen passes INT32_MAX well before the string ends, so a 32-bit sum of advances would
    // overflow.
    systemFontRenderCoverage(longText, INT32_MAX - 10, 0, c.target(), c.w, c.h, c.pitch);
    // Only two rows remain below the largest value, less than the height of a line, so the text's
    // bottom edge lies beyond the range.
    systemFontRenderCoverage(longText, 0, INT32_MAX - 2, c.target(), c.w, c.h, c.pitch);
    // At the lowest value, any offset to the left or upwards would leave the range.
    systemFontRenderCoverage(longText, INT32_MIN, INT32_MIN, c.target(), c.w, c.h, c.pitch);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) ASSERT_EQ(c.at(x, y), 0) << x << "," << y;
    // The zero check covers the target itself; this one covers writes that land just beside it.
    EXPECT_TRUE(c.guardIntact());
}

}  // namespace
