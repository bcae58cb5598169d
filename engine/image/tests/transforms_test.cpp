// Transforms and drawing: sizes, pixel placement, clipping and the channel mask.
#include <gtest/gtest.h>

#include <cmath>

#include "image_api.h"

namespace {

class ImageTransforms : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(kb.load()); }
    void SetUp() override { guard = std::make_unique<ValueGuard>(kb); }
    void TearDown() override { guard.reset(); }

    // A w x h image whose stored pixel (x, row) is x + 16 * row.
    TPixelMap* numbered(int w, int h) {
        std::vector<uint32_t> px(size_t(w) * h);
        for (int i = 0; i < w * h; ++i) px[size_t(i)] = uint32_t(i % w + 16 * (i / w));
        return kb.kbSet(px.data(), w, h, KB_FORMAT_RGBA32);
    }
    static uint32_t at(const TPixelMap* image, int x, int row) {
        return reinterpret_cast<const uint32_t*>(image->pixels + size_t(row) * image->stride)[x];
    }
    static int count(const TPixelMap* image, uint32_t value) {
        int n = 0;
        for (int i = 0; i < image->width * image->height; ++i)
            n += reinterpret_cast<uint32_t*>(image->pixels)[i] == value;
        return n;
    }

    static ImageLibrary kb;
    std::unique_ptr<ValueGuard> guard;
};
ImageLibrary ImageTransforms::kb;

}  // namespace

