// Drawing through the exported interface: clipping, copies, blends, alpha
// maps, primitives and text.
#include <cstring>

#include "k2dlib_fixture.h"
#include "kplat/system_font.h"

namespace {

// Opens a 100 x 40 window cleared to black for each test, builds source bitmaps by writing their
// lock copies, draws them through the exported calls and reads single pixels back from the back
// buffer. A probe that still shows the clear colour proves that nothing was drawn there, so tests
// clear the buffer again between cases. K2DFont builds on the same fixture and adds a font sheet
// whose cell colours tell which character was drawn.
class K2DDraw : public K2DTest {
protected:
    void SetUp() override {
        K2DTest::SetUp();
        // This has to come before any bitmap is made, because klCreateBitmap returns null while no
        // display is open.
        ASSERT_EQ(k.klInitWindowMode(0, 0, 100, 40, 0, nullptr), 1);
        k.klPrepareBuffer(1, 0x000000);
    }

    // A bitmap whose pixels come from a function of (x, y), through a lock copy.
    template <typename F>
    KlBitmap* bitmap(int w, int h, F colour) {
        KlBitmap* b = k.klCreateBitmap(static_cast<uint16_t>(w), static_cast<uint16_t>(h), 0);
        uint8_t* copy = k.klLockBitmap(b);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t c = colour(x, y);
                // Rows follow each other without padding. In a bitmap 4 wide, pixel (1, 2) starts
                // at byte (2 * 4 + 1) * 4 = 36.
                uint8_t* p = copy + (y * w + x) * 4;
                // The copy holds red, green, blue in that order, so 0xFF0080 is stored as FF 00
                // 80. Byte 3 is left alone, since it carries the alpha level in bitmaps that have
                // a map.
                p[0] = static_cast<uint8_t>(c >> 16);
                p[1] = static_cast<uint8_t>(c >> 8);
                p[2] = static_cast<uint8_t>(c);
            }
        k.klUnlockBitmap(b, 1);
        return b;
    }
    KlBitmap* flat(int w, int h, uint32_t c) {
        return bitmap(w, h, [c](int, int) { return c; });
    }
    // Comparing with 0xRRGGBB values works because the window is 32 bits deep. On a 565 surface
    // the same colours would read back as other numbers.
    uint32_t at(int x, int y) { return rawPixel(backBuffer(), x, y); }
};

// Column x of the source has the colour x + 1 in blue.
uint32_t columnColour(int x, int) { return static_cast<uint32_t>(x + 1); }

