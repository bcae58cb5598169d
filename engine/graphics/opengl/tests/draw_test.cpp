// Drawing on the GL frame: textures of bitmaps, colour keys, the blending
// modes, alpha bitmaps, drawing into bitmaps, primitives and text.
#include <string>
#include <vector>

#include "k2dlibgl_fixture.h"

namespace {

// Colours are packed as 0xRRGGBB, the form that bitmaps, clears and frame reads share, so expected
// values compare directly.
constexpr uint32_t RED = 0xFF0000, GREEN = 0x00FF00, BLUE = 0x0000FF, WHITE = 0xFFFFFF, MAGENTA = 0xFF00FF;

// Gives each test a 200 x 150 window whose frame is cleared to black, so a pixel that reads 0 was
// not drawn. Tests clear again with klPrepareBuffer when they need another background or a fresh
// frame.
class K2DGLDraw : public K2DGLTest {
protected:
    void SetUp() override {
        K2DGLTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so without
        // this check the window would still be opened.
        if (IsSkipped() || HasFatalFailure()) return;
        openWindow(200, 150);
        k.klPrepareBuffer(1, 0);
    }

    // A bitmap loaded from a BMP of the given pixels (rows top-down).
    KlBitmap* load(const std::string& name, int w, int h, const std::vector<uint32_t>& pixels, uint32_t key = 0) {
        const std::string path = tempPath(name);
        writeBmp(path, w, h, pixels);
        // The key defaults to 0, black, and matters only to draws that ask for the colour key. The
        // check below is an EXPECT because an ASSERT cannot be used in a function that returns a
        // value; callers therefore assert the handle themselves before they read through it.
        KlBitmap* b = k.klLoadBitmapFile(path.c_str(), 0, 0, key, 0);
        EXPECT_NE(b, nullptr) << logText();
        return b;
    }

