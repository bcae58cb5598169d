// k2dlib with the real kbitmap: a window opens, pictures of the shared corpus
// load through kbitmap, every drawing mode draws, frames are presented, and
// everything is released (the sanitizer build reports any leak).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "k2dlib.h"
#include "kplat/modules.h"
#include "kplat/resources.h"
#include "kplat/surface.h"

namespace {

// The pointers are valid only while the library stays loaded. A new field also needs a bind line
// in SetUp, otherwise it stays null.
struct Api {
    KL_FN_klInitWindowMode initWindowMode;
    KL_FN_klInitFullscreenMode initFullscreenMode;
    KL_FN_klRelease release;
    KL_FN_klGetProjectDir getProjectDir;
    KL_FN_klLoadBitmapFile loadBitmapFile;
    KL_FN_klLoadBitmapAlphaFile loadBitmapAlphaFile;
    KL_FN_klCreateBitmap createBitmap;
    KL_FN_klReleaseBitmap releaseBitmap;
    KL_FN_klDrawBitmap drawBitmap;
    KL_FN_klDrawBitmapAlpha drawBitmapAlpha;
    KL_FN_klDrawText drawText;
    KL_FN_klDrawTextEx drawTextEx;
    KL_FN_klDrawTextGDI drawTextGDI;
    KL_FN_klDrawLine drawLine;
    KL_FN_klDrawEllipse drawEllipse;
    KL_FN_klDrawRect drawRect;
    KL_FN_klPrepareBuffer prepareBuffer;
    KL_FN_klShowBuffer showBuffer;
    KL_FN_klSetGamma setGamma;
    KL_FN_klDX7GetParam getParam;
    KL_FN_klLoadBitmapRes loadBitmapRes;
    KL_FN_klLoadBitmapAlphaRes loadBitmapAlphaRes;
};

// Each test loads the library afresh and unloads it afterwards. The change of current folder lasts
// beyond the test, since it belongs to the process.
class K2DWithKBitmap : public ::testing::Test {
protected:
    void SetUp() override {
        // The library finds "Engine/kbitmap.dll" below the current folder, as
        // in the game folder.
        ASSERT_EQ(::chdir(BULWARK_DIST_DIR), 0);
        module_ = kplat::loadModule(BULWARK_ENGINE_DIR "/k2dlib.dll");
        ASSERT_NE(module_, nullptr) << kplat::lastModuleError();
        // ASSERT_NE leaves only this lambda, so the remaining names are still tried and each
        // missing one is reported. The failure is fatal all the same, and gtest then skips the
        // test body.
        auto bind = [&](auto& field, const char* name) {
            // field is a reference, and the cast needs the plain pointer type behind it.
            field = reinterpret_cast<std::remove_reference_t<decltype(field)>>(kplat::findSymbol(module_, name));
            ASSERT_NE(field, nullptr) << name;
        };
        bind(k.initWindowMode, "klInitWindowMode");
        bind(k.initFullscreenMode, "klInitFullscreenMode");
        bind(k.release, "klRelease");
        bind(k.getProjectDir, "klGetProjectDir");
        bind(k.loadBitmapFile, "klLoadBitmapFile");
        bind(k.loadBitmapAlphaFile, "klLoadBitmapAlphaFile");
        bind(k.createBitmap, "klCreateBitmap");
        bind(k.releaseBitmap, "klReleaseBitmap");
        bind(k.drawBitmap, "klDrawBitmap");
        bind(k.drawBitmapAlpha, "klDrawBitmapAlpha");
        bind(k.drawText, "klDrawText");
        bind(k.drawTextEx, "klDrawTextEx");
        bind(k.drawTextGDI, "klDrawTextGDI");
        bind(k.drawLine, "klDrawLine");
        bind(k.drawEllipse, "klDrawEllipse");
        bind(k.drawRect, "klDrawRect");
        bind(k.prepareBuffer, "klPrepareBuffer");
        bind(k.showBuffer, "klShowBuffer");
        bind(k.setGamma, "klSetGamma");
        bind(k.getParam, "klDX7GetParam");
        bind(k.loadBitmapRes, "klLoadBitmapRes");
        bind(k.loadBitmapAlphaRes, "klLoadBitmapAlphaRes");
    }
    void TearDown() override {
        // gtest runs TearDown even when SetUp stopped early, so the module may still be null.
        if (module_ != nullptr) kplat::unloadModule(module_);
    }

    static std::string corpus(const char* relative) { return std::string(BULWARK_TESTDATA "/images/") + relative; }

