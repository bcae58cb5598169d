// The message loop, a caller's window, the gamma ramp and resampling on load.
#include <GL/gl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "k2dlibgl_fixture.h"
#include "kplat/frame_capture.h"
#include "kplat/gl_context.h"
#include "kplat/testing.h"
#include "kplat/window.h"

namespace {

// Counts the calls of the frame callbacks. It outlives a single test, so each test that uses it
// sets it back to 0 before opening its window.
int g_frames = 0;

// Returns 1 on calls one and two and 0 on the third, which ends the loop with the count at 3.
int32_t drawThreeFrames(uint32_t) { return ++g_frames < 3 ? 1 : 0; }

using K2DGLLoop = K2DGLTest;

TEST_F(K2DGLLoop, FrameCallbackEndsTheLoop) {
    KlCallbacks callbacks{};
    callbacks.onFrame = drawThreeFrames;
    callbacks.showCursor = 1;
    g_frames = 0;
    ASSERT_EQ(k.klInitWindowMode(0, 0, 64, 48, 0, &callbacks), 1);
    EXPECT_EQ(k.klBeginMainLoop(), 0);
    EXPECT_EQ(g_frames, 3);
}

// The limit of 20 keeps a test from looping forever when Escape has no effect; a lower final count
// shows that something other than this callback ended the loop.
int32_t countFramesUpTo20(uint32_t) { return ++g_frames < 20 ? 1 : 0; }

// A nonzero result marks the key as handled, which is what keeps Escape from quitting.
int32_t handleEveryKey(uint32_t, uint32_t) { return 1; }

// Escape from the input script at frame 3 quits: the loop ends with 0.
TEST_F(K2DGLLoop, EscapeWithoutAKeyCallbackQuits) {
    const std::string script = tempPath("escape.script");
    // The unnamed stream closes at the end of this statement, so the script is complete on disk
    // before its path is put in the environment.
    std::ofstream(script) << "frame 3 keydown ESCAPE\nframe 4 keyup ESCAPE\n";
    setenv("KPLAT_INPUT_SCRIPT", script.c_str(), 1);
    KlCallbacks callbacks{};
    callbacks.onFrame = countFramesUpTo20;
    callbacks.showCursor = 1;
    g_frames = 0;
    ASSERT_EQ(k.klInitWindowMode(0, 0, 64, 48, 0, &callbacks), 1);
    EXPECT_EQ(k.klBeginMainLoop(), 0);
    EXPECT_LT(g_frames, 20) << "Escape ended the loop before the frame callback did";
    unsetenv("KPLAT_INPUT_SCRIPT");
}

TEST_F(K2DGLLoop, HandledEscapeDoesNotQuit) {
    const std::string script = tempPath("escape.script");
    std::ofstream(script) << "frame 3 keydown ESCAPE\nframe 4 keyup ESCAPE\n";
    setenv("KPLAT_INPUT_SCRIPT", script.c_str(), 1);
    KlCallbacks callbacks{};
    callbacks.onFrame = countFramesUpTo20;
    callbacks.onKey = handleEveryKey;
    callbacks.showCursor = 1;
    g_frames = 0;
    ASSERT_EQ(k.klInitWindowMode(0, 0, 64, 48, 0, &callbacks), 1);
    EXPECT_EQ(k.klBeginMainLoop(), 0);
    EXPECT_EQ(g_frames, 20) << "only the frame callback ended the loop";
    unsetenv("KPLAT_INPUT_SCRIPT");
}

TEST_F(K2DGLLoop, CallersWindowHasNoLoop) {
    EXPECT_EQ(k.klInitWindowModeEx(nullptr, 0, 0), 0);
    kplat::Window* window = kplat::createWindow(10, 10, 96, 64, false, "host", kplat::WINDOW_OPENGL);
    ASSERT_NE(window, nullptr);
    kplat::showWindow(window);
    ASSERT_EQ(k.klInitWindowModeEx(window, 0, 0), 1) << logText();
    // The backend runs no loop for a window it was handed: the call returns -1 at once, and the
    // mode below reports the size of the caller's window.
    EXPECT_EQ(k.klBeginMainLoop(), -1);
    KlDisplayMode mode{};
    ASSERT_EQ(k.klGetDisplayMode(&mode), 1);
    EXPECT_EQ(mode.width, 96);
    EXPECT_EQ(mode.height, 64);
    // The release comes before the window check, which shows that ownership stayed with the
    // caller; the test then destroys the window itself.
    EXPECT_EQ(k.klRelease(), 1);
    kplat::Rect r{};
    EXPECT_TRUE(kplat::windowClientRect(window, &r)) << "the caller's window stays";
    kplat::destroyWindow(window);
}

// Reads one pixel of a 24-bit, bottom-up BMP as 0x00RRGGBB, with y counted from the top. A missing
// or truncated header gives 0xDEADBEEF, which no such colour can equal because its top byte is
// set. The caller keeps x and y inside the picture.
uint32_t bmpPixel(const std::string& path, int x, int y) {
    std::ifstream in(path, std::ios::binary);
    const std::string bmp((std::istreambuf_iterator<char>(in)), {});
    if (bmp.size() < 54) return 0xDEADBEEF;
    // Assembles a little-endian value from its highest byte down: bytes 20 03 00 00 (hex) give
    // 0x320, which is 800. The cast to uint8_t stops bytes above 127 from being sign-extended.
    auto get32 = [&](std::size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bmp[at + i]);
        return v;
    };
    const int width = static_cast<int>(get32(18));
    const int height = static_cast<int>(get32(22));
    // Rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, stored as 16. For pixel
    // (5, 5) of a 32 x 32 picture the offset is 26 * 96 + 15 = 2511 bytes past the start of the
    // pixels.
    const std::size_t at = get32(10) + static_cast<std::size_t>((width * 3 + 3) & ~3) * (height - 1 - y) + 3 * x;
    return (uint32_t(uint8_t(bmp[at + 2])) << 16) | (uint32_t(uint8_t(bmp[at + 1])) << 8) | uint8_t(bmp[at]);
}