    // w x h: column x, row y get colour f(x, y).
    template <typename F>
    static std::vector<uint32_t> picture(int w, int h, F f) {
        // One factor is widened before the product, so the size is computed in size_t and not in
        // int.
        std::vector<uint32_t> p(static_cast<std::size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) p[static_cast<std::size_t>(y) * w + x] = f(x, y);
        return p;
    }
};

TEST_F(K2DGLDraw, BitmapsOfAwkwardSizesDrawEveryPixelInPlace) {
    // 100 x 60 sits in a 128 x 64 texture, 1 x 1 in a 1 x 1 one: the corners
    // and the picture's orientation must come through exactly.
    auto pattern = [](int x, int y) { return uint32_t(x * 2) << 16 | uint32_t(y * 4) << 8 | 0x40; };
    // Red reaches 99 * 2 = 198 and green 59 * 4 = 236, so neither overflows its byte and every
    // pixel has a colour of its own. The constant blue of 0x40 keeps the whole picture distinct
    // from the black frame.
    KlBitmap* b = load("a.bmp", 100, 60, picture(100, 60, pattern));
    KlBitmap* one = load("one.bmp", 1, 1, {GREEN});
    ASSERT_NE(b, nullptr);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(b->width, 100);
    EXPECT_EQ(b->height, 60);
    // The arguments are the target position, the bitmap, the source corner and size, the alpha
    // level, the colour key switch and the destination, where null means the frame. Level 31
    // copies the source unblended.
    k.klDrawBitmap(10, 20, b, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, 31, 0, nullptr);
    k.klDrawBitmap(150, 5, one, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, 31, 0, nullptr);
    // The four corners catch a flipped or shifted picture and texture padding that bleeds in; (37,
    // 41) checks a point inside.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {99, 0}, {0, 59}, {99, 59}, {37, 41}})
        EXPECT_EQ(framePixel(10 + x, 20 + y), pattern(x, y)) << x << "," << y;
    EXPECT_EQ(framePixel(150, 5), GREEN);
    EXPECT_EQ(framePixel(151, 5), 0u);
    EXPECT_EQ(framePixel(110, 20), 0u) << "nothing past the bitmap";

    // A part of the source, at a negative position: the frame clips.
    k.klPrepareBuffer(1, 0);
    // Source columns 10 to 29 land on frame columns -5 to 14, so frame column 0 shows source
    // column 10 + 5 = 15, and column 14 shows the last one, 29. Row 9 shows source row 30 + 9 =
    // 39, and column 15 is already outside.
    k.klDrawBitmap(-5, 0, b, 10, 30, 20, 10, 31, 0, nullptr);
    EXPECT_EQ(framePixel(0, 0), pattern(15, 30));
    EXPECT_EQ(framePixel(14, 9), pattern(29, 39));
    EXPECT_EQ(framePixel(15, 0), 0u);
}

TEST_F(K2DGLDraw, ColourKeyRebuildsTheTextureAndSkipsKeyPixels) {
    // Loaded with black as the key although no pixel is black, so the first keyed draw must show
    // all four pixels.
    KlBitmap* b = load("k.bmp", 4, 1, {RED, MAGENTA, GREEN, MAGENTA}, 0);
    ASSERT_NE(b, nullptr);
    k.klPrepareBuffer(1, BLUE);
    k.klDrawBitmap(0, 0, b, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, 31, 1, nullptr);
    EXPECT_EQ(framePixel(1, 0), MAGENTA) << "black is the key, magenta is drawn";
    // The texture was built for the old key, so the new one takes effect only because this call
    // rebuilds it. The frame is then cleared to blue, which shows through where magenta is
    // skipped.
    ASSERT_EQ(k.klSetBitmapColorKey(b, MAGENTA), 1);
    k.klPrepareBuffer(1, BLUE);
    k.klDrawBitmap(0, 0, b, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, 31, 1, nullptr);
    EXPECT_EQ(framePixel(0, 0), RED);
    EXPECT_EQ(framePixel(1, 0), BLUE);
    EXPECT_EQ(framePixel(2, 0), GREEN);
    EXPECT_EQ(framePixel(3, 0), BLUE);
    // The frame is not cleared first: pixel 1 was blue a moment ago, so magenta there can only
    // come from this draw.
    k.klDrawBitmap(0, 0, b, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, 31, 0, nullptr);
    EXPECT_EQ(framePixel(1, 0), MAGENTA) << "without the key every pixel is copied";
}

// One blend to check: source drawn over dest at the level alpha must come within tolerance of
// expected. The alpha also names the test instance, and instance names must be unique, so two
// cases cannot share a level.
struct BlendCase {
    int alpha;
    uint32_t source, dest, expected;
    int tolerance;
};

// Inherits the window and the bitmap helpers from K2DGLDraw and adds the case as a parameter.
class K2DGLBlend : public K2DGLDraw, public ::testing::WithParamInterface<BlendCase> {};

// Levels 0 to 31 weight the source by alpha / 31: level 16 of white over black is 16 * 255 / 31,
// about 131.6, hence 0x83 with a tolerance of 1. Level 300 leaves the frame as it was. At 257 the
// channel sum 200 + 100 passes 255 and saturates to white, while at 258 the sum 0x10 + 0x20 stays
// 0x30.
TEST_P(K2DGLBlend, ModesOverTheFrame) {
    const BlendCase& c = GetParam();
    KlBitmap* b = load("s.bmp", 2, 2, {c.source, c.source, c.source, c.source});
    ASSERT_NE(b, nullptr);
    k.klPrepareBuffer(1, c.dest);
    k.klDrawBitmap(5, 5, b, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, c.alpha, 0, nullptr);
    // The 2 x 2 bitmap at (5, 5) ends at (6, 6), its last pixel; (4, 4) below lies just outside
    // and must keep the background.
    EXPECT_LE(channelDistance(framePixel(6, 6), c.expected), c.tolerance)
        << std::hex << framePixel(6, 6) << " for alpha " << std::dec << c.alpha;
    EXPECT_EQ(framePixel(4, 4), c.dest);
}

// The software backend's tables give 131 for alpha 16 of white over black;
// the frame buffer rounds the level to 132/255. 256, 258 and 259 add here
// (the software backend copies or multiplies).
INSTANTIATE_TEST_SUITE_P(
    Levels, K2DGLBlend,
    ::testing::Values(BlendCase{31, RED, BLUE, RED, 0}, BlendCase{0, RED, BLUE, BLUE, 0},
                      BlendCase{300, RED, BLUE, BLUE, 0}, BlendCase{16, WHITE, 0, 0x838383, 1},
                      BlendCase{1, WHITE, 0, 0x080808, 1}, BlendCase{257, 0xC8C8C8, 0x646464, 0xFFFFFF, 0},
                      BlendCase{258, 0x101010, 0x202020, 0x303030, 0}, BlendCase{259, 0x101010, 0x202020, 0x303030, 0},
                      BlendCase{256, 0x101010, 0x202020, 0x303030, 0}),
    [](const ::testing::TestParamInfo<BlendCase>& info) { return "alpha" + std::to_string(info.param.alpha); });

TEST_F(K2DGLDraw, AlphaBitmapBlendsPixelByPixel) {
    KlBitmap* b = load("c.bmp", 2, 1, {WHITE, WHITE});
    ASSERT_NE(b, nullptr);
    const std::string alphaPath = tempPath("a.bmp");
    writeBmp(alphaPath, 2, 1, {0xFFFFFF, 0x808080});
    // Loading with a colour bitmap attaches the map to it, so the draw below finds the map through
    // b alone. White in the file means opaque and 0x80 about half.
    KlBitmap* a = k.klLoadBitmapAlphaFile(alphaPath.c_str(), b, 0, 0);
    ASSERT_NE(a, nullptr) << logText();
    EXPECT_NE(logText().find("LoadBitmapAlphaFile : " + alphaPath + " : W:2 H:1\n"), std::string::npos);
    k.klPrepareBuffer(1, 0);
    k.klDrawBitmap(0, 0, b, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, KL_BLEND_ALPHAMAP, 0, nullptr);
    EXPECT_EQ(framePixel(0, 0), WHITE);
    EXPECT_LE(channelDistance(framePixel(1, 0), 0x808080), 1);
    k.klPrepareBuffer(1, 0);
    // The same blend with the map passed explicitly instead of taken from the attachment.
    k.klDrawBitmapAlpha(0, 0, b, a, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, nullptr);
    EXPECT_LE(channelDistance(framePixel(1, 0), 0x808080), 1);
    k.klReleaseBitmap(a);  // the colour bitmap forgets it and adds again
    k.klPrepareBuffer(1, 0x101010);
    k.klDrawBitmap(0, 0, b, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, KL_BLEND_ALPHAMAP, 0, nullptr);
    // The released map would have mixed white and 0x10 half and half, about 0x88 per channel;
    // adding 0x10 to 0xFF saturates to white instead, which tells the two apart.
    EXPECT_EQ(framePixel(1, 0), WHITE);
}

TEST_F(K2DGLDraw, AlphaDrawWithoutAUsableAlphaMapDrawsNothingAsInTheSoftwareBackend) {
    KlBitmap* grey = load("grey.bmp", 2, 1, {0x808080, 0x808080});
    // As large as the grey bitmap, so the missing alpha is the only reason to refuse it as a map.
    KlBitmap* plain = load("plain.bmp", 2, 1, {0x404040, 0x404040});
    KlBitmap* wide = load("wide.bmp", 4, 1, picture(4, 1, [](int, int) { return WHITE; }));
    ASSERT_TRUE(grey && plain && wide);
    const std::string alphaPath = tempPath("wide_alpha.bmp");
    writeBmp(alphaPath, 4, 1, picture(4, 1, [](int, int) { return WHITE; }));
    // Attached to the 4 x 1 bitmap, this is a real alpha map whose size simply differs from the 2
    // x 1 source.
    KlBitmap* wideAlpha = k.klLoadBitmapAlphaFile(alphaPath.c_str(), wide, 0, 0);
    ASSERT_NE(wideAlpha, nullptr) << logText();
    const struct {
        const char* what;
        KlBitmap* alphaMap;
    } cases[] = {
        {"no alpha map at all", nullptr},
        {"a bitmap without alpha as the map", plain},
        {"an alpha map of another size", wideAlpha},
    };
    for (const auto& c : cases) {
        k.klPrepareBuffer(1, WHITE);
        // Both signs of a refusal are checked, the result 0 and the untouched frame: grey copied
        // or blended over white would darken it.
        EXPECT_EQ(k.klDrawBitmapAlpha(0, 0, grey, c.alphaMap, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, nullptr), 0) << c.what;
        EXPECT_EQ(framePixel(0, 0), WHITE) << c.what;
    }
}

TEST_F(K2DGLDraw, TextIntoAnAlphaOnlyBitmapIsRefused) {
    // A white bitmap with an alpha map of 0 everywhere: drawn by its map it
    // leaves the black frame black, unless text got into the map.
    KlBitmap* b = load("white.bmp", 40, 20, picture(40, 20, [](int, int) { return WHITE; }));
    ASSERT_NE(b, nullptr);
    const std::string alphaPath = tempPath("clear.bmp");
    writeBmp(alphaPath, 40, 20, picture(40, 20, [](int, int) { return 0u; }));
    KlBitmap* a = k.klLoadBitmapAlphaFile(alphaPath.c_str(), b, 0, 0);
    ASSERT_NE(a, nullptr) << logText();
    // A font of 31 x 5 cells of 2 x 2 pixels, white throughout, so any cell that reached the map
    // would turn its pixels opaque.
    KlBitmap* font = load("cells.bmp", 62, 10, picture(62, 10, [](int, int) { return WHITE; }));
    ASSERT_NE(font, nullptr);
    // Each of the three text functions gets the alpha map as its destination, since each must
    // refuse it by itself.
    k.klDrawTextGDI(2, 2, "HHHH", WHITE, a);
    k.klDrawText(0, 0, "AAAA", font, 31, 0, a);
    const KlTextBox box{0, 10, 10, 2};
    k.klDrawTextEx(&box, 0, "AAAA AAAA", font, 1, 31, 0, a);
    k.klPrepareBuffer(1, 0);
    // Draws the white bitmap through its attached map, which turns any change in the map into lit
    // pixels on the black frame.
    k.klDrawBitmap(0, 0, b, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, KL_BLEND_ALPHAMAP, 0, nullptr);
    int lit = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) lit += framePixel(x, y) != 0u;
    EXPECT_EQ(lit, 0) << "pixels the text made opaque in the alpha map";
}

