// Window mode on a 16-bit desktop: the back buffer takes the desktop's 565
// format, and blends and presenting work in it.
#include "k2dlib_fixture.h"
#include "kplat/display.h"
#include "kplat/system_font.h"
#include "kplat/testing.h"

namespace {

using K2DDesktop16 = K2DTest;

// These tests run against a 16-bit desktop. Window mode is given no depth, so the 565 format has
// to come from the desktop itself. Each test draws through the exported calls, then reads raw
// 16-bit values from the back buffer, and the first one also follows a frame through to the shown
// picture.
TEST_F(K2DDesktop16, WindowModeUsesTheDesktopsFormat) {
    ASSERT_EQ(k.klInitWindowMode(0, 0, 16, 8, 0, nullptr), 1);
    EXPECT_NE(logText().find("PixelFormat : FMT16_RGB565\n"), std::string::npos);
    KlDisplayMode mode{};
    k.klGetDisplayMode(&mode);
    EXPECT_EQ(mode.bitsPerPixel, 16);
    KlBitmap* b = k.klCreateBitmap(4, 4, 0);
    uint8_t* copy = k.klLockBitmap(b);
    // The lock copy has four bytes per pixel even when the surface has two, hence the step of i *
    // 4.
    for (int i = 0; i < 16; ++i) copy[i * 4] = copy[i * 4 + 1] = copy[i * 4 + 2] = 200;
    k.klUnlockBitmap(b, 1);
    k.klPrepareBuffer(1, 0x646464);
    k.klDrawBitmap(0, 0, b, 0, 0, 4, 4, KL_BLEND_ADD, 0, nullptr);
    // 200 + 100 passes 255 in each channel, so the sum must stop at full white and not carry into
    // the neighbouring bit field.
    EXPECT_EQ(rawPixel(backBuffer(), 0, 0), 0xFFFFu);
    ASSERT_EQ(k.klShowBuffer(), 0);
    int w = 0, h = 0;
    const uint32_t* frame =
        kplat::lastShownFrame(static_cast<kplat::Display*>(k.klDX7GetParam(KL_PARAM_DEVICE)), &w, &h);
    ASSERT_NE(frame, nullptr);
    // Widening shifts the bits up and leaves the low ones zero: 31 << 3 is 0xF8 and 63 << 2 is
    // 0xFC.
    EXPECT_EQ(frame[0], 0xF8FCF8u);
    EXPECT_EQ(frame[w * h - 1], 0x606460u);  // 0x646464 in 565, widened
}

TEST_F(K2DDesktop16, SystemFontTextIn565) {
    if (!kplat::systemFontAvailable()) GTEST_SKIP() << "no system font";
    ASSERT_EQ(k.klInitWindowMode(0, 0, 60, 20, 0, nullptr), 1);
    k.klPrepareBuffer(1, 0);
    k.klDrawTextGDI(1, 1, "HH", 0xFF0000, nullptr);
    int red = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) {
            const uint32_t p = rawPixel(backBuffer(), x, y);
            // The mask 0x07FF covers the green and blue bits of 565. Darker reds at glyph edges
            // pass here but are not counted below.
            EXPECT_EQ(p & 0x07FF, 0u) << "only red is drawn";
            red += p == 0xF800;
        }
    EXPECT_GT(red, 4);
}

}  // namespace
