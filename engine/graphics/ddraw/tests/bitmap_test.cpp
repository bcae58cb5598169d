// Bitmaps through the exported interface: creation, colour keys, loading with
// staging, alpha maps, lock copies, backups and release.
#include <cstring>

#include "k2dlib_fixture.h"
#include "kplat/surface.h"
#include "kplat/testing.h"

namespace {

// The surface behind a bitmap, drawn onto the back buffer at (0, 0) to read it.
class K2DBitmaps : public K2DTest {
protected:
    // Clears the back buffer to a known colour, draws the whole bitmap opaquely without a
    // destination and reads the raw display pixel back. A draw that did nothing would show the
    // clearing colour in its place. The result is in the display's format, so expectations differ
    // between 16 and 32 bits.
    uint32_t shownPixel(KlBitmap* b, int x, int y) {
        k.klPrepareBuffer(1, 0x123456);
        k.klDrawBitmap(0, 0, b, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, KL_ALPHA_OPAQUE, 0, nullptr);
        return rawPixel(backBuffer(), x, y);
    }
};

TEST_F(K2DBitmaps, CreateRefusesEmptySizesAndKeysBlack) {
    ASSERT_EQ(k.klInitWindowMode(0, 0, 32, 32, 0, nullptr), 1);
    EXPECT_EQ(k.klCreateBitmap(0, 10, 0), nullptr);
    EXPECT_EQ(k.klCreateBitmap(10, 0, 1), nullptr);
    KlBitmap* b = k.klCreateBitmap(3, 5, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width, 3);
    EXPECT_EQ(b->height, 5);
    EXPECT_EQ(k.klSetBitmapColorKey(nullptr, 0), 0);
    EXPECT_EQ(k.klSetBitmapColorKey(b, 0xFF00FF), 1);
    EXPECT_EQ(k.klCreateBitmapAlpha(0, 4, nullptr), nullptr);
    KlBitmap* alphaOnly = k.klCreateBitmapAlpha(4, 4, nullptr);
    ASSERT_NE(alphaOnly, nullptr);
    EXPECT_EQ(k.klSetBitmapColorKey(alphaOnly, 0), 0);  // no surface
    EXPECT_EQ(k.klCreateBitmapAlpha(1, 1, b), b);       // the target's size wins
    k.klReleaseBitmap(nullptr);
    k.klReleaseBitmap(alphaOnly);
    k.klReleaseBitmap(alphaOnly);  // already gone: ignored
    // b is left for klRelease to free.
}

TEST_F(K2DBitmaps, LockAndUnlock565) {
    ASSERT_EQ(k.klInitFullscreenMode(64, 48, 0, nullptr), 1);
    k.klPrepareBuffer(1, 0xFFFFFF);
    EXPECT_EQ(rawPixel(backBuffer(), 5, 5), 0xFFFFu);
    k.klPrepareBuffer(1, 0x808080);
    // 128 keeps 16 in five bits and 32 in six: 16 << 11 | 32 << 5 | 16 is 0x8410.
    EXPECT_EQ(rawPixel(backBuffer(), 5, 5), 0x8410u);
    KlBitmap* b = k.klCreateBitmap(3, 5, 0);
    ASSERT_NE(b, nullptr);
    // Fill through the lock copy: every pixel a different value.
    uint8_t* copy = k.klLockBitmap(b);
    ASSERT_NE(copy, nullptr);
    // Sets the three colour bytes and leaves the fourth alone. Index 14, the last pixel of the 3 x
    // 5 bitmap, gets red 224, green 255 - 224 = 31 and blue 255.
    for (int i = 0; i < 15; ++i) {
        copy[i * 4 + 0] = static_cast<uint8_t>(i * 16);
        copy[i * 4 + 1] = static_cast<uint8_t>(255 - i * 16);
        copy[i * 4 + 2] = static_cast<uint8_t>(i == 14 ? 255 : i * 8);
    }
    copy[0] = copy[1] = copy[2] = 255;  // white
    k.klUnlockBitmap(b, 1);
    EXPECT_EQ(shownPixel(b, 0, 0), 0xFFFFu);
    // Row 4, column 2 is index 14: the channels become 28, 7 and 31, which is 0xE0FF.
    EXPECT_EQ(shownPixel(b, 2, 4), ((224u >> 3) << 11) | ((31u >> 2) << 5) | (255u >> 3));
    copy = k.klLockBitmap(b);
    ASSERT_NE(copy, nullptr);
    // White comes back as 31 x 8 = 248 and 63 x 4 = 252, because the surface keeps the top bits
    // and widening doesn't refill the low ones.
    EXPECT_EQ(copy[0], 248);
    EXPECT_EQ(copy[1], 252);
    EXPECT_EQ(copy[2], 248);
    EXPECT_EQ(copy[14 * 4 + 2], 248);
    k.klUnlockBitmap(b, 1);  // 248, 252, 248 go back as 0xFFFF
    EXPECT_EQ(shownPixel(b, 0, 0), 0xFFFFu);
    EXPECT_EQ(k.klLockBitmap(nullptr), nullptr);
    k.klUnlockBitmap(b, 1);  // no lock copy: nothing
}

TEST_F(K2DBitmaps, LockAndUnlock32WithAnAlphaMap) {
    ASSERT_EQ(k.klInitWindowMode(0, 0, 32, 32, 0, nullptr), 1);
    KlBitmap* b = k.klCreateBitmap(2, 2, 0);
    // With a target the size arguments are not used, so 0 x 0 is accepted and the target's own
    // handle returned.
    ASSERT_EQ(k.klCreateBitmapAlpha(0, 0, b), b);
    uint8_t* copy = k.klLockBitmap(b);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy[3], 0);  // a new alpha map starts at level 0
    // Four pixels of red, green, blue and alpha level; the levels 31, 16, 0 and 8 lie in the valid
    // 0 to 31 and so must come back unchanged.
    const uint8_t values[16] = {1, 2, 3, 31, 4, 5, 6, 16, 7, 8, 9, 0, 10, 11, 12, 8};
    std::memcpy(copy, values, 16);
    k.klUnlockBitmap(b, 1);
    // The opaque draw shows the colour bytes as they are, although this pixel's level is 16.
    EXPECT_EQ(shownPixel(b, 1, 0), 0x040506u);
    copy = k.klLockBitmap(b);
    EXPECT_EQ(std::memcmp(copy, values, 16), 0);
    copy[0] = 99;
    k.klUnlockBitmap(b, 0);  // no write-back
    EXPECT_EQ(shownPixel(b, 0, 0), 0x010203u);
}