TEST_F(K2DGLDraw, DrawingIntoABitmapLandsAtItsPositionUntilTheNextRebuild) {
    KlBitmap* dest = load("d.bmp", 40, 30, picture(40, 30, [](int, int) { return BLUE; }));
    KlBitmap* src = load("s.bmp", 3, 2, picture(3, 2, [](int, int) { return RED; }));
    ASSERT_NE(dest, nullptr);
    ASSERT_NE(src, nullptr);
    k.klDrawBitmap(10, 5, src, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, 31, 0, dest);
    // The texture's rows count from the bottom, so the 2 rows drawn at y = 5 of a bitmap 30 high
    // start at row 23.
    EXPECT_NE(logText().find("10\n23\n"), std::string::npos) << "x and the texture's row offset 30 - 5 - 2";
    k.klDrawTextGDI(2, 12, "Hi", WHITE, dest);
    k.klPrepareBuffer(1, 0);
    // The bitmap goes to (100, 100), so a point (x, y) inside it is read back at (100 + x, 100 +
    // y). The red block covers columns 110 to 112 and rows 105 and 106; the blue checks are its
    // direct neighbours.
    k.klDrawBitmap(100, 100, dest, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, 31, 0, nullptr);
    EXPECT_EQ(framePixel(110, 105), RED);
    EXPECT_EQ(framePixel(112, 106), RED);
    EXPECT_EQ(framePixel(113, 105), BLUE);
    EXPECT_EQ(framePixel(109, 105), BLUE);
    EXPECT_EQ(framePixel(110, 107), BLUE);
    int white = 0;
    for (int y = 12; y < 30; ++y)
        for (int x = 0; x < 20; ++x) white += framePixel(100 + x, 100 + y) == WHITE;
    EXPECT_GT(white, 10) << "the text is in the bitmap, below and right of (2, 12)";
    for (int x = 0; x < 40; ++x)
        EXPECT_NE(framePixel(100 + x, 100 + 11), WHITE) << "nothing of the text above its line";

    // The image itself never changed: a rebuild brings the plain picture back.
    k.klSetBitmapColorKey(dest, 0);
    k.klPrepareBuffer(1, 0);
    k.klDrawBitmap(100, 100, dest, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, 31, 0, nullptr);
    // This pixel was red before the rebuild, so blue shows that the drawing had lived in the
    // texture only. Anything drawn into a bitmap is lost when its key is set.
    EXPECT_EQ(framePixel(110, 105), BLUE);
}

