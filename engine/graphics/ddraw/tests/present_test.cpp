// Presenting frames: window copies and fullscreen flips, the gamma ramp, frame
// capture, and golden frames of keyed, additive and alpha-mapped drawing in
// both depths.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "k2dlib_fixture.h"
#include "kplat/display.h"
#include "kplat/frame_capture.h"
#include "kplat/testing.h"

namespace fs = std::filesystem;

namespace {

// Reads frames back from the display instead of the back buffer, so the checks cover presentation
// as well as drawing.
class K2DPresent : public K2DTest {
protected:
    // The last frame shown, as 0x00RRGGBB.
    std::vector<uint32_t> shown(int* w = nullptr, int* h = nullptr) {
        int fw = 0, fh = 0;
        const uint32_t* frame =
            kplat::lastShownFrame(static_cast<kplat::Display*>(k.klDX7GetParam(KL_PARAM_DEVICE)), &fw, &fh);
        if (w) *w = fw;
        if (h) *h = fh;
        // The pixels are copied, so a test's frame does not depend on the display's buffer; with
        // no frame shown the result is empty.
        return frame ? std::vector<uint32_t>(frame, frame + fw * fh) : std::vector<uint32_t>();
    }

    // Creates a w by h bitmap and asks colour(x, y) for each pixel as 0x00RRGGBB.
    template <typename F>
    KlBitmap* bitmap(int w, int h, F colour) {
        KlBitmap* b = k.klCreateBitmap(static_cast<uint16_t>(w), static_cast<uint16_t>(h), 0);
        uint8_t* copy = k.klLockBitmap(b);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t c = colour(x, y);
                // The locked copy has four bytes a pixel, red first, and rows with no padding,
                // unlike the blue-first BMP layout.
                uint8_t* p = copy + (y * w + x) * 4;
                p[0] = static_cast<uint8_t>(c >> 16);
                p[1] = static_cast<uint8_t>(c >> 8);
                p[2] = static_cast<uint8_t>(c);
                p[3] = static_cast<uint8_t>((x + y) % 32);  // alpha map levels, where there is one
            }
        k.klUnlockBitmap(b, 1);
        return b;
    }
};

TEST_F(K2DPresent, WindowModeShowsTheBackBuffer) {
    ASSERT_EQ(k.klInitWindowMode(5, 5, 8, 4, 0, nullptr), 1);
    EXPECT_EQ(k.klPrepareBuffer(0, 0xFFFFFF), 0);  // no clear: nothing changes
    // The back buffer starts out black, so a clear done despite the 0 argument would show up as
    // white here.
    EXPECT_EQ(rawPixel(backBuffer(), 0, 0), 0u);
    k.klPrepareBuffer(1, 0x102030);
    k.klDrawPoint(7, 3, 0xFFFFFF, nullptr);
    ASSERT_EQ(k.klShowBuffer(), 0);
    int w = 0, h = 0;
    const std::vector<uint32_t> frame = shown(&w, &h);
    ASSERT_EQ(w, 8);
    ASSERT_EQ(h, 4);
    EXPECT_EQ(frame[0], 0x102030u);
    // Index 31 is the point drawn at (7, 3): 3 * 8 + 7.
    EXPECT_EQ(frame[31], 0xFFFFFFu);
}