    // Draws every mode once with the loaded pictures and presents the frame.
    void drawEveryMode(KlBitmap* picture, KlBitmap* photo, KlBitmap* alpha, KlBitmap* font) {
        k.prepareBuffer(1, 0x203040);
        k.drawBitmap(0, 0, photo, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, KL_ALPHA_OPAQUE, 0, nullptr);
        k.drawBitmap(10, 10, picture, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, KL_ALPHA_OPAQUE, 1, nullptr);
        // Covers the levels strictly between invisible and opaque, with the colour key on for odd
        // levels and off for even ones. The patches start at x 4 to 120.
        for (int level = 1; level <= 30; ++level)
            k.drawBitmap(level * 4, 80, picture, 0, 0, 40, 40, level, level & 1, nullptr);
        // The mode also sets the position: 257 draws at x 57, and the next modes follow one pixel
        // further right each.
        for (int mode : {KL_BLEND_ADD, KL_BLEND_MULTIPLY, KL_BLEND_MULTIPLY2X})
            k.drawBitmap(mode - 200, 120, picture, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, mode, 1, nullptr);
        k.drawBitmapAlpha(150, 20, picture, alpha, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, nullptr);
        // Clipped on two sides: 30 columns fall off the left, and the 64 rows from y 200 run past
        // the frame's height of 240.
        k.drawBitmap(-30, 200, picture, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, KL_BLEND_ALPHAMAP, 0, nullptr);
        k.drawText(5, 220, "Bulwark 42", font, KL_ALPHA_OPAQUE, 1, nullptr);
        const KlTextBox box{5, 150, 12, 3};
        k.drawTextEx(&box, 0, "word wrapped text in a box", font, 1, 16, 0, nullptr);
        k.drawTextGDI(200, 200, "system font", 0xFFFF00, nullptr);
        k.drawLine(0, 0, 319, 239, 0xFF0000, nullptr);
        k.drawEllipse(250, 10, 310, 60, 0x00FF00, nullptr);
        // Drawn into the photo rather than the frame. The photo is 160 x 120, so this rectangle
        // lies wholly outside it and must be clipped away without writing.
        k.drawRect(260, 180, 300, 220, 0x0000FF, photo);
        // Success is 0 here, unlike the init and release calls, which return 1.
        EXPECT_EQ(k.showBuffer(), 0);
    }

    Api k{};
    kplat::Module* module_ = nullptr;
};

TEST_F(K2DWithKBitmap, LoadsDrawsPresentsAndReleasesInBothDepths) {
    // Both passes use the same loaded library, so the second also proves that it can be opened
    // again after a release.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "window, 32 bits" : "fullscreen, 16 bits");
        ASSERT_EQ(pass == 0 ? k.initWindowMode(0, 0, 320, 240, 0, nullptr) : k.initFullscreenMode(320, 240, 0, nullptr),
                  1);
        // This flag is added for the 16-bit pass only.
        const uint32_t dither = pass == 1 ? 4 : 0;
        KlBitmap* picture = k.loadBitmapFile(corpus("bmp/bmpsuite/g/rgb24.bmp").c_str(), 0, 0, 0x000000, 1 | dither);
        KlBitmap* paletted = k.loadBitmapFile(corpus("bmp/bmpsuite/g/pal8.bmp").c_str(), 0, 0, 0, 0);
        // A requested size replaces the file's own, while 0, 0 keeps it. The width and height
        // checks below cover both cases.
        KlBitmap* photo = k.loadBitmapFile(corpus("jpeg/libjpeg-turbo/testorig.jpg").c_str(), 160, 120, 0, dither);
        // Any picture will do as a font here, provided it has the size of 31 x 5 cells of 8 x 12;
        // the glyphs' look is not checked.
        KlBitmap* font = k.loadBitmapFile(corpus("bmp/bmpsuite/g/rgb24.bmp").c_str(), 31 * 8, 5 * 12, 0, 0);
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(paletted, nullptr);
        ASSERT_NE(photo, nullptr);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(picture->width, 127);
        EXPECT_EQ(picture->height, 64);
        EXPECT_EQ(photo->width, 160);
        EXPECT_EQ(photo->height, 120);
        // The alpha values go into the bitmap passed in, and that same pointer comes back. alpha
        // is therefore no separate object to release, and drawEveryMode receives one bitmap under
        // two names.
        KlBitmap* alpha = k.loadBitmapAlphaFile(corpus("bmp/bmpsuite/g/pal8gs.bmp").c_str(), picture, 0, 0);
        EXPECT_EQ(alpha, picture);
        // A file that cannot be decoded must yield null and leave the library usable for the
        // drawing that follows.
        EXPECT_EQ(k.loadBitmapFile(corpus("bmp/bmpsuite/b/badheight.bmp").c_str(), 0, 0, 0, 0), nullptr);
        k.setGamma(20, 0, -20);
        for (int frame = 0; frame < 3; ++frame) drawEveryMode(picture, photo, alpha, font);
        // One bitmap is released by hand, while picture, photo and font are left to release(), so
        // both ways of freeing are exercised.
        k.releaseBitmap(paletted);
        EXPECT_EQ(k.release(), 1);
    }
    char dir[4096];
    // Asked after release, so the answer must not depend on an open window.
    ASSERT_EQ(k.getProjectDir(dir, sizeof dir), 1);
    EXPECT_EQ(std::string(dir), BULWARK_DIST_DIR);  // the parent of the Engine folder
}