TEST_F(K2DGLDraw, PrimitivesAndTheirColourLeaveBitmapsUntinted) {
    k.klPrepareBuffer(1, 0);
    // Right and bottom are excluded: the rectangle covers columns 10 to 19 and rows 10 to 14.
    k.klDrawRect(10, 10, 20, 15, RED, nullptr);
    EXPECT_EQ(framePixel(10, 10), RED);
    EXPECT_EQ(framePixel(19, 14), RED);
    EXPECT_EQ(framePixel(20, 14), 0u);
    EXPECT_EQ(framePixel(19, 15), 0u);
    k.klDrawPoint(50, 60, GREEN, nullptr);
    EXPECT_EQ(framePixel(50, 60), GREEN);
    k.klDrawLine(30, 40, 35, 40, BLUE, nullptr);
    EXPECT_EQ(framePixel(30, 40), BLUE);
    EXPECT_EQ(framePixel(34, 40), BLUE);
    EXPECT_EQ(framePixel(35, 40), 0u) << "the end point is not drawn";
    // A pixel counts when its centre lies inside the ellipse around (110, 105) with radii 10 and
    // 5. For (100, 105) that gives 0.95² + 0.1² = 0.91, inside; for the corner (100, 100) it gives
    // 0.95² + 0.9² = 1.71, outside.
    k.klDrawEllipse(100, 100, 120, 110, WHITE, nullptr);
    EXPECT_EQ(framePixel(110, 105), WHITE) << "filled";
    EXPECT_EQ(framePixel(100, 100), 0u);
    EXPECT_EQ(framePixel(100, 105), WHITE);
    EXPECT_EQ(framePixel(120, 105), 0u);

    KlBitmap* b = load("w.bmp", 1, 1, {WHITE});
    ASSERT_NE(b, nullptr);
    // Leaves red as the last colour used. If it stayed in force for textures, the white bitmap
    // drawn next would come out red.
    k.klDrawTextGDI(0, 0, "x", RED, nullptr);
    k.klDrawBitmap(150, 140, b, 0, 0, 1, 1, 31, 0, nullptr);
    EXPECT_EQ(framePixel(150, 140), WHITE);
}