TEST_F(K2DGLLoop, GammaOffsetsChangeThePresentedFrameInAWindowAndFullscreen) {
    const std::string frames = tempPath("frames");
    setenv("KPLAT_CAPTURE_FRAMES", frames.c_str(), 1);
    kplat::resetCaptureFromEnvironment();
    for (const bool fullscreen : {false, true}) {
        SCOPED_TRACE(fullscreen ? "fullscreen" : "window");
        // Both passes read captured frames 1 and 2, so capturing starts afresh for each mode.
        kplat::resetCaptureFromEnvironment();
        if (fullscreen) {
            // The first pass left its window open, so that mode is released before the backend is
            // initialized again.
            k.klRelease();
            ASSERT_EQ(k.klInitFullscreenMode(800, 600, 1, nullptr), 1) << logText();
        } else {
            openWindow(32, 32);
        }
        // The offsets are percentages of full scale for red, green and blue. Green 0 leaves 0x40
        // alone, and blue at -100 falls below zero and is held at 0.
        EXPECT_EQ(k.klSetGamma(20, 0, -100), 1);
        k.klPrepareBuffer(1, 0x404040);
        k.klShowBuffer();
        // red: trunc(64/255 * 65535 + 0.2 * 65535) >> 8 = 115; blue: 0.
        EXPECT_EQ(bmpPixel(kplat::capturedFrameFile(1), 5, 5), 0x734000u);
        EXPECT_EQ(k.klSetGamma(0, 0, 0), 1);
        k.klPrepareBuffer(1, 0x404040);
        k.klShowBuffer();
        EXPECT_EQ(bmpPixel(kplat::capturedFrameFile(2), 5, 5), 0x404040u) << "levels 0 are the identity";
    }
    // Capturing is switched off again so that later tests in this process don't write frames into
    // a folder that TearDown removes.
    unsetenv("KPLAT_CAPTURE_FRAMES");
    kplat::resetCaptureFromEnvironment();
}

