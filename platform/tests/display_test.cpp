/*
 * Takes a window and a display from creation to the frame shown, in exclusive mode, in normal mode
 * and after an expose. A test makes the window first, then the display, and binds the two with a
 * mode call before anything can be presented. Results are read from surface memory under a lock or
 * from the last shown frame, where the gamma ramp and pixel conversion have been applied. The
 * expose test compares captured frame files, a switch kept in the process environment, so it puts
 * that back at its end.
 */
#include "kplat/display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "kplat/surface.h"
#include "kplat/testing.h"
#include "kplat/window.h"

using namespace kplat;

namespace {

// The value comes back raw in the surface's own format: a 16-bit pixel is widened with zeros, not
// converted to 32-bit colour.
uint32_t firstPixel(Surface* s) {
    uint8_t* p = nullptr;
    int pitch = 0;
    EXPECT_EQ(lockSurface(s, nullptr, &p, &pitch), SURFACE_OK);
    const uint32_t v =
        surfaceFormat(s).bitsPerPixel == 32 ? *reinterpret_cast<uint32_t*>(p) : *reinterpret_cast<uint16_t*>(p);
    unlockSurface(s);
    return v;
}

class DisplayTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The display goes first because the mode calls have tied it to the window.
        releaseDisplay(display_);
        destroyWindow(window_);
    }
    Display* display_ = nullptr;
    Window* window_ = nullptr;
};

TEST_F(DisplayTest, ExclusiveModeFlipsAndShowsThroughTheGammaRamp) {
    window_ = createFullscreenWindow(8, 4, "test");
    ASSERT_NE(window_, nullptr);
    display_ = createDisplay(false);
    EXPECT_EQ(setDisplayMode(display_, 8, 4, 16), SURFACE_ERR_INVALID);  // no exclusive mode yet
    ASSERT_EQ(setExclusiveMode(display_, window_), SURFACE_OK);
    EXPECT_EQ(setDisplayMode(display_, 8, 4, 24), SURFACE_ERR_UNSUPPORTED);
    ASSERT_EQ(setDisplayMode(display_, 8, 4, 32), SURFACE_OK);
    Surface* primary = createPrimarySurface(display_);
    Surface* back = attachedBackBuffer(display_);
    ASSERT_NE(primary, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(hasGammaControl(display_));
    EXPECT_EQ(lastShownFrame(display_, nullptr, nullptr), nullptr);

    fillRect(back, nullptr, 0x00804020);
    ASSERT_EQ(flipPrimary(display_, false), SURFACE_OK);
    EXPECT_EQ(firstPixel(primary), 0x00804020u);  // the pixels changed places
    // The back buffer now reads what the primary held, which is zero because nothing was drawn
    // there.
    EXPECT_EQ(firstPixel(back), 0u);
    int w = 0, h = 0;
    const uint32_t* frame = lastShownFrame(display_, &w, &h);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(frame[0], 0x00804020u);

    // Red and blue map to full and green to zero for any input, so 0x80, 0x40, 0x20 must be shown
    // as 0xFF, 0x00, 0xFF.
    uint16_t ramp[256], zero[256] = {};
    for (int i = 0; i < 256; ++i) ramp[i] = 65535;
    ASSERT_EQ(setGammaRamp(display_, ramp, zero, ramp), SURFACE_OK);
    fillRect(back, nullptr, 0x00804020);
    ASSERT_EQ(flipPrimary(display_, true), SURFACE_OK);
    EXPECT_EQ(lastShownFrame(display_, nullptr, nullptr)[0], 0x00FF00FFu);

    loseDisplaySurfaces();
    EXPECT_EQ(flipPrimary(display_, false), SURFACE_ERR_LOST);
    // Both surfaces of the flip pair are restored before flipping works again.
    restoreSurface(primary);
    restoreSurface(back);
    EXPECT_EQ(flipPrimary(display_, false), SURFACE_OK);
}

TEST_F(DisplayTest, NormalModeCopiesIntoTheClientArea) {
    window_ = createWindow(0, 0, 6, 3, false, "test");
    ASSERT_NE(window_, nullptr);
    display_ = createDisplay(true);
    ASSERT_EQ(setNormalMode(display_, window_), SURFACE_OK);
    EXPECT_EQ(setExclusiveMode(display_, window_), SURFACE_ERR_INVALID);  // not a fullscreen window
    Surface* primary = createPrimarySurface(display_);
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(surfaceWidth(primary), 6);
    EXPECT_EQ(surfaceMemory(primary), SurfaceMemory::System);  // emulation only
    EXPECT_FALSE(hasGammaControl(display_));
    // A 16-bit back buffer on a 32-bit desktop is converted on the way.
    Surface* back = createSurface(6, 3, FORMAT_RGB565, SurfaceMemory::System);
    fillRect(back, nullptr, 0xF800);
    ASSERT_EQ(presentToWindow(display_, back), SURFACE_OK);
    int w = 0, h = 0;
    const uint32_t* frame = lastShownFrame(display_, &w, &h);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 3);
    // Index 17 is the last pixel of 6 x 3, so the whole area was copied. Red 31 becomes 31 << 3 =
    // 0xF8 here, with the low bits left at zero.
    EXPECT_EQ(frame[17], 0x00F80000u);
    EXPECT_EQ(flipPrimary(display_, false), SURFACE_ERR_INVALID);
    releaseSurface(back);
}

TEST_F(DisplayTest, AnExposeShowsTheLastFrameAgain) {
    const std::string folder = ::testing::TempDir() + "kplat_expose_frames";
    setenv("KPLAT_CAPTURE_FRAMES", folder.c_str(), 1);
    resetCaptureFromEnvironment();
    window_ = createWindow(0, 0, 6, 3, false, "expose", 0);
    ASSERT_NE(window_, nullptr);
    display_ = createDisplay(true);
    ASSERT_EQ(setNormalMode(display_, window_), SURFACE_OK);
    exposeWindow(window_);  // nothing shown yet: nothing to show again
    Surface* back = createSurface(6, 3, FORMAT_XRGB8888, SurfaceMemory::System);
    fillRect(back, nullptr, 0x123456);
    ASSERT_EQ(presentToWindow(display_, back), SURFACE_OK);
    // The window is drawn again from the frame kept, with no new frame from the game.
    fillRect(back, nullptr, 0xFFFFFF);
    // The back buffer is white by now, so a redraw that read it again would differ from the first
    // file.
    exposeWindow(window_);
    const auto slurp = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string first = slurp(capturedFrameFile(1));
    // A missing file also reads as empty, and two empty strings would pass the comparison below.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(slurp(capturedFrameFile(2)), first);
    EXPECT_TRUE(slurp(capturedFrameFile(3)).empty()) << "the expose before the first frame showed nothing";
    releaseSurface(back);
    unsetenv("KPLAT_CAPTURE_FRAMES");
    resetCaptureFromEnvironment();
}

}  // namespace