TEST_F(K2DGLDraw, SystemFontTextHasItsTopLeftAtThePosition) {
    k.klPrepareBuffer(1, 0);
    k.klDrawTextGDI(20, 30, "HHHH", GREEN, nullptr);
    // The minima start above and the maximum below any scanned coordinate, so the first lit pixel
    // replaces them. The scan begins 10 pixels left of and above the text position, so text placed
    // too early is seen as well.
    int minX = 1000, minY = 1000, maxY = -1, lit = 0;
    for (int y = 20; y < 60; ++y)
        for (int x = 10; x < 80; ++x)
            if (framePixel(x, y) == GREEN) {
                ++lit;
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    ASSERT_GT(lit, 20);
    EXPECT_GE(minX, 20);
    // A few columns of slack, because a glyph may start a little to the right of its origin.
    EXPECT_LE(minX, 23);
    EXPECT_GE(minY, 30);
    EXPECT_LE(maxY, 30 + 16) << "within one line";
    // Text that starts left of the frame still shows its visible part.
    k.klPrepareBuffer(1, 0);
    // Clipping has to work by pixel: a negative start may not drop the whole string.
    k.klDrawTextGDI(-3, 0, "HHHH", GREEN, nullptr);
    lit = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) lit += framePixel(x, y) == GREEN;
    EXPECT_GT(lit, 20);
    // Positions at the ends of the int range draw nothing and break nothing.
    k.klPrepareBuffer(1, 0);
    // Adding a text width or a line height to these values can leave the int range; INT32_MAX - 8
    // does so for any extent above 8. Each value is tried in x, in y and in both.
    for (const int32_t far : {INT32_MAX, INT32_MIN, INT32_MAX - 8}) {
        k.klDrawTextGDI(far, 0, "HHHH", GREEN, nullptr);
        k.klDrawTextGDI(0, far, "HHHH", GREEN, nullptr);
        k.klDrawTextGDI(far, far, "HHHH", GREEN, nullptr);
    }
    lit = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) lit += framePixel(x, y) == GREEN;
    EXPECT_EQ(lit, 0);
    // Ordinary text after the extreme positions must still appear. The count carries on from the 0
    // just checked.
    k.klDrawTextGDI(20, 30, "HHHH", GREEN, nullptr);
    for (int y = 20; y < 60; ++y)
        for (int x = 10; x < 80; ++x) lit += framePixel(x, y) == GREEN;
    EXPECT_GT(lit, 20) << "text in the frame draws again after them";
}