TEST_F(ImageTransforms, FlipsAndQuarterTurns) {
    // Stored rows of a 3 x 2 image: row 0 (bottom) 0 1 2, row 1 (top) 16 17 18.
    struct Case {
        int mode, w, h;
        std::vector<uint32_t> rows;  // stored order, bottom row first
    } cases[] = {
        {0, 3, 2, {2, 1, 0, 18, 17, 16}}, {1, 3, 2, {16, 17, 18, 0, 1, 2}},
        {2, 2, 3, {16, 0, 17, 1, 18, 2}},  // counter-clockwise as seen: the left column becomes the bottom row
        {3, 2, 3, {2, 18, 1, 17, 0, 16}}, {4, 3, 2, {18, 17, 16, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        TPixelMap* image = numbered(3, 2);
        ASSERT_EQ(kb.kbFlip(image, c.mode), -1);
        ASSERT_EQ(image->width, c.w);
        ASSERT_EQ(image->height, c.h);
        std::vector<uint32_t> got(reinterpret_cast<uint32_t*>(image->pixels),
                                  reinterpret_cast<uint32_t*>(image->pixels) + c.w * c.h);
        EXPECT_EQ(got, c.rows) << "mode " << c.mode;
        kb.kbRelease(image);
    }
    TPixelMap* image = numbered(3, 2);
    EXPECT_EQ(kb.kbFlip(image, 5), 0);
    EXPECT_EQ(kb.kbFlip(nullptr, 0), 0);
    // Rotating a quarter turn in degrees matches the quarter-turn flips.
    kb.kbSetValue(21, 1);
    ASSERT_EQ(kb.kbRotate(image, 90.0f), -1);
    ASSERT_EQ(image->width, 2);
    EXPECT_EQ(at(image, 0, 0), 16u);
    EXPECT_EQ(at(image, 1, 2), 2u);
    kb.kbSetValue(22, 1);  // the other way
    ASSERT_EQ(kb.kbRotate(image, 90.0f), -1);
    ASSERT_EQ(image->width, 3);
    EXPECT_EQ(at(image, 0, 0), 0u);
    EXPECT_EQ(at(image, 2, 1), 18u);
    // 45 degrees grows the box to hold the corners.
    TPixelMap* square = numbered(10, 10);
    ASSERT_EQ(kb.kbRotate(square, 45.0f), -1);
    EXPECT_EQ(square->width, 15);
    EXPECT_EQ(square->height, 15);
    EXPECT_EQ(at(square, 0, 0), 0u);  // corners come from outside the picture
    kb.kbRelease(square);
    kb.kbRelease(image);
}

TEST_F(ImageTransforms, CropSortsAndClipsCorners) {
    TPixelMap* image = numbered(8, 8);
    ASSERT_EQ(kb.kbCrop(image, 5, 5, 2, 2), -1);
    EXPECT_EQ(image->width, 4);
    EXPECT_EQ(image->height, 4);
    EXPECT_EQ(at(image, 0, 0), 2u + 16 * 2);
    ASSERT_EQ(kb.kbCrop(image, -5, 1, 100, 100), -1);
    EXPECT_EQ(image->width, 4);
    EXPECT_EQ(image->height, 3);
    // With value 10 rows count from the top.
    kb.kbSetValue(10, 1);
    uint32_t buffer[2] = {};
    kb.kbSetValue(4, 1);
    ASSERT_EQ(kb.kbGetCrop(image, buffer, 0, 0, 1, 0, KB_FORMAT_RGBA32), -1);
    EXPECT_EQ(buffer[0], at(image, 0, image->height - 1));
    EXPECT_EQ(kb.kbGetPixel(image, 0, 0), at(image, 0, image->height - 1));
    kb.kbSetValue(10, 0);
    EXPECT_EQ(kb.kbGetPixel(image, 0, 0), at(image, 0, 0));
    EXPECT_EQ(kb.kbGetPixel(image, 4, 0), 0u);
    kb.kbRelease(image);
}

TEST_F(ImageTransforms, ResampleStretchAndThumbnails) {
    std::vector<uint32_t> grey(16, 0x80C8C8C8);
    TPixelMap* image = kb.kbSet(grey.data(), 4, 4, KB_FORMAT_RGBA32);
    EXPECT_EQ(kb.kbResample(image, 0, 5), 0);
    EXPECT_EQ(image->width, 4);  // kept
    ASSERT_EQ(kb.kbResample(image, 7, 5), -1);
    ASSERT_EQ(image->width, 7);
    ASSERT_EQ(image->height, 5);
    // The filter's weights sum to about 1: a flat picture stays flat.
    for (int i = 0; i < 35; ++i) {
        uint32_t p = reinterpret_cast<uint32_t*>(image->pixels)[i];
        EXPECT_NEAR(int(p & 0xFF), 200, 1);
        EXPECT_NEAR(int(p >> 24), 128, 1);
    }
    // The Mitchell weights by hand: 2 pixels (0, 255) to 3, scale 2, edges
    // mirrored, weights not normalised: 255 (f(1) + f(1)), 255 (f(0.5) +
    // 2 f(1.5)), 255 (f(0) + f(1)) = 240.8; the height pass (1 to 1, weights
    // f(0) + 2 f(1) summing to just under 1 in single precision) truncates
    // the last one again.
    std::vector<uint32_t> ramp = {0x00000000, 0x000000FF};
    TPixelMap* two = kb.kbSet(ramp.data(), 2, 1, KB_FORMAT_RGBA32);
    ASSERT_EQ(kb.kbResample(two, 3, 1), -1);
    EXPECT_EQ(at(two, 0, 0), 28u);
    EXPECT_EQ(at(two, 1, 0), 118u);
    EXPECT_EQ(at(two, 2, 0), 239u);
    kb.kbRelease(two);
    // 2 pixels (0, 200) to 1: scale 1/2, taps -3 to 3 with weights
    // f(j / 2) / 2; -1, -2 and -3 mirror to 1, 2 and 3, and the last two,
    // still outside, take pixel 1; 1 stays, 2 mirrors to 1, 3 to 0:
    // 200 (2 w(1) + 2 w(2) + w(3)) = 114.6 (a second mirror of -3 onto
    // pixel 0 would give 118).
    std::vector<uint32_t> pair = {0x00000000, 0x000000C8};
    TPixelMap* shrunk = kb.kbSet(pair.data(), 2, 1, KB_FORMAT_RGBA32);
    ASSERT_EQ(kb.kbResample(shrunk, 1, 1), -1);
    EXPECT_EQ(at(shrunk, 0, 0) & 0xFF, 114u);
    kb.kbRelease(shrunk);
    ASSERT_EQ(kb.kbResample(image, 1, 1), -1);  // to a single pixel
    ASSERT_EQ(kb.kbResample(image, 3, 1), -1);  // and from one
    kb.kbRelease(image);

    TPixelMap* line = numbered(3, 1);
    uint32_t stretched[5] = {};
    kb.kbSetValue(4, 1);
    ASSERT_EQ(kb.kbGetStretch(line, stretched, 5, 1, KB_FORMAT_RGBA32), -1);
    EXPECT_EQ(std::vector<uint32_t>(stretched, stretched + 5), (std::vector<uint32_t>{0, 1, 1, 2, 2}));
    kb.kbRelease(line);

    uint16_t w = 0, h = 0;
    TPixelMap* wide = kb.kbCreate(400, 100);
    ASSERT_EQ(kb.kbGetThumbnailSize(wide, &w, &h), -1);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 25);
    TPixelMap* small = kb.kbCreate(50, 80);
    kb.kbGetThumbnailSize(small, &w, &h);
    EXPECT_EQ(w, 50);
    EXPECT_EQ(h, 80);
    TPixelMap* tall = kb.kbCreate(100, 300);
    kb.kbGetThumbnailSize(tall, &w, &h);
    EXPECT_EQ(w, 33);
    EXPECT_EQ(h, 100);
    EXPECT_EQ(kb.kbGetSize(tall, &w, nullptr), tall);
    EXPECT_EQ(w, 100);
    kb.kbRelease(wide);
    kb.kbRelease(small);
    kb.kbRelease(tall);
}

TEST_F(ImageTransforms, LinesRectanglesAndEllipses) {
    TPixelMap* image = kb.kbCreate(5, 5);
    ASSERT_EQ(kb.kbDrawLine(image, -10, 0, 10, 0, 0x11), -1);
    for (int x = 0; x < 5; ++x) EXPECT_EQ(at(image, x, 0), 0x11u);
    EXPECT_EQ(count(image, 0x11), 5);
    ASSERT_EQ(kb.kbDrawLine(image, 0, 0, 4, 4, 0x22), -1);  // both ends included
    EXPECT_EQ(at(image, 0, 0), 0x22u);
    EXPECT_EQ(at(image, 4, 4), 0x22u);
    EXPECT_EQ(count(image, 0x22), 5);
    ASSERT_EQ(kb.kbDrawLine(image, -3, 10, 10, 20, 0x33), -1);  // wholly outside
    EXPECT_EQ(count(image, 0x33), 0);
    kb.kbSetValue(10, 1);  // rows from the top, as for points and rectangles
    ASSERT_EQ(kb.kbDrawLine(image, 0, 0, 1, 0, 0x44), -1);
    ASSERT_EQ(kb.kbSetPixel(image, 3, 0, 0x44), -1);
    EXPECT_EQ(at(image, 0, 4), 0x44u);
    EXPECT_EQ(at(image, 3, 4), 0x44u);
    kb.kbSetValue(10, 0);
    kb.kbRelease(image);

    struct Case {
        int mode;
        int outline, inside;  // pixels of the colour on the border and within
    } cases[] = {{0, 16, 0}, {1, 16, 9}, {2, 25, 0}};
    for (const Case& c : cases) {
        TPixelMap* r = kb.kbCreate(7, 7);
        kb.kbSetValue(25, c.mode);
        kb.kbSetValue(23, 0x99);
        ASSERT_EQ(kb.kbDrawRect(r, 5, 5, 1, 1, 0x44), -1);
        EXPECT_EQ(count(r, 0x44), c.outline) << "mode " << c.mode;
        EXPECT_EQ(count(r, 0x99), c.inside) << "mode " << c.mode;
        EXPECT_EQ(at(r, 0, 0), 0u);
        kb.kbRelease(r);
    }

    TPixelMap* e = kb.kbCreate(12, 12);
    ASSERT_EQ(kb.kbDrawEllipse(e, 1, 2, 9, 8, 0x55), -1);
    int inside = count(e, 0x55);
    EXPECT_GT(inside, 30);          // about pi * 4.5 * 3.5 = 49
    EXPECT_LT(inside, 63);          // less than the box
    EXPECT_EQ(at(e, 5, 5), 0x55u);  // the centre
    EXPECT_EQ(at(e, 1, 2), 0u);     // not the corners
    EXPECT_EQ(at(e, 9, 8), 0u);
    EXPECT_EQ(at(e, 1, 5), 0x55u);  // the ends of the axes
    EXPECT_EQ(at(e, 9, 5), 0x55u);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            if (x < 1 || x > 9 || y < 2 || y > 8) {
                ASSERT_EQ(at(e, x, y), 0u);
            }
    ASSERT_EQ(kb.kbDrawEllipse(e, -20, -20, 40, 40, 0x66), -1);  // clipped
    EXPECT_EQ(count(e, 0x66), 144);
    kb.kbRelease(e);
}

TEST_F(ImageTransforms, ChannelMaskEffectsAndMarks) {
    std::vector<uint32_t> px = {0x80402010, 0x00FFFFFF};
    TPixelMap* image = kb.kbSet(px.data(), 2, 1, KB_FORMAT_RGBA32);
    kb.kbSetValue(24, 1);
    ASSERT_EQ(kb.kbEffect(image, 1), -1);
    EXPECT_EQ(at(image, 0, 0), 0x804020EFu);
    EXPECT_EQ(kb.kbEffect(image, 2), 0);
    kb.kbSetValue(24, 15);
    kb.kbSetValue(23, 0x00ABCDEF);
    ASSERT_EQ(kb.kbEffect(image, 0), -1);
    EXPECT_EQ(at(image, 1, 0), 0x00ABCDEFu);
    kb.kbSetValue(24, 6);  // green and blue
    ASSERT_EQ(kb.kbSetPixel(image, 0, 0, 0x11223344), -1);
    EXPECT_EQ(at(image, 0, 0), 0x002233EFu);
    kb.kbSetValue(24, 0);  // no mask: the whole colour
    ASSERT_EQ(kb.kbSetPixel(image, 1, 0, 0x11223344), -1);
    EXPECT_EQ(at(image, 1, 0), 0x11223344u);
    EXPECT_EQ(kb.kbSetPixel(image, 2, 0, 1), 0);
    kb.kbSetValue(24, 15);

    ASSERT_EQ(kb.kbSetTransparentColor(image, 0x00223344), -1);
    EXPECT_EQ(at(image, 1, 0), 0xFF223344u);
    EXPECT_EQ(at(image, 0, 0) >> 24, 0u);
    kb.kbSetValue(27, 1);  // colours as 0x00RRGGBB
    ASSERT_EQ(kb.kbSetTransparentColor(image, 0x00443322), -1);
    EXPECT_EQ(at(image, 1, 0), 0xFF223344u);
    kb.kbSetValue(27, 0);

    std::vector<uint32_t> g = {0x7F326432};  // red 50, green 100, blue 50
    TPixelMap* grey = kb.kbSet(g.data(), 1, 1, KB_FORMAT_RGBA32);
    ASSERT_EQ(kb.kbGrayscale(grey), -1);
    uint32_t v = (77 * 50 + 150 * 100 + 29 * 50) >> 8;
    EXPECT_EQ(at(grey, 0, 0), 0x7F000000u | v | (v << 8) | (v << 16));
    kb.kbRelease(grey);
    kb.kbRelease(image);
}

TEST_F(ImageTransforms, DrawCopiesClippedUnderTheMask) {
    TPixelMap* destination = kb.kbCreate(4, 4);
    TPixelMap* source = numbered(3, 3);
    ASSERT_EQ(kb.kbDraw(destination, source, 2, -1), -1);
    EXPECT_EQ(at(destination, 2, 0), 16u);  // source row 1 lands on row 0
    EXPECT_EQ(at(destination, 3, 1), 33u);
    EXPECT_EQ(at(destination, 1, 0), 0u);
    EXPECT_EQ(count(destination, 0), 16 - 4);
    kb.kbSetValue(24, 2);
    ASSERT_EQ(kb.kbDraw(destination, source, 0, 0), -1);  // only green bytes: all 0 in the source
    EXPECT_EQ(count(destination, 0), 16 - 4);
    kb.kbRelease(source);
    kb.kbRelease(destination);
}

TEST_F(ImageTransforms, CreateDuplicateAndEmptyImages) {
    kb.kbSetValue(20, 2);
    TPixelMap* image = kb.kbCreate(3, 3);
    EXPECT_EQ(count(image, 0xFFFFFFFF), 9);
    EXPECT_EQ(kb.kbCreate(0, 10), nullptr);
    TPixelMap* copy = kb.kbDuplicate(image);
    ASSERT_NE(copy, nullptr);
    kb.kbSetPixel(image, 0, 0, 0);
    EXPECT_EQ(at(copy, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(kb.kbDuplicate(nullptr), nullptr);
    EXPECT_EQ(kb.kbGetMemory(nullptr), nullptr);
    EXPECT_EQ(kb.kbRelease(copy), copy);
    EXPECT_EQ(kb.kbGrayscale(nullptr), 0);
    EXPECT_EQ(kb.kbSetTransparentColor(nullptr, 0), 0);
    EXPECT_EQ(kb.kbDrawLine(nullptr, 0, 0, 1, 1, 0), 0);
    EXPECT_EQ(kb.kbResample(nullptr, 1, 1), 0);
    EXPECT_EQ(kb.kbGetPixel(nullptr, 0, 0), 0u);
    EXPECT_EQ(kb.kbSelectOptions(nullptr, 2, nullptr), 0);
    kb.kbRelease(image);
}