TEST_F(K2DWithKBitmap, APictureLoadsPixelForPixelIn32Bits) {
    // The 128 x 64 window is just large enough for the 127 x 64 picture, so nothing is clipped.
    ASSERT_EQ(k.initWindowMode(0, 0, 128, 64, 0, nullptr), 1);
    KlBitmap* picture = k.loadBitmapFile(corpus("bmp/bmpsuite/g/rgb24.bmp").c_str(), 0, 0, 0, 0);
    ASSERT_NE(picture, nullptr);
    k.drawBitmap(0, 0, picture, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, KL_ALPHA_OPAQUE, 0, nullptr);
    std::ifstream in(corpus("ref/bmp/bmpsuite/g/rgb24.bmp.rgba"), std::ios::binary);
    const std::vector<uint8_t> ref((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Four bytes per pixel, 32512 in total. A missing or short reference file stops the test here,
    // before the loop would read past its end.
    ASSERT_EQ(ref.size(), 127u * 64 * 4);
    // The frame is read from the back buffer without being presented first.
    auto* back = static_cast<kplat::Surface*>(k.getParam(KL_PARAM_BACKBUFFER));
    uint8_t* pixels = nullptr;
    int pitch = 0;
    ASSERT_EQ(kplat::lockSurface(back, nullptr, &pixels, &pitch), kplat::SURFACE_OK);
    // Mismatches are counted so that a bad picture gives one failure instead of thousands.
    int wrong = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 127; ++x) {
            const uint8_t* r = &ref[(y * 127 + x) * 4];
            // Reference bytes 12 34 56 become 0x123456, and their alpha byte is ignored. The
            // comparison takes the whole 32-bit pixel, so the buffer's top byte has to be zero as
            // well.
            const uint32_t expected = uint32_t(r[0]) << 16 | uint32_t(r[1]) << 8 | r[2];
            // pitch counts bytes, so the row's address is worked out on the byte pointer before
            // the cast to pixels.
            wrong += reinterpret_cast<const uint32_t*>(pixels + pitch * y)[x] != expected;
        }
    kplat::unlockSurface(back);
    EXPECT_EQ(wrong, 0);
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(K2DWithKBitmap, LoadsTheProgramsResources) {
    // The three buffers live until the test ends, so the resource bytes outlast the loads that use
    // them.
    const std::vector<uint8_t> bmp = fileBytes(corpus("bmp/bmpsuite/g/rgb24.bmp"));
    const std::vector<uint8_t> jpeg = fileBytes(corpus("jpeg/libjpeg-turbo/testorig.jpg"));
    const std::vector<uint8_t> grey = fileBytes(corpus("bmp/bmpsuite/g/pal8gs.bmp"));
    ASSERT_TRUE(kplat::registerBmpFileAsBitmap(nullptr, "TEST_PICTURE", bmp.data(), bmp.size()));
    // The JPEG is registered as raw bytes under a type name of its own, and the load below must
    // ask for that same type.
    ASSERT_TRUE(kplat::registerResource(nullptr, "TEST_PHOTO", "JPEG", jpeg.data(), jpeg.size()));
    ASSERT_TRUE(kplat::registerBmpFileAsBitmap(nullptr, "TEST_GREY", grey.data(), grey.size()));
    ASSERT_EQ(k.initWindowMode(0, 0, 64, 64, 0, nullptr), 1);
    KlBitmap* picture = k.loadBitmapRes("TEST_PICTURE", 0, "BITMAP", 0, 0, 0, 0);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 127);
    KlBitmap* photo = k.loadBitmapRes("TEST_PHOTO", 1, "JPEG", 32, 32, 0, 1);
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->width, 32);
    // As with files, the alpha picture is merged into the given bitmap, which is returned.
    EXPECT_EQ(k.loadBitmapAlphaRes("TEST_GREY", 0, "BITMAP", picture, 0, 0), picture);
    // A name that was never registered gives null.
    EXPECT_EQ(k.loadBitmapRes("NO_SUCH", 0, "BITMAP", 0, 0, 0, 0), nullptr);
    EXPECT_EQ(k.release(), 1);
}

}  // namespace
