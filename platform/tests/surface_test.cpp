/*
 * Checks surfaces and the drawing calls on them by writing known pixels and reading them back. A
 * test gets an owning pointer from make, writes through setPixels or a fill, copy or draw call,
 * then reads single pixels with pixelAt. Both helpers take and release their own lock, so they
 * must not run while the test holds one on the same surface. Loss of display surfaces and the
 * display memory budget are set by calls that name no surface, so those tests restore the surface
 * or lift the limit before they end.
 */
#include "kplat/surface.h"
#include "kplat/surface_draw.h"
#include "kplat/testing.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace kplat;

namespace {

// unique_ptr skips its deleter when it holds null, so a refused creation never reaches
// releaseSurface.
struct SurfaceDeleter {
    void operator()(Surface* s) const { releaseSurface(s); }
};
using SurfacePtr = std::unique_ptr<Surface, SurfaceDeleter>;

SurfacePtr make(int w, int h, const SurfaceFormat& f, SurfaceMemory m = SurfaceMemory::System) {
    return SurfacePtr(createSurface(w, h, f, m));
}

// Locks a one-pixel rectangle, so p already points at the wanted pixel and the pitch is not
// needed. A 16-bit pixel is widened with zeros, which lets callers compare both depths as
// uint32_t. EXPECT is used because the ASSERT macros only compile in functions returning void.
uint32_t pixelAt(Surface* s, int x, int y) {
    uint8_t* p = nullptr;
    int pitch = 0;
    const SurfaceRect r{x, y, x + 1, y + 1};
    EXPECT_EQ(lockSurface(s, &r, &p, &pitch), SURFACE_OK);
    const uint32_t v =
        surfaceFormat(s).bitsPerPixel == 32 ? *reinterpret_cast<uint32_t*>(p) : *reinterpret_cast<uint16_t*>(p);
    unlockSurface(s);
    return v;
}

// Fills the surface row by row from the top left; values must not hold more entries than the
// surface has pixels. On a surface 11 wide, index 12 lands in row 1, column 1. The pitch counts
// bytes, so the row address is worked out before the cast to a pixel type. A failed ASSERT leaves
// only this helper, not the calling test.
void setPixels(Surface* s, const std::vector<uint32_t>& values) {
    uint8_t* p = nullptr;
    int pitch = 0;
    ASSERT_EQ(lockSurface(s, nullptr, &p, &pitch), SURFACE_OK);
    const int w = surfaceWidth(s);
    for (std::size_t i = 0; i < values.size(); ++i) {
        uint8_t* row = p + (i / w) * pitch;
        if (surfaceFormat(s).bitsPerPixel == 32)
            reinterpret_cast<uint32_t*>(row)[i % w] = values[i];
        else
            reinterpret_cast<uint16_t*>(row)[i % w] = static_cast<uint16_t>(values[i]);
    }
    unlockSurface(s);
}

TEST(Surface, CreateRefusesBadArguments) {
    EXPECT_EQ(createSurface(0, 10, FORMAT_RGB565, SurfaceMemory::System), nullptr);
    EXPECT_EQ(createSurface(10, -1, FORMAT_RGB565, SurfaceMemory::System), nullptr);
    // A valid format with one mask changed: red now covers the low byte, where blue already lies.
    // The depth is still 32, so the refusal must come from the masks.
    SurfaceFormat odd = FORMAT_XRGB8888;
    odd.redMask = 0xFF;
    EXPECT_EQ(createSurface(4, 4, odd, SurfaceMemory::System), nullptr);
    auto s = make(3, 5, FORMAT_RGB565);
    ASSERT_TRUE(s);
    EXPECT_EQ(surfaceWidth(s.get()), 3);
    EXPECT_EQ(surfaceFormat(s.get()).greenMask, 0x07E0u);
    EXPECT_EQ(pixelAt(s.get(), 2, 4), 0u);  // new surfaces are black
}

TEST(Surface, LockGivesTheRectanglesFirstPixelAndRefusesASecondLock) {
    auto s = make(8, 4, FORMAT_XRGB8888);
    uint8_t *whole = nullptr, *part = nullptr;
    int pitch = 0, pitch2 = 0;
    ASSERT_EQ(lockSurface(s.get(), nullptr, &whole, &pitch), SURFACE_OK);
    // Eight pixels of four bytes need 32 bytes; a row may be padded beyond that.
    EXPECT_GE(pitch, 32);
    EXPECT_EQ(lockSurface(s.get(), nullptr, &part, &pitch2), SURFACE_ERR_LOCKED);
    EXPECT_EQ(fillRect(s.get(), nullptr, 1), SURFACE_ERR_LOCKED);
    unlockSurface(s.get());
    const SurfaceRect r{2, 1, 4, 3};
    ASSERT_EQ(lockSurface(s.get(), &r, &part, &pitch2), SURFACE_OK);
    // The rectangle starts at x 2, y 1: one pitch down and 2 * 4 = 8 bytes across. The comparison
    // relies on the pixels staying at the same address between two locks.
    EXPECT_EQ(part, whole + pitch + 8);
    unlockSurface(s.get());
    // The right edge 9 passes the width 8. A lock refuses such a rectangle, where fillRect would
    // clip it.
    const SurfaceRect outside{6, 0, 9, 1};
    EXPECT_EQ(lockSurface(s.get(), &outside, &part, &pitch2), SURFACE_ERR_INVALID);
}

TEST(Surface, KeyedCopySkipsTheKeyRangeInBothDepths) {
    for (const SurfaceFormat& f : {FORMAT_RGB565, FORMAT_XRGB8888}) {
        SCOPED_TRACE(f.bitsPerPixel);
        // 11 pixels wide so that both the vector loop and the tail run.
        auto src = make(11, 1, f);
        auto dst = make(13, 2, f);
        // The key range 6 to 7 includes both ends. Keyed pixels sit near the start and at the very
        // end, and 5 and 8 are the nearest values that must still be copied.
        setPixels(src.get(), {5, 6, 7, 8, 9, 10, 5, 1, 2, 6, 7});
        // The fill value fits in 16 bits, so the same expectations hold for both depths.
        fillRect(dst.get(), nullptr, 0x1234);
        ASSERT_EQ(setColorKey(src.get(), 6, 7), SURFACE_OK);
        ASSERT_EQ(copyRect(dst.get(), 1, 1, src.get(), SurfaceRect{0, 0, 11, 1}, true), SURFACE_OK);
        const uint32_t expected[] = {5, 0x1234, 0x1234, 8, 9, 10, 5, 1, 2, 0x1234, 0x1234};
        for (int x = 0; x < 11; ++x) EXPECT_EQ(pixelAt(dst.get(), x + 1, 1), expected[x]) << x;
        // The copy covers columns 1 to 11 of row 1, so columns 0 and 12 and the row above must
        // keep the fill value.
        EXPECT_EQ(pixelAt(dst.get(), 0, 1), 0x1234u);
        EXPECT_EQ(pixelAt(dst.get(), 12, 1), 0x1234u);
        EXPECT_EQ(pixelAt(dst.get(), 5, 0), 0x1234u);
        // Without the key every pixel is copied.
        ASSERT_EQ(copyRect(dst.get(), 0, 0, src.get(), SurfaceRect{1, 0, 3, 1}, false), SURFACE_OK);
        EXPECT_EQ(pixelAt(dst.get(), 0, 0), 6u);
        EXPECT_EQ(pixelAt(dst.get(), 1, 0), 7u);
    }
}

TEST(Surface, CopyRefusesRectanglesOutsideEitherSurface) {
    auto src = make(4, 4, FORMAT_RGB565);
    auto dst = make(4, 4, FORMAT_RGB565);
    auto wide = make(4, 4, FORMAT_XRGB8888);
    // Each refusal breaks one rule: the destination would reach column 5 of 4, the source starts
    // at -1, the source is empty because left equals right, and the formats differ.
    EXPECT_EQ(copyRect(dst.get(), 1, 0, src.get(), SurfaceRect{0, 0, 4, 4}, false), SURFACE_ERR_INVALID);
    EXPECT_EQ(copyRect(dst.get(), 0, 0, src.get(), SurfaceRect{-1, 0, 2, 2}, false), SURFACE_ERR_INVALID);
    EXPECT_EQ(copyRect(dst.get(), 0, 0, src.get(), SurfaceRect{2, 2, 2, 3}, false), SURFACE_ERR_INVALID);
    EXPECT_EQ(copyRect(wide.get(), 0, 0, src.get(), SurfaceRect{0, 0, 1, 1}, false), SURFACE_ERR_INVALID);
    // Copying within one surface is allowed only without overlap. Here the areas 0 to 2 and 1 to 3
    // share pixel (1, 1); in the next call they merely touch at the corner (2, 2), since right and
    // bottom are exclusive.
    EXPECT_EQ(copyRect(dst.get(), 1, 1, dst.get(), SurfaceRect{0, 0, 2, 2}, false), SURFACE_ERR_INVALID);
    EXPECT_EQ(copyRect(dst.get(), 2, 2, dst.get(), SurfaceRect{0, 0, 2, 2}, false), SURFACE_OK);
}

TEST(Surface, FillIsClippedToTheSurface) {
    auto s = make(4, 3, FORMAT_RGB565);
    // Clipping leaves columns 0 and 1 of rows 1 and 2. The pixels read below lie just above that
    // area, in its last corner, and just right of it.
    const SurfaceRect r{-5, 1, 2, 99};
    ASSERT_EQ(fillRect(s.get(), &r, 0x1FFFF), SURFACE_OK);
    EXPECT_EQ(pixelAt(s.get(), 0, 0), 0u);
    EXPECT_EQ(pixelAt(s.get(), 1, 2), 0xFFFFu);  // taken to 16 bits
    EXPECT_EQ(pixelAt(s.get(), 2, 2), 0u);
}

TEST(Surface, LostDisplaySurfacesRefuseUseUntilRestored) {
    auto video = make(4, 4, FORMAT_XRGB8888, SurfaceMemory::Display);
    auto system = make(4, 4, FORMAT_XRGB8888, SurfaceMemory::System);
    // Both surfaces get a colour other than black, so a zero read after the restore shows that the
    // old contents were dropped.
    fillRect(video.get(), nullptr, 0x00FF00);
    fillRect(system.get(), nullptr, 0x0000FF);
    loseDisplaySurfaces();
    EXPECT_TRUE(isSurfaceLost(video.get()));
    EXPECT_FALSE(isSurfaceLost(system.get()));
    uint8_t* p = nullptr;
    int pitch = 0;
    EXPECT_EQ(lockSurface(video.get(), nullptr, &p, &pitch), SURFACE_ERR_LOST);
    // The destination is usable here; a lost source alone is enough to refuse the copy.
    EXPECT_EQ(copyRect(system.get(), 0, 0, video.get(), SurfaceRect{0, 0, 1, 1}, false), SURFACE_ERR_LOST);
    EXPECT_EQ(fillRect(video.get(), nullptr, 0), SURFACE_ERR_LOST);
    ASSERT_EQ(restoreSurface(video.get()), SURFACE_OK);
    EXPECT_FALSE(isSurfaceLost(video.get()));
    EXPECT_EQ(pixelAt(video.get(), 0, 0), 0u);  // contents are gone
    EXPECT_EQ(pixelAt(system.get(), 3, 3), 0x0000FFu);
}

TEST(Surface, DisplayMemoryBudgetRefusesWhatDoesNotFit) {
    setDisplayMemoryBudget(0);
    EXPECT_EQ(createSurface(4, 4, FORMAT_RGB565, SurfaceMemory::Display), nullptr);
    auto system = make(4, 4, FORMAT_RGB565, SurfaceMemory::System);
    EXPECT_TRUE(system);
    // Lifts the limit again, both for the check below and for later tests in the same process that
    // create display surfaces.
    setDisplayMemoryBudget(-1);
    EXPECT_TRUE(make(4, 4, FORMAT_RGB565, SurfaceMemory::Display));
}

TEST(SurfaceDraw, ColorRefsKeepTheTopBitsOfEachChannel) {
    EXPECT_EQ(pixelFromColorRef(FORMAT_RGB565, 0x00FFFFFF), 0xFFFFu);
    EXPECT_EQ(pixelFromColorRef(FORMAT_RGB565, 0x000000FF), 0xF800u);  // red is the low byte
    // The low byte 0x11 is red, 0x22 green and 0x33 blue, so red and blue trade places on the way
    // to the pixel.
    EXPECT_EQ(pixelFromColorRef(FORMAT_XRGB8888, 0x00332211), 0x00112233u);
}

TEST(SurfaceDraw, LineExcludesItsEndPoint) {
    auto s = make(8, 8, FORMAT_XRGB8888);
    // Covers x 1 to 4. The colour has red in its low byte, so it reads back as 0xFF0000.
    drawLine(s.get(), 1, 1, 5, 1, 0x0000FF);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(pixelAt(s.get(), x, 1), (x >= 1 && x < 5) ? 0xFF0000u : 0u) << x;
    drawLine(s.get(), 6, 6, 3, 3, 0x00FF00);  // diagonal, backwards
    EXPECT_EQ(pixelAt(s.get(), 6, 6), 0x00FF00u);
    EXPECT_EQ(pixelAt(s.get(), 4, 4), 0x00FF00u);
    EXPECT_EQ(pixelAt(s.get(), 3, 3), 0u);
    // Huge coordinates are clipped without walking the whole line.
    drawLine(s.get(), -2000000000, 7, 2000000000, 7, 0xFF0000);
    EXPECT_EQ(pixelAt(s.get(), 0, 7), 0x0000FFu);
    EXPECT_EQ(pixelAt(s.get(), 7, 7), 0x0000FFu);
    drawLine(s.get(), 2, 2, 2, 2, 0xFFFFFF);  // only the end point: nothing
    EXPECT_EQ(pixelAt(s.get(), 2, 2), 0u);
}

TEST(SurfaceDraw, FilledEllipseStaysInsideItsRectangle) {
    auto s = make(12, 10, FORMAT_RGB565);
    // Right and bottom are exclusive, giving a box 10 wide and 8 high with radii 5 and 4. The
    // exact area is about 62.8, and the tolerance below accepts 57 to 69 pixels.
    fillEllipse(s.get(), 1, 1, 11, 9, 0xFFFFFF);
    int filled = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool on = pixelAt(s.get(), x, y) == 0xFFFF;
            filled += on;
            if (x < 1 || x >= 11 || y < 1 || y >= 9) {
                EXPECT_FALSE(on) << x << "," << y;
            }
        }
    EXPECT_TRUE(pixelAt(s.get(), 6, 5) == 0xFFFF);   // centre
    EXPECT_FALSE(pixelAt(s.get(), 1, 1) == 0xFFFF);  // corner
    // Area close to pi * 5 * 4.
    EXPECT_NEAR(filled, 63, 6);
    fillEllipse(s.get(), -100, -100, 1000, 1000, 0);  // clipped, no crash
    EXPECT_EQ(pixelAt(s.get(), 0, 0), 0u);
}

}  // namespace
