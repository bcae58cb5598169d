// The GL context on a real X display (Xvfb with Mesa in CI). Every test skips
// when there is no display or the display offers no GL.
#include "kplat/gl_context.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gl_display.h"
#include "kplat/frame_capture.h"
#include "kplat/testing.h"
#include "kplat/window.h"
#include "temp_folder.h"

namespace {

uint32_t get32(const std::string& s, std::size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s[at + i]);
    return v;
}

// 0x00RRGGBB of pixel (x, y) (top-left origin) of a 24-bit BMP.
uint32_t bmpPixel(const std::string& bmp, int x, int y) {
    const int width = static_cast<int>(get32(bmp, 18));
    const int height = static_cast<int>(get32(bmp, 22));
    const int row = (width * 3 + 3) & ~3;
    const std::size_t at = get32(bmp, 10) + static_cast<std::size_t>(row) * (height - 1 - y) + 3 * x;
    return (uint32_t(uint8_t(bmp[at + 2])) << 16) | (uint32_t(uint8_t(bmp[at + 1])) << 8) | uint8_t(bmp[at]);
}

class GlContextTest : public ::testing::Test {
protected:
    void SetUp() override { BULWARK_REQUIRE_GL_DISPLAY(); }

    void open(int width, int height) {
        window_ = kplat::createWindow(40, 40, width, height, false, "gl", kplat::WINDOW_OPENGL);
        ASSERT_NE(window_, nullptr);
        kplat::showWindow(window_);
        context_ = kplat::createGlContext(window_, &info_);
        ASSERT_NE(context_, nullptr);
    }

    void TearDown() override {
        kplat::destroyGlContext(context_);
        kplat::destroyWindow(window_);
        unsetenv("KPLAT_CAPTURE_FRAMES");
        kplat::resetCaptureFromEnvironment();
    }

    kplat::Window* window_ = nullptr;
    kplat::GlContext* context_ = nullptr;
    kplat::GlFormatInfo info_{};
};

TEST_F(GlContextTest, GivesADoubleBufferedContextAndDescribesIt) {
    open(64, 32);
    EXPECT_TRUE(info_.doubleBuffer);
    EXPECT_GE(info_.colorBits, 16);
    EXPECT_GT(info_.depthBits, 0) << "a depth buffer is asked for and Mesa has one";
    EXPECT_STREQ(reinterpret_cast<const char*>(glGetString(GL_RENDERER)), info_.renderer);
    const bool mesaSoftware = std::strstr(info_.renderer, "llvmpipe") || std::strstr(info_.renderer, "softpipe");
    if (mesaSoftware) {
        EXPECT_TRUE(info_.software);
    }
    const kplat::GlViewport vp = kplat::glFrameViewport(context_);
    EXPECT_EQ(vp.width, 64);
    EXPECT_EQ(vp.height, 32);
    EXPECT_TRUE(kplat::makeGlCurrent(nullptr));
    EXPECT_TRUE(kplat::makeGlCurrent(context_));
}