TEST_F(K2DBitmaps, LoadsFilesWithTheirSizeOrStretched) {
    ASSERT_EQ(k.klInitWindowMode(0, 0, 128, 64, 0, nullptr), 1);
    std::vector<uint32_t> pixels(4 * 2);
    for (int i = 0; i < 8; ++i) pixels[i] = 0x101010u * (i + 1);
    writeBmp(path("Data/Sprites/a.bmp"), 4, 2, pixels);
    // The path with a leading backslash is looked up under the project's Data folder, as the log
    // line below shows with its full name.
    KlBitmap* own = k.klLoadBitmapFile("\\Sprites\\a.bmp", 0, 0, 0xFF00FF, 0);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->width, 4);
    EXPECT_EQ(own->height, 2);
    EXPECT_EQ(shownPixel(own, 3, 1), 0x808080u);
    KlBitmap* wide = k.klLoadBitmapFile(path("Data/Sprites/a.bmp").c_str(), 64, 0, 0, 1);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->width, 64);
    EXPECT_EQ(wide->height, 2);
    // Four columns stretched to 64 put source column 3 at column 63, and the first row holds
    // 0x404040 there.
    EXPECT_EQ(shownPixel(wide, 63, 0), 0x404040u);
    const std::string log = logText();
    EXPECT_NE(log.find("LoadBitmapFile : " + dir_.string() + "\\Data\\Sprites\\a.bmp : W:4 H:2 : VM:False\n"),
              std::string::npos);
    EXPECT_NE(log.find("LoadBitmapFile : " + path("Data/Sprites/a.bmp") + " : W:64 H:2 : VM:True\n"),
              std::string::npos);
    EXPECT_EQ(k.klLoadBitmapFile(nullptr, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(k.klLoadBitmapRes("LOGO", 0, "BITMAP", 0, 0, 0, 0), nullptr);  // the test library has no resources
    EXPECT_NE(logText().find("ERROR : klLoadBitmapRes('LOGO') : 'Can't load image.'"), std::string::npos);
}

TEST_F(K2DBitmaps, AlphaMapsFromGreyPictures) {
    ASSERT_EQ(k.klInitWindowMode(0, 0, 32, 32, 0, nullptr), 1);
    // The expected levels match grey x 31 / 255, truncated: 255 gives 31, 128 gives 15.56 and so
    // 15, 247 gives 30.03 and so 30, and 8 gives 0.97 and so 0.
    writeBmp(path("grey.bmp"), 4, 1, {0xFFFFFF, 0x808080, 0xF7F7F7, 0x080808});
    KlBitmap* map = k.klLoadBitmapAlphaFile(path("grey.bmp").c_str(), nullptr, 0, 0);
    ASSERT_NE(map, nullptr);
    uint8_t* copy = k.klLockBitmap(map);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy[3], 31);
    EXPECT_EQ(copy[7], 15);
    EXPECT_EQ(copy[11], 30);
    EXPECT_EQ(copy[15], 0);
    k.klUnlockBitmap(map, 0);
    // For a 2 x 1 target a 4 x 1 picture is stretched to the target's size.
    KlBitmap* target = k.klCreateBitmap(2, 1, 0);
    EXPECT_EQ(k.klLoadBitmapAlphaFile(path("grey.bmp").c_str(), target, 0, 0), target);
    copy = k.klLockBitmap(target);
    EXPECT_EQ(copy[3], 31);
    // The two levels match source columns 0 and 2, white and 0xF7, so they are 31 and 30.
    EXPECT_EQ(copy[7], 30);
    k.klUnlockBitmap(target, 0);
    EXPECT_NE(logText().find("LoadBitmapAlphaFile : " + path("grey.bmp") + " : W:2 H:1\n"), std::string::npos);
    EXPECT_EQ(k.klLoadBitmapAlphaFile(path("none.bmp").c_str(), nullptr, 0, 0), nullptr);
    EXPECT_NE(logText().find("ERROR : LoadBitmapAlphaFile('" + path("none.bmp") + "') : 'Can't load file.'"),
              std::string::npos);
}

