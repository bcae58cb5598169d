/*
 * Checks the copying of 24-bit image levels to 16-bit and 32-bit surfaces, with and without
 * dithering. Tests fill an ImageLevel, send it through copyLevelToSurface with the format that
 * matches the surface, and read single pixels back through a lock. The dither tables are first
 * checked by themselves and then by the average of a dithered grey tile. The format passed in must
 * agree with the surface's own depth, since both decide how pixels are laid out.
 */
#include "staging.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const DisplayPixelFormat F565 = analysePixelFormat(16, 0xF800, 0x07E0, 0x001F, 0, false);
const DisplayPixelFormat F8888 = analysePixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0, false);

// Lets unique_ptr release the surface even when a failed ASSERT leaves the test early.
struct SurfaceDeleter {
    void operator()(kplat::Surface* s) const { kplat::releaseSurface(s); }
};

// Locks the whole surface. The pitch counts bytes, so the row offset is added before the cast to a
// pixel type; x then counts whole pixels.
uint32_t pixelAt(kplat::Surface* s, int x, int y) {
    uint8_t* p = nullptr;
    int pitch = 0;
    kplat::lockSurface(s, nullptr, &p, &pitch);
    const uint32_t v = kplat::surfaceFormat(s).bitsPerPixel == 32 ? reinterpret_cast<uint32_t*>(p + pitch * y)[x]
                                                                  : reinterpret_cast<uint16_t*>(p + pitch * y)[x];
    kplat::unlockSurface(s);
    return v;
}

// Channels are passed and stored blue first. Rows start at multiples of the stride, and their
// padding bytes are left alone.
void fill(ImageLevel& level, uint8_t b, uint8_t g, uint8_t r) {
    for (int y = 0; y < level.height; ++y)
        for (int x = 0; x < level.width; ++x) {
            uint8_t* p = level.pixels.data() + level.stride * y + 3 * x;
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
}

TEST(Staging, RowStrideIsPaddedToFourBytes) {
    EXPECT_EQ(rowStride24(1), 4u);
    EXPECT_EQ(rowStride24(3), 12u);
    // Five pixels take 15 bytes, rounded up to 16.
    EXPECT_EQ(rowStride24(5), 16u);
}

TEST(Staging, CopiesIntoBothDepthsAndOnlyTheCommonPart) {
    ImageLevel level;
    ASSERT_TRUE(level.allocate(5, 3));
    fill(level, 0x10, 0x20, 0x30);
    // The surface is narrower than the level (3 against 5) but taller (4 against 3), so the copy
    // has to be limited in both directions.
    std::unique_ptr<kplat::Surface, SurfaceDeleter> s32(
        kplat::createSurface(3, 4, kplat::FORMAT_XRGB8888, kplat::SurfaceMemory::System));
    ASSERT_TRUE(copyLevelToSurface(level, s32.get(), F8888, false));
    // The stored bytes 10 20 30 (hex) are blue, green and red, which read as 0x302010 in a 32-bit
    // pixel.
    EXPECT_EQ(pixelAt(s32.get(), 2, 2), 0x302010u);
    EXPECT_EQ(pixelAt(s32.get(), 2, 3), 0u);  // the level has only 3 rows
    std::unique_ptr<kplat::Surface, SurfaceDeleter> s16(
        kplat::createSurface(5, 3, kplat::FORMAT_RGB565, kplat::SurfaceMemory::System));
    fill(level, 0xFF, 0xFF, 0xFF);
    ASSERT_TRUE(copyLevelToSurface(level, s16.get(), F565, false));
    EXPECT_EQ(pixelAt(s16.get(), 4, 2), 0xFFFFu);
    ASSERT_TRUE(copyLevelToSurface(level, s16.get(), F565, true));
    EXPECT_EQ(pixelAt(s16.get(), 4, 2), 0xFFFFu);  // white stays white when dithered
    // An empty level has nothing to copy and is reported as a failure.
    EXPECT_FALSE(copyLevelToSurface(ImageLevel{}, s16.get(), F565, false));
}

TEST(Staging, DitherMatrixAndQuantiser565) {
    auto d = std::make_unique<Dither>();
    buildDither(F565, d.get());
    // The five bits of red and blue give 32 levels, so 31 steps of about 8.23 span 0 to 255.
    EXPECT_EQ(d->levels, 32);
    EXPECT_DOUBLE_EQ(d->step, 255.0 / 31.0);
    // The largest threshold is 7.2258 * 0.0625 * 15.9375 + 0.5, about 7.7, cut to 7, so the loop
    // over t below covers the whole range from 0 to 7.
    EXPECT_EQ(d->threshold[0][0], 0);  // (d - 1) / 16 * 0 rounded
    // T[4r+p][4k+q] from K[r][k] / 16 + K[p][q]: the largest is K = 15 twice.
    EXPECT_EQ(d->threshold[2 * 4 + 2][2 * 4 + 2], static_cast<int>((d->step - 1) * 0.0625 * (15 * 0.0625 + 15) + 0.5));
    // 255 / (255 / 31) rounds just below 31; the remainder lifts it back.
    for (int t = 0; t < 8; ++t) EXPECT_EQ(ditherChannel(*d, 255, static_cast<uint8_t>(t)), 255);
    EXPECT_EQ(ditherChannel(*d, 0, 0), 0);
    // 100 / 8.2258 is about 12.16, so the quotient is 12; twelve steps make 98.7, cut to 98, which
    // leaves a remainder of 2.
    EXPECT_EQ(d->quotient[100], 12);
    EXPECT_EQ(d->remainder[100], 100 - static_cast<int>(d->step * 12));
    // A mid grey dithers into two neighbouring levels: the average over one
    // 16 x 16 tile stays close to the grey.
    ImageLevel level;
    ASSERT_TRUE(level.allocate(16, 16));
    fill(level, 100, 100, 100);
    std::unique_ptr<kplat::Surface, SurfaceDeleter> s(
        kplat::createSurface(16, 16, kplat::FORMAT_RGB565, kplat::SurfaceMemory::System));
    ASSERT_TRUE(copyLevelToSurface(level, s.get(), F565, true));
    double sum = 0;
    int distinct[32] = {};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Blue is the low five bits of a 565 pixel, so the value is always a valid index into
            // distinct.
            const uint32_t blue = pixelAt(s.get(), x, y) & 0x1F;
            distinct[blue] = 1;
            sum += blue * 255.0 / 31.0;
        }
    // Levels 12 and 13 stand for about 98.7 and 106.9; the tolerance of 4 is just under half a
    // step.
    EXPECT_NEAR(sum / 256, 100, 4);
    // Both flags must be set: a plain copy without dithering would use one level only and give 1.
    EXPECT_EQ(distinct[12] + distinct[13], 2);
}

}  // namespace