TEST_F(K2DGLLoop, LoadResamplesAndOversizedImagesAreScaledIntoTheLargestTexture) {
    openWindow(200, 50);
    // The limit can be queried only with a current GL context, hence after openWindow.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // A red ramp one pixel wider than the largest texture: stored scaled, it
    // still draws the colours of its own positions.
    const int wide = maxSize + 1;
    std::vector<uint32_t> ramp(static_cast<std::size_t>(wide));
    // Red climbs from 0 at the first column to exactly 255 at the last.
    for (int x = 0; x < wide; ++x) ramp[x] = static_cast<uint32_t>(x * 255 / (wide - 1)) << 16;
    const std::string path = tempPath("wide.bmp");
    writeBmp(path, wide, 1, ramp);
    KlBitmap* b = k.klLoadBitmapFile(path.c_str(), 0, 0, 0xFFFFFFFF, 0);
    ASSERT_NE(b, nullptr) << logText();
    // The bitmap reports the picture's own width, not that of the smaller texture holding it.
    EXPECT_EQ(b->width, wide);
    k.klPrepareBuffer(1, 0);
    k.klDrawBitmap(0, 0, b, wide / 2, 0, 100, 1, 31, 0, nullptr);
    // With a limit of 2048, wide is 2049 and source column 1024 holds 1024 * 255 / 2048 = 127, or
    // 0x7F. The tolerance of 2 allows for rounding when the ramp is scaled.
    EXPECT_LE(channelDistance(framePixel(0, 0), 0x7F0000), 2) << std::hex << framePixel(0, 0);
    EXPECT_LE(channelDistance(framePixel(99, 0), ramp[wide / 2 + 99]), 2);

    const std::string small = tempPath("small.bmp");
    writeBmp(small, 20, 10, std::vector<uint32_t>(200, 0x00FF00));
    KlBitmap* resampled = k.klLoadBitmapFile(small.c_str(), 64, 0, 0, 0);
    ASSERT_NE(resampled, nullptr);
    EXPECT_EQ(resampled->width, 64);
    EXPECT_EQ(resampled->height, 10) << "a zero height keeps the image's own";
    EXPECT_NE(logText().find("LoadBitmapFile : " + small + " : W:64 H:10\n"), std::string::npos) << logText();
}

}  // namespace

namespace {

TEST_F(K2DGLLoop, FullscreenDrawsTheFixedFramePixelForPixel) {
    const std::string frames = tempPath("frames");
    setenv("KPLAT_CAPTURE_FRAMES", frames.c_str(), 1);
    kplat::resetCaptureFromEnvironment();
    ASSERT_EQ(k.klInitFullscreenMode(800, 600, 1, nullptr), 1) << logText();
    const std::string log = logText();
    // If the Ok line is absent, find returns npos, the largest value, and the comparison fails.
    EXPECT_LT(log.find("InitializeFullScreenMode: Ok\n"), log.find("Color bits: = ")) << log;
    KlDisplayMode mode{};
    ASSERT_EQ(k.klGetDisplayMode(&mode), 1);
    EXPECT_EQ(mode.fullscreen, 1);
    EXPECT_EQ(mode.width, 800);
    EXPECT_EQ(mode.height, 600);
    k.klPrepareBuffer(1, 0x000040);
    k.klDrawRect(10, 10, 20, 20, 0xFF0000, nullptr);
    // Right and bottom edges are exclusive, so this covers columns 790 to 799 and rows 590 to 599,
    // ending in the frame's last pixel. The checks below probe the first pixel inside and the
    // nearest one outside the rectangles.
    k.klDrawRect(790, 590, 800, 600, 0x00FF00, nullptr);
    k.klShowBuffer();
    const std::string shot = kplat::capturedFrameFile(1);
    EXPECT_EQ(bmpPixel(shot, 10, 10), 0xFF0000u);
    EXPECT_EQ(bmpPixel(shot, 20, 20), 0x000040u);
    EXPECT_EQ(bmpPixel(shot, 799, 599), 0x00FF00u);
    EXPECT_EQ(bmpPixel(shot, 789, 589), 0x000040u);
    unsetenv("KPLAT_CAPTURE_FRAMES");
    kplat::resetCaptureFromEnvironment();
}

}  // namespace