TEST_F(K2DDraw, ClippingMovesAndCutsTheCopy) {
    // Colours start at 1, so column 0 can be told from the black of the cleared buffer.
    KlBitmap* narrow = bitmap(20, 4, columnColour);
    KlBitmap* wide = bitmap(64, 4, columnColour);
    struct {
        const char* name;
        KlBitmap* source;
        int x, srcX, width;
        // probeX is a column of the back buffer, not of the source. With x = -5, buffer column 0
        // shows source column 5, whose colour is 6, and column 14 shows the last one, 19, as 20.
        // With srcX = -3, columns 0 to 2 stay black and column 3 shows source column 0.
        int probeX;
        uint32_t expected;
    } cases[] = {
        {"x -5 starts at column 5", narrow, -5, 0, 20, 0, 6},
        {"x -5 ends with column 19", narrow, -5, 0, 20, 14, 20},
        {"x -5 leaves what follows", narrow, -5, 0, 20, 15, 0},
        {"full width from srcX 10 copies 54 columns", wide, 0, 10, KL_SIZE_FULL, 53, 64},
        {"full width from srcX 10 stops there", wide, 0, 10, KL_SIZE_FULL, 54, 0},
        {"cut at the right edge", wide, 90, 0, 64, 99, 10},
        {"negative srcX moves the copy right", narrow, 0, -3, 10, 2, 0},
        {"negative srcX starts with column 0", narrow, 0, -3, 10, 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        k.klPrepareBuffer(1, 0);
        k.klDrawBitmap(c.x, 0, c.source, c.srcX, 0, c.width, 4, KL_ALPHA_OPAQUE, 0, nullptr);
        EXPECT_EQ(at(c.probeX, 1), c.expected);
    }
}

TEST_F(K2DDraw, AlphaArgumentsAndColourKey) {
    // Column 1 has the key colour and the others are grey 200, so one draw shows both the keyed
    // and the ordinary pixel.
    KlBitmap* sprite = bitmap(4, 1, [](int x, int) { return x == 1 ? 0xFF00FFu : 0x00C8C8C8u; });
    ASSERT_EQ(k.klSetBitmapColorKey(sprite, 0xFF00FF), 1);
    struct {
        const char* name;
        int alpha, key;
        // atKey is read at column 1 and atOther at column 0. 0x646464 means the background was
        // kept. Over that background of 100, multiplying gives 200 * 100 / 255 = 78 (0x4E), and
        // the doubled form gives 156 (0x9C). Without the key, adding to 0xFF00FF gives 0xFF64FF:
        // red and blue stop at 255 and green becomes 100.
        uint32_t atKey, atOther;
    } cases[] = {
        {"alpha 0 draws nothing", 0, 0, 0x646464, 0x646464},
        {"alpha 31 with the key", 31, 1, 0x646464, 0xC8C8C8},
        {"alpha 31 without the key", 31, 0, 0xFF00FF, 0xC8C8C8},
        {"alpha 32 is not valid", 32, 0, 0x646464, 0x646464},
        {"alpha 260 draws nothing", 260, 0, 0x646464, 0x646464},
        {"add 200 over 100", KL_BLEND_ADD, 1, 0x646464, 0xFFFFFF},
        {"multiply", KL_BLEND_MULTIPLY, 1, 0x646464, 0x4E4E4E},
        {"doubled multiply", KL_BLEND_MULTIPLY2X, 1, 0x646464, 0x9C9C9C},
        {"alpha map without a map copies", KL_BLEND_ALPHAMAP, 1, 0x646464, 0xC8C8C8},
        {"blend without the key blends the key colour", KL_BLEND_ADD, 0, 0xFF64FF, 0xFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        k.klPrepareBuffer(1, 0x646464);
        k.klDrawBitmap(0, 0, sprite, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, c.alpha, c.key, nullptr);
        EXPECT_EQ(at(1, 0), c.atKey);
        EXPECT_EQ(at(0, 0), c.atOther);
    }
    KlBitmap* white = flat(2, 2, 0xFFFFFF);
    k.klPrepareBuffer(1, 0);
    // Constant alpha runs from 0 to 31, so 16 is slightly more than half: 255 * 16 / 31 is 131
    // when rounded down.
    k.klDrawBitmap(0, 0, white, 0, 0, 2, 2, 16, 0, nullptr);
    EXPECT_EQ(at(0, 0), 0x838383u);  // 131 per channel
    EXPECT_EQ(k.klDrawBitmap(0, 0, nullptr, 0, 0, 2, 2, 31, 0, nullptr), 0);
}

TEST_F(K2DDraw, AlphaMapsPerPixel) {
    KlBitmap* white = flat(4, 1, 0xFFFFFF);
    KlBitmap* map = k.klCreateBitmapAlpha(4, 1, nullptr);
    uint8_t* copy = k.klLockBitmap(map);
    const uint8_t levels[4] = {0, 16, 31, 8};
    // The level sits in byte 3 of each pixel and has the same range of 0 to 31 as the constant
    // alpha.
    for (int i = 0; i < 4; ++i) copy[i * 4 + 3] = levels[i];
    k.klUnlockBitmap(map, 1);
    k.klDrawBitmapAlpha(0, 0, white, map, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, nullptr);
    EXPECT_EQ(at(0, 0), 0u);
    EXPECT_EQ(at(1, 0), 0x838383u);
    // The top level comes out as 254 and not 255, so a map filled with 31 is not the same as a
    // plain copy.
    EXPECT_EQ(at(2, 0), 0xFEFEFEu);
    // Clipped on the left: the levels stay with their pixels.
    k.klPrepareBuffer(1, 0);
    // Buffer column 0 now shows source column 1 with level 16. If only the source were shifted,
    // level 0 would apply and the pixel would stay black.
    k.klDrawBitmapAlpha(-1, 0, white, map, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, nullptr);
    EXPECT_EQ(at(0, 0), 0x838383u);
    // The source's own map serves alpha 256 and a null map argument.
    ASSERT_EQ(k.klCreateBitmapAlpha(0, 0, white), white);
    copy = k.klLockBitmap(white);
    // Only the level bytes are written. The white colour in the other three bytes has to survive
    // the lock and unlock for the blend to give 0x83 again.
    for (int i = 0; i < 4; ++i) copy[i * 4 + 3] = 16;
    k.klUnlockBitmap(white, 1);
    k.klPrepareBuffer(1, 0);
    k.klDrawBitmap(0, 0, white, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, KL_BLEND_ALPHAMAP, 0, nullptr);
    EXPECT_EQ(at(3, 0), 0x838383u);
    // A map of another size draws nothing.
    KlBitmap* other = k.klCreateBitmapAlpha(3, 1, nullptr);
    k.klPrepareBuffer(1, 0);
    // The 3 x 1 area would fit both bitmaps. The call is refused because the map is 3 wide and the
    // source 4.
    EXPECT_EQ(k.klDrawBitmapAlpha(0, 0, white, other, 0, 0, 3, 1, nullptr), 0);
    // A bitmap without any map draws nothing either.
    KlBitmap* plain = flat(2, 1, 0xFFFFFF);
    // This differs from klDrawBitmap with KL_BLEND_ALPHAMAP, which falls back to a plain copy when
    // the source has no map.
    k.klDrawBitmapAlpha(0, 0, plain, nullptr, 0, 0, 2, 1, nullptr);
    EXPECT_EQ(at(0, 0), 0u);
}

TEST_F(K2DDraw, DrawingIntoABitmap) {
    KlBitmap* dest = flat(8, 8, 0x000000);
    KlBitmap* red = flat(2, 2, 0xFF0000);
    // The last argument selects the target, and null stands for the back buffer. Adding red to
    // black leaves pure red, so the result also shows that the blend read this bitmap and not the
    // buffer.
    k.klDrawBitmap(6, 6, red, 0, 0, 2, 2, KL_BLEND_ADD, 0, dest);
    k.klDrawRect(0, 0, 2, 2, 0x00FF00, dest);
    k.klDrawPoint(4, 4, 0x0000FF, dest);
    k.klPrepareBuffer(1, 0x111111);
    // Pixel (x, y) of dest lands at (10 + x, 10 + y). The background 0x111111 separates dest's own
    // black from pixels the copy never reached.
    k.klDrawBitmap(10, 10, dest, 0, 0, 8, 8, KL_ALPHA_OPAQUE, 0, nullptr);
    EXPECT_EQ(at(17, 17), 0xFF0000u);
    EXPECT_EQ(at(11, 11), 0x00FF00u);
    // This is dest's (2, 2), just outside the rectangle, whose right and bottom edges are
    // excluded.
    EXPECT_EQ(at(12, 12), 0u);
    EXPECT_EQ(at(14, 14), 0x0000FFu);
    EXPECT_EQ(at(9, 9), 0x111111u);
}

TEST_F(K2DDraw, PrimitivesTakeColoursAs0x00RRGGBB) {
    k.klDrawPoint(1, 1, 0xFF0000, nullptr);
    EXPECT_EQ(at(1, 1), 0xFF0000u);
    k.klDrawLine(0, 5, 10, 5, 0x00FF00, nullptr);
    EXPECT_EQ(at(9, 5), 0x00FF00u);
    EXPECT_EQ(at(10, 5), 0u);  // end point excluded
    k.klDrawRect(20, 0, 24, 3, 0x0000FF, nullptr);
    EXPECT_EQ(at(23, 2), 0x0000FFu);
    // Right and bottom are excluded, so the rectangle from 20 to 24 fills columns 20 to 23 and
    // rows 0 to 2.
    EXPECT_EQ(at(24, 2), 0u);
    EXPECT_EQ(at(23, 3), 0u);
    k.klDrawEllipse(30, 0, 40, 10, 0x123456, nullptr);
    EXPECT_EQ(at(35, 5), 0x123456u);
    // The corner of the bounding box lies outside the curve and must stay unpainted.
    EXPECT_EQ(at(30, 0), 0u);
    k.klDrawRect(-10, -10, 1000, 1000, 0x010101, nullptr);  // clipped
    EXPECT_EQ(at(99, 39), 0x010101u);
}

TEST_F(K2DDraw, SystemFontTextIsDrawnInItsColour) {
    if (!kplat::systemFontAvailable()) GTEST_SKIP() << "no system font";
    k.klDrawTextGDI(2, 2, "HH", 0xFF0000, nullptr);
    // A null string has to be accepted and add nothing to the picture.
    k.klDrawTextGDI(2, 2, nullptr, 0xFF0000, nullptr);
    int red = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x) {
            const uint32_t p = at(x, y);
            if (p != 0) {
                EXPECT_EQ(p & 0x00FFFF, 0u) << "only red is drawn";
                // Edge pixels may be darker shades of red, so only full red counts. The low
                // threshold below keeps the test independent of the font's exact shapes.
                red += (p >> 16) == 0xFF;
            }
        }
    EXPECT_GT(red, 4);
}

// A font of 2 x 2 cells whose cell i has the colour i + 1.
class K2DFont : public K2DDraw {
protected:
    void SetUp() override {
        K2DDraw::SetUp();
        // The sheet has 31 cells in a row and 5 rows, 62 x 10 pixels. The text calls are given no
        // cell size, only this bitmap, so its proportions matter. Colour i + 1 keeps cell 0, the
        // space, different from black.
        font_ = bitmap(31 * 2, 5 * 2, [](int x, int y) { return static_cast<uint32_t>((y / 2) * 31 + x / 2 + 1); });
    }
    KlBitmap* font_ = nullptr;
};

TEST_F(K2DFont, CharactersSelectTheirCells) {
    // Each character moves the position by one cell, 2 pixels. 'A' is 65 - 32 = 33, but code 200
    // does not follow that rule: 168 would lie beyond the sheet's 155 cells.
    k.klDrawText(0, 0, "A\xC8\n ", font_, KL_ALPHA_OPAQUE, 0, nullptr);
    EXPECT_EQ(at(0, 0), 34u);   // 'A' is cell 33
    EXPECT_EQ(at(2, 0), 100u);  // code 200 is cell 99
    EXPECT_EQ(at(4, 0), 1u);    // a line feed is the space cell
    EXPECT_EQ(at(6, 1), 1u);
    EXPECT_EQ(at(8, 0), 0u);
    k.klPrepareBuffer(1, 0);
    k.klDrawText(0, -2, "A", font_, KL_ALPHA_OPAQUE, 0, nullptr);  // y at minus the cell width: nothing
    // x = 100 is the first column past the right edge, so the whole cell is outside.
    k.klDrawText(100, 0, "A", font_, KL_ALPHA_OPAQUE, 0, nullptr);
    k.klDrawText(0, 0, "", font_, KL_ALPHA_OPAQUE, 0, nullptr);
    k.klDrawText(0, 0, "A", nullptr, KL_ALPHA_OPAQUE, 0, nullptr);
    EXPECT_EQ(at(0, 0), 0u);
}

TEST_F(K2DFont, TextBoxWrapsWords) {
    // The box starts at (4, 2) and holds 3 lines of 10 characters, which is 20 x 6 pixels with
    // this font.
    const KlTextBox box{4, 2, 10, 3};
    // The twelve characters do not fit into ten, so with wrapping on the line breaks at the space
    // and "efghijk" moves down whole.
    k.klDrawTextEx(&box, 0, "abcd efghijk", font_, 1, KL_ALPHA_OPAQUE, 0, nullptr);
    const uint32_t a = 'a' - 32 + 1, e = 'e' - 32 + 1;
    EXPECT_EQ(at(4, 2), a);
    EXPECT_EQ(at(4 + 8, 2), 0u);  // the space ends the first line and is not drawn
    EXPECT_EQ(at(4, 4), e);       // the second line, one cell lower
    k.klPrepareBuffer(1, 0);
    k.klDrawTextEx(&box, 0, "abcd efghijk", font_, 0, KL_ALPHA_OPAQUE, 0, nullptr);
    EXPECT_EQ(at(4 + 8, 2), 1u);  // the space cell, drawn
    // The tenth character is 'i', at 4 + 9 * 2 = 22. The 'j' after it would start at 24, beyond
    // the box.
    EXPECT_EQ(at(4 + 18, 2), 'i' - 32 + 1u);
    EXPECT_EQ(at(4 + 20, 2), 0u);  // cut after ten characters
    EXPECT_EQ(at(4, 4), 0u);
    k.klPrepareBuffer(1, 0);
    k.klDrawTextEx(&box, 2, "x\ny\nz", font_, 0, KL_ALPHA_OPAQUE, 0, nullptr);
    EXPECT_EQ(at(4, 6), 'x' - 32 + 1u);  // first line 2 of 3: one line only
    EXPECT_EQ(at(4, 8), 0u);
}

}  // namespace