TEST_F(GlContextTest, SwapCapturesTheFrameTopRowFirst) {
    TempFolder dir;
    setenv("KPLAT_CAPTURE_FRAMES", dir.path().c_str(), 1);
    kplat::resetCaptureFromEnvironment();
    open(16, 8);
    glViewport(0, 0, 16, 8);
    glClearColor(0.0f, 0.0f, 1.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 7, 16, 1);  // the top row in GL's bottom-up rows
    glClearColor(1.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    kplat::swapGlBuffers(context_);
    const std::string bmp = dir.read("frame_000001.bmp");
    ASSERT_NE(bmp, "<missing>");
    EXPECT_EQ(get32(bmp, 18), 16u);
    EXPECT_EQ(get32(bmp, 22), 8u);
    EXPECT_EQ(bmpPixel(bmp, 3, 0), 0xFF0000u);
    EXPECT_EQ(bmpPixel(bmp, 3, 1), 0x0000FFu);
    EXPECT_EQ(bmpPixel(bmp, 15, 7), 0x0000FFu);
}

TEST_F(GlContextTest, GammaInSoftwareBrightensTheFrameAndKeepsTheCallersState) {
    TempFolder dir;
    setenv("KPLAT_CAPTURE_FRAMES", dir.path().c_str(), 1);
    kplat::resetCaptureFromEnvironment();
    open(8, 8);
    uint16_t ramp[256];
    for (int i = 0; i < 256; ++i) ramp[i] = static_cast<uint16_t>(i < 128 ? i * 2 * 257 : 65535);
    uint16_t identity[256];
    for (int i = 0; i < 256; ++i) identity[i] = static_cast<uint16_t>(i * 257);
    ASSERT_TRUE(kplat::setGlGammaRamp(context_, ramp, identity, identity));
    EXPECT_TRUE(kplat::isGlGammaInSoftware(context_));
    glViewport(0, 0, 8, 8);
    glClearColor(64 / 255.0f, 64 / 255.0f, 64 / 255.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    kplat::swapGlBuffers(context_);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_PROJECTION);
    const std::string bmp = dir.read("frame_000001.bmp");
    ASSERT_NE(bmp, "<missing>");
    EXPECT_EQ(bmpPixel(bmp, 4, 4), 0x804040u);  // red doubled, the others as they were
}

// What reaches the window: the frame through the ramp, 1:1 and shown scaled
// into a letterbox whose bars are black whatever the drawable held. Mesa's
// software rasterisers swap by copying the back buffer to the window, so the
// back buffer still holds the shown frame after the swap and is read back.
TEST_F(GlContextTest, TheShownFrameIsTheRampedFrameOneToOneAndScaled) {
    uint16_t invert[256], identity[256];
    for (int i = 0; i < 256; ++i) {
        invert[i] = static_cast<uint16_t>((255 - i) * 257);
        identity[i] = static_cast<uint16_t>(i * 257);
    }
    auto ramped = [](uint32_t p) { return (p & 0x00FFFFu) | ((255 - ((p >> 16) & 255)) << 16); };
    // 8 x 4 frame pixels, bottom row first as GL has them, each its own colour.
    auto pattern = [](int x, int y) {
        return 0xFF000000u | uint32_t(x * 31 + y * 7) << 16 | uint32_t(x * 20) << 8 | y * 60;
    };
    std::vector<uint32_t> frame(8 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) frame[y * 8 + x] = pattern(x, y);
    auto drawFrame = [&](int drawableW, int drawableH) {
        glViewport(0, 0, drawableW, drawableH);
        glClearColor(0.2f, 0.6f, 1.0f, 0.0f);  // left over where the bars go
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glViewport(0, 0, 8, 4);
        glRasterPos2f(-1.0f, -1.0f);
        glDrawPixels(8, 4, GL_BGRA, GL_UNSIGNED_BYTE, frame.data());
    };
    auto shown = [](int w, int h) {
        std::vector<uint32_t> front(static_cast<std::size_t>(w) * h);
        glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, front.data());
        for (uint32_t& p : front) p &= 0x00FFFFFFu;
        return front;
    };

    open(8, 4);
    if (!info_.software) GTEST_SKIP() << "only a software rasteriser keeps the shown frame in the back buffer";
    ASSERT_TRUE(kplat::setGlGammaRamp(context_, invert, identity, identity));
    drawFrame(8, 4);
    kplat::swapGlBuffers(context_);
    std::vector<uint32_t> front = shown(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(front[y * 8 + x], ramped(pattern(x, y))) << x << "," << y;
    kplat::destroyGlContext(context_);
    kplat::destroyWindow(window_);

    // An 8 x 4 frame fits 20 x 8 at twice its size, two columns of bars each side.
    open(20, 8);
    kplat::setLogicalSize(window_, 8, 4);
    ASSERT_TRUE(kplat::setGlGammaRamp(context_, invert, identity, identity));
    for (bool withRamp : {true, false}) {
        SCOPED_TRACE(withRamp ? "through the ramp" : "identity ramp");
        if (!withRamp) {
            ASSERT_TRUE(kplat::setGlGammaRamp(context_, identity, identity, identity));
        }
        drawFrame(20, 8);
        kplat::swapGlBuffers(context_);
        front = shown(20, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 20; ++x) {
                const uint32_t p = pattern((x - 2) / 2, y / 2) & 0x00FFFFFFu;
                const uint32_t expected = x < 2 || x >= 18 ? 0 : withRamp ? ramped(p) : p;
                EXPECT_EQ(front[y * 20 + x], expected) << x << "," << y;
            }
    }
}

}  // namespace