TEST_F(K2DPresent, GammaRampAppliesToWindowAndFullscreenFrames) {
    for (const bool fullscreen : {false, true}) {
        SCOPED_TRACE(fullscreen ? "fullscreen" : "window");
        // Ends the window mode of the first pass before fullscreen starts; on the first pass
        // nothing has been initialised yet.
        k.klRelease();
        if (fullscreen) {
            // The third argument selects 32 bits, so the expected colours are not rounded to 565.
            ASSERT_EQ(k.klInitFullscreenMode(4, 2, 1, nullptr), 1);
        } else {
            ASSERT_EQ(k.klInitWindowMode(5, 5, 4, 2, 0, nullptr), 1);
        }
        // Level 0 leaves colours alone, 100 drives them to white and -100 to black, and levels
        // beyond those are clamped. Level 10 adds about a tenth of the full range: 0x40 (64)
        // becomes 0x59 (89) and 0x80 (128) becomes 0x9A (154).
        struct {
            int level;
            uint32_t expected;
        } cases[] = {{0, 0x406080}, {100, 0xFFFFFF}, {250, 0xFFFFFF}, {-100, 0x000000}, {-400, 0}, {10, 0x59799A}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.level);
            EXPECT_EQ(k.klSetGamma(c.level, c.level, c.level), 0);  // the display's status: OK
            // Drawn anew for each level, so every expected value is worked out from the same base
            // colour.
            k.klPrepareBuffer(1, 0x406080);
            ASSERT_EQ(k.klShowBuffer(), 0);
            const std::vector<uint32_t> frame = shown();
            ASSERT_EQ(frame.size(), 8u);
            EXPECT_EQ(frame[5], c.expected);
        }
    }
}

TEST_F(K2DPresent, FlipAfterLostSurfacesRestoresThem) {
    ASSERT_EQ(k.klInitFullscreenMode(4, 2, 0, nullptr), 1);
    kplat::loseDisplaySurfaces();
    EXPECT_EQ(k.klShowBuffer(), 0);  // the restore's status; the frame is dropped
    k.klPrepareBuffer(1, 0xFFFFFF);
    EXPECT_EQ(k.klShowBuffer(), 0);
    EXPECT_EQ(shown()[0], 0xF8FCF8u);  // 565 white widened for the window
}

TEST_F(K2DPresent, FramesGoToCaptureWhenItIsOn) {
    const fs::path folder = dir_ / "frames";
    ::setenv("KPLAT_CAPTURE_FRAMES", folder.c_str(), 1);
    // The variable takes effect through this call, so it must be set first; the same pair of steps
    // after the frames turns capture off for later tests.
    kplat::resetCaptureFromEnvironment();
    ASSERT_EQ(k.klInitWindowMode(0, 0, 8, 8, 0, nullptr), 1);
    k.klPrepareBuffer(1, 0xFF0000);
    k.klShowBuffer();
    // Nothing is drawn in between: each show writes its own numbered file, even for an unchanged
    // picture.
    k.klShowBuffer();
    ::unsetenv("KPLAT_CAPTURE_FRAMES");
    kplat::resetCaptureFromEnvironment();
    EXPECT_TRUE(fs::exists(folder / "frame_000001.bmp"));
    EXPECT_TRUE(fs::exists(folder / "frame_000002.bmp"));
}

// Golden frames --------------------------------------------------------------

bool readBmp24(const std::string& path, int* w, int* h, std::vector<uint32_t>* pixels) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (d.size() < 54) return false;
    auto le = [&](int at) { return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | d[at + 3] << 24; };
    *w = le(18);
    *h = le(22);
    const int stride = (*w * 3 + 3) & ~3;
    // Only bottom-up files are accepted, since a top-down one has a negative height; the size test
    // keeps the loop below inside the data.
    if (*w <= 0 || *h <= 0 || d.size() < 54u + stride * *h) return false;
    pixels->resize(*w * *h);
    for (int y = 0; y < *h; ++y)
        for (int x = 0; x < *w; ++x) {
            // Flips the rows: in a 16-row file, y = 0 reads the last stored row. Pixels are taken
            // to start at byte 54, right after the headers.
            const uint8_t* p = &d[54 + (*h - 1 - y) * stride + 3 * x];
            (*pixels)[y * *w + x] = p[2] << 16 | p[1] << 8 | p[0];
        }
    return true;
}

// The parameter is the colour depth, which selects both the display mode and the golden file.
class K2DGolden : public K2DPresent, public ::testing::WithParamInterface<int> {};