TEST_F(K2DGLDraw, BitmapFontTextDrawsCells) {
    // A font of 31 x 5 cells, 2 x 2 pixels each: cell i is coloured i.
    KlBitmap* font =
        load("font.bmp", 62, 10, picture(62, 10, [](int x, int y) { return uint32_t((y / 2) * 31 + x / 2 + 1); }));
    ASSERT_NE(font, nullptr);
    k.klPrepareBuffer(1, 0);
    // Cell i really has the colour i + 1, which keeps cell 0 distinct from the black frame. 'A' is
    // 65 - 32 = cell 33, so 34 is expected. The line feed does not break the line here; it takes
    // up a cell of its own at x = 2.
    k.klDrawText(0, 0, "A\n", font, 31, 0, nullptr);  // 65: cell 33; line feed: cell 0
    EXPECT_EQ(framePixel(0, 0), 34u);
    EXPECT_EQ(framePixel(2, 0), 1u);
    const KlTextBox box{0, 10, 3, 5};
    // The box starts at (0, 10) and is too narrow for the whole text, so "cd" moves down by one
    // cell height of 2, to row 12.
    k.klDrawTextEx(&box, 0, "ab cd", font, 1, 31, 0, nullptr);
    EXPECT_EQ(framePixel(0, 10), uint32_t('a' - 32 + 1));
    EXPECT_EQ(framePixel(0, 12), uint32_t('c' - 32 + 1)) << "wrapped onto the next line";
    // With cells 2 pixels wide, the second character's x would already be past INT32_MAX.
    k.klDrawText(INT32_MAX - 1, 0, "AAAA", font, 31, 0, nullptr);  // no cell visible, no overflow
    EXPECT_EQ(framePixel(0, 0), 34u);
}

}  // namespace
