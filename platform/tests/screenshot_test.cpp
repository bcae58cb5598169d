// Screenshots: the next shown frame, after the gamma ramp, as a PNG file; a
// file that cannot be written is reported, not left half made.
#include "kplat/screenshot.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <vector>

#include "kplat/display.h"
#include "kplat/surface.h"
#include "kplat/surface_draw.h"
#include "kplat/window.h"
#include "temp_folder.h"

namespace {

using namespace kplat;

// Decodes through libpng's simplified reader, which needs the struct zeroed and its version set
// first. On failure the result is empty and width and height are left alone, so a caller that
// starts them at zero can tell before indexing the pixels.
std::vector<uint8_t> readRgb(const std::string& path, int* width, int* height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    return rgb;
}

TEST(Screenshot, TheNextShownFrameIsWrittenThroughTheRampAndOnlyOnce) {
    TempFolder temp;
    Window* window = createWindow(0, 0, 4, 2, false, "shot");
    ASSERT_NE(window, nullptr);
    Display* display = createDisplay(true);
    ASSERT_EQ(setNormalMode(display, window), SURFACE_OK);
    Surface* back = createSurface(4, 2, FORMAT_XRGB8888, SurfaceMemory::System);
    fillRect(back, nullptr, 0x00804020);
    // Covers just the bottom right pixel of the 4 x 2 surface, so the first and last pixels of the
    // file have different known colours and a flipped or shifted picture is noticed.
    const SurfaceRect corner{3, 1, 4, 2};
    fillRect(back, &corner, 0x00FFFFFF);
    uint16_t ramp[256], zero[256] = {};
    // Multiplying by 257 spreads 0 to 255 over 0 to 65535 (0x80 becomes 0x8080), so red and blue
    // pass unchanged while the zero ramp removes green.
    for (int i = 0; i < 256; ++i) ramp[i] = static_cast<uint16_t>(i * 257);
    ASSERT_EQ(setGammaRamp(display, ramp, zero, ramp), SURFACE_OK);  // no green

    ASSERT_EQ(presentToWindow(display, back), SURFACE_OK);
    EXPECT_EQ(screenshotState(), ScreenshotState::None) << "nothing asked, nothing written";
    const std::string path = temp / "shot.png";
    requestScreenshot(path);
    EXPECT_EQ(screenshotState(), ScreenshotState::Pending);
    ASSERT_EQ(presentToWindow(display, back), SURFACE_OK);
    std::string written;
    EXPECT_EQ(screenshotState(&written), ScreenshotState::Saved);
    EXPECT_EQ(written, path);
    int w = 0, h = 0;
    const std::vector<uint8_t> rgb = readRgb(path, &w, &h);
    ASSERT_EQ(w, 4);
    ASSERT_EQ(h, 2);
    // 0x00804020 keeps its red 0x80 and blue 0x20 and loses its green 0x40.
    EXPECT_EQ((std::vector<uint8_t>(rgb.begin(), rgb.begin() + 3)), (std::vector<uint8_t>{0x80, 0, 0x20}));
    EXPECT_EQ((std::vector<uint8_t>(rgb.end() - 3, rgb.end())), (std::vector<uint8_t>{0xFF, 0, 0xFF}));

    // The next frames write nothing more.
    std::filesystem::remove(path);
    ASSERT_EQ(presentToWindow(display, back), SURFACE_OK);
    EXPECT_FALSE(std::filesystem::exists(path));

    // A folder that is not there: reported, and nothing is left behind.
    requestScreenshot(temp / "missing/shot.png");
    ASSERT_EQ(presentToWindow(display, back), SURFACE_OK);
    EXPECT_EQ(screenshotState(), ScreenshotState::Failed);
    // The first picture was removed above, so the folder is empty unless the failed request
    // created something.
    EXPECT_TRUE(std::filesystem::is_empty(temp.path()));

    // Released in the reverse order of creation: surface, display, then window.
    releaseSurface(back);
    releaseDisplay(display);
    destroyWindow(window);
}

TEST(Screenshot, UnusableFramesAreRefused) {
    TempFolder temp;
    const uint32_t pixel = 0;
    EXPECT_FALSE(writePng(temp / "a.png", nullptr, 1, 1, 4));
    EXPECT_FALSE(writePng(temp / "a.png", &pixel, 0, 1, 4));
    // Two pixels of four bytes need a pitch of at least 8, and 4 is given.
    EXPECT_FALSE(writePng(temp / "a.png", &pixel, 2, 1, 4)) << "a pitch shorter than a row";
    EXPECT_FALSE(writePng("", &pixel, 1, 1, 4));
    // The same pixel and path with good arguments succeed, so the refusals above come from the one
    // argument changed in each.
    EXPECT_TRUE(writePng(temp / "a.png", &pixel, 1, 1, 4));
}

}  // namespace