// Draws one scene with overlapping copies in several blend modes and compares the shown frame
// exactly, pixel by pixel, with a stored picture. The order of the draw calls matters, because the
// blended ones mix with what is already there.
TEST_P(K2DGolden, KeyedAdditiveAndAlphaMappedDrawing) {
    const int depth = GetParam();
    ASSERT_EQ(k.klInitFullscreenMode(32, 16, depth == 32, nullptr), 1);
    KlBitmap* background =
        bitmap(32, 16, [](int x, int y) { return uint32_t(x * 8) << 16 | uint32_t(y * 16) << 8 | 0x40; });
    // Every third diagonal has the key colour and must let the background through. Elsewhere blue
    // grows with x to at most 32 + 140 = 172, so it never carries into green.
    KlBitmap* sprite =
        bitmap(8, 8, [](int x, int y) { return (x + y) % 3 == 0 ? 0xFF00FFu : 0x20C020u + uint32_t(x * 20); });
    k.klSetBitmapColorKey(sprite, 0xFF00FF);
    // Multiplying by 0x010101 puts the same value in all three channels; the greys reach 9 * 9 =
    // 81, so the modulo changes nothing at this size.
    KlBitmap* glow = bitmap(10, 10, [](int x, int y) { return uint32_t((x * y) % 160) * 0x010101u; });
    KlBitmap* white = bitmap(12, 6, [](int, int) { return 0xFFFFFFu; });
    ASSERT_EQ(k.klCreateBitmapAlpha(0, 0, white), white);
    uint8_t* copy = k.klLockBitmap(white);
    // Replaces the levels that bitmap() wrote with a ramp from 0 in column 0 to 11 * 31 / 11 = 31
    // in column 11.
    for (int i = 0; i < 12 * 6; ++i) copy[i * 4 + 3] = static_cast<uint8_t>((i % 12) * 31 / 11);
    k.klUnlockBitmap(white, 1);

    k.klPrepareBuffer(1, 0);
    k.klDrawBitmap(0, 0, background, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, KL_ALPHA_OPAQUE, 0, nullptr);
    k.klDrawBitmap(2, 2, sprite, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, KL_ALPHA_OPAQUE, 1, nullptr);
    // Starting at y = -2 leaves two rows of the glow above the screen, so this also tests clipping
    // at the top edge.
    k.klDrawBitmap(12, -2, glow, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, KL_BLEND_ADD, 0, nullptr);
    k.klDrawBitmap(24, 8, sprite, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, 12, 1, nullptr);
    // Covers part of the sprite just drawn at (24, 8), so the alpha map blends over an already
    // blended area.
    k.klDrawBitmapAlpha(18, 9, white, nullptr, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, nullptr);
    ASSERT_EQ(k.klShowBuffer(), 0);
    int w = 0, h = 0;
    const std::vector<uint32_t> frame = shown(&w, &h);
    ASSERT_EQ(w, 32);
    ASSERT_EQ(h, 16);

    const std::string golden = std::string(BULWARK_SOURCE_DIR "/engine/graphics/ddraw/tests/fixtures/golden_") +
                               std::to_string(depth) + ".bmp";
    // With this variable set the golden file is rewritten from the current frame and then read
    // back, so such a run accepts whatever was drawn.
    if (std::getenv("K2D_UPDATE_GOLDEN") != nullptr) writeBmp(golden, w, h, frame);
    int gw = 0, gh = 0;
    std::vector<uint32_t> expected;
    ASSERT_TRUE(readBmp24(golden, &gw, &gh, &expected)) << golden;
    ASSERT_EQ(gw, w);
    ASSERT_EQ(gh, h);
    for (int i = 0; i < w * h; ++i) ASSERT_EQ(frame[i], expected[i]) << "pixel " << i % w << ", " << i / w;
}

INSTANTIATE_TEST_SUITE_P(Depths, K2DGolden, ::testing::Values(16, 32));

}  // namespace