TEST_F(K2DBitmaps, LostDisplayMemoryBitmapsComeBackFromTheirBackup) {
    ASSERT_EQ(k.klInitWindowMode(0, 0, 16, 16, 0, nullptr), 1);
    writeBmp(path("red.bmp"), 2, 2, {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000});
    KlBitmap* video = k.klLoadBitmapFile(path("red.bmp").c_str(), 0, 0, 0, 1);
    KlBitmap* plain = k.klLoadBitmapFile(path("red.bmp").c_str(), 0, 0, 0, 0);
    ASSERT_NE(video, nullptr);
    ASSERT_NE(plain, nullptr);
    // Drawing into the display-memory bitmap and backing it up keeps the drawing.
    k.klDrawRect(0, 0, 1, 1, 0x0000FF, video);
    EXPECT_EQ(k.klBackupBitmap(video), 1);
    EXPECT_EQ(k.klBackupBitmap(nullptr), 0);
    // The file alone would give red at (0, 0), so the blue pixel below shows that the backup taken
    // after the drawing was used.
    kplat::loseDisplaySurfaces();
    EXPECT_EQ(shownPixel(video, 0, 0), 0x0000FFu);
    EXPECT_EQ(shownPixel(video, 1, 1), 0xFF0000u);
    EXPECT_EQ(k.klShowBuffer(), 0);  // the lost back buffer is restored on the way
}

TEST_F(K2DBitmaps, DitheringA16BitGradient) {
    ASSERT_EQ(k.klInitFullscreenMode(64, 48, 0, nullptr), 1);
    // All three channels are 100, between two 5-bit levels: 100 / 8 is 12.5, so without dithering
    // it is cut to 12.
    std::vector<uint32_t> grey(16 * 16, 0x646464);
    writeBmp(path("grey.bmp"), 16, 16, grey);
    KlBitmap* flat = k.klLoadBitmapFile(path("grey.bmp").c_str(), 0, 0, 0, 0);
    KlBitmap* dithered = k.klLoadBitmapFile(path("grey.bmp").c_str(), 0, 0, 0, 4);
    ASSERT_NE(flat, nullptr);
    ASSERT_NE(dithered, nullptr);
    int differing = 0;
    uint32_t first = shownPixel(flat, 0, 0);
    // Draws once and then reads all 256 pixels, instead of redrawing for each through shownPixel.
    // The block covers one full period of the 16 x 16 threshold matrix.
    k.klDrawBitmap(0, 0, dithered, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, KL_ALPHA_OPAQUE, 0, nullptr);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) differing += (rawPixel(backBuffer(), x, y) & 0x1F) != (first & 0x1F);
    // Blue 100 lies between the levels 12 and 13: the matrix lifts some
    // pixels to 13 and leaves the others.
    EXPECT_EQ(first & 0x1F, 12u);
    EXPECT_GT(differing, 0);
    EXPECT_LT(differing, 256);
}

TEST_F(K2DBitmaps, ReleaseFreesBitmapsTheCallerKept) {
    ASSERT_EQ(k.klInitWindowMode(0, 0, 16, 16, 0, nullptr), 1);
    // No handle is kept, and the last argument alternates between 0 and 1, so klRelease must find
    // the bitmaps of both sorts itself.
    for (int i = 0; i < 5; ++i) ASSERT_NE(k.klCreateBitmap(8, 8, i & 1), nullptr);
    ASSERT_NE(k.klCreateBitmapAlpha(8, 8, nullptr), nullptr);
    EXPECT_EQ(k.klRelease(), 1);  // the sanitizer build reports anything left
}

}  // namespace
