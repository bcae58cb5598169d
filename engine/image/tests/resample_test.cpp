// The Mitchell resample and the nearest-pixel stretch against plain, one pixel
// and one channel at a time definitions of the same arithmetic: the library's
// vector loops must give the same pixels bit for bit, at every size, edge and
// channel (alpha included). Stretches into a buffer encode their rows as they
// are made: every output format must come out as the stretched image encoded
// whole.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "image_api.h"

namespace {

// Stored pixels (row 0 = bottom row), as the transforms see them.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint32_t> p;
    uint32_t at(int x, int row) const { return p[size_t(row) * size_t(width) + size_t(x)]; }
    bool operator==(const Pixels&) const = default;
};

double mitchell(double t) {
    constexpr double B = 1.0 / 3.0, C = 1.0 / 3.0;
    t = std::fabs(t);
    if (t < 1.0)
        return ((12.0 - 9.0 * B - 6.0 * C) * t * t * t + (-18.0 + 12.0 * B + 6.0 * C) * t * t + (6.0 - 2.0 * B)) / 6.0;
    if (t < 2.0)
        return ((-B - 6.0 * C) * t * t * t + (6.0 * B + 30.0 * C) * t * t + (-12.0 * B - 48.0 * C) * t +
                (8.0 * B + 24.0 * C)) /
               6.0;
    return 0.0;
}

struct Tap {
    int source;
    float weight;
};

// The taps of every destination position along one side: support 3 scaled
// when shrinking, sources mirrored once at the nearer edge, then clamped.
std::vector<std::vector<Tap>> taps(int oldSize, int newSize) {
    double scale = (oldSize == 1 || newSize == 1) ? double(newSize) / oldSize : double(newSize - 1) / (oldSize - 1);
    double radius = 3.0, factor = 1.0;
    if (scale < 1.0) {
        radius = 3.0 / scale;
        factor = scale;
    }
    std::vector<std::vector<Tap>> all(static_cast<size_t>(newSize));
    for (int i = 0; i < newSize; ++i) {
        double centre = i / scale;
        for (int j = int(std::floor(centre - radius)); j <= int(std::ceil(centre + radius)); ++j) {
            double w = mitchell((centre - j) * factor) * factor;
            if (w == 0.0) continue;
            int n = j < 0 ? -j : j >= oldSize ? 2 * oldSize - 1 - j : j;
            n = n < 0 ? 0 : n >= oldSize ? oldSize - 1 : n;
            all[size_t(i)].push_back(Tap{n, float(w)});
        }
    }
    return all;
}

uint32_t channel(float v) { return v <= 0.0f ? 0 : v >= 255.0f ? 255 : uint32_t(v); }

// Rows to the new width, then columns to the new height, each channel summed
// in single precision in tap order and truncated into 0..255 after each pass.
Pixels mitchellResample(const Pixels& from, int width, int height) {
    Pixels across{width, from.height, std::vector<uint32_t>(size_t(width) * from.height)};
    const auto horizontal = taps(from.width, width);
    for (int y = 0; y < from.height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t pixel = 0;
            for (int c = 0; c < 4; ++c) {
                float sum = 0;
                for (const Tap& t : horizontal[size_t(x)])
                    sum += float((from.at(t.source, y) >> (8 * c)) & 0xFF) * t.weight;
                pixel |= channel(sum) << (8 * c);
            }
            across.p[size_t(y) * width + x] = pixel;
        }
    Pixels to{width, height, std::vector<uint32_t>(size_t(width) * height)};
    const auto vertical = taps(from.height, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t pixel = 0;
            for (int c = 0; c < 4; ++c) {
                float sum = 0;
                for (const Tap& t : vertical[size_t(y)])
                    sum += float((across.at(x, t.source) >> (8 * c)) & 0xFF) * t.weight;
                pixel |= channel(sum) << (8 * c);
            }
            to.p[size_t(y) * width + x] = pixel;
        }
    return to;
}

// round(a * b / c) with halves up, for the non-negative values used here.
int nearest(int a, int b, int c) { return int((int64_t(a) * b + c / 2) / c); }

Pixels nearestStretch(const Pixels& from, int width, int height) {
    Pixels to{width, height, std::vector<uint32_t>(size_t(width) * height)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            to.p[size_t(y) * width + x] = from.at(width == 1 ? 0 : nearest(x, from.width - 1, width - 1),
                                                  height == 1 ? 0 : nearest(y, from.height - 1, height - 1));
    return to;
}

class ImageResample : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(kb.load()); }
    void SetUp() override {
        guard = std::make_unique<ValueGuard>(kb);
        kb.kbSetValue(8, 0);   // buffers in stored row order
        kb.kbSetValue(13, 0);  // no dithering
    }
    void TearDown() override { guard.reset(); }

    // Every channel varies on its own; half the pixels have each channel at
    // 0 or 255, whose sharp steps ring past the range and clamp both ways.
    static Pixels picture(int w, int h) {
        Pixels image{w, h, std::vector<uint32_t>(size_t(w) * h)};
        uint32_t state = uint32_t(w * 7919 + h);
        for (uint32_t& pixel : image.p) {
            state = state * 1664525u + 1013904223u;
            if (state & 0x80) {
                pixel = 0;
                for (int c = 0; c < 4; ++c) pixel |= ((state >> (20 + c)) & 1) ? 0xFFu << (8 * c) : 0;
            } else {
                pixel = state ^ (state >> 15);
            }
        }
        return image;
    }
    static Pixels stored(const TPixelMap* image) {
        Pixels p{image->width, image->height, std::vector<uint32_t>(size_t(image->width) * image->height)};
        for (int row = 0; row < image->height; ++row)
            std::memcpy(p.p.data() + size_t(row) * image->width, image->pixels + size_t(row) * image->stride,
                        size_t(image->width) * 4);
        return p;
    }

    static TPixelMap* imageOf(const Pixels& pixels) {
        TPixelMap* image = kb.kbCreate(pixels.width, pixels.height);
        for (int row = 0; row < pixels.height; ++row)
            std::memcpy(image->pixels + size_t(row) * image->stride, pixels.p.data() + size_t(row) * pixels.width,
                        size_t(pixels.width) * 4);
        return image;
    }

    static ImageLibrary kb;
    static SmallImageLibrary kbm;
    std::unique_ptr<ValueGuard> guard;
};
ImageLibrary ImageResample::kb;
SmallImageLibrary ImageResample::kbm;

struct Sizes {
    int fromW, fromH, toW, toH;
};

// Odd sizes on both sides: single pixels and lines, shrinking past the
// filter's width (taps mirrored and clamped), enlarging, one side each way,
// widths that are not a multiple of any vector's pixels.
const Sizes SIZES[] = {
    {1, 1, 1, 1},     {1, 1, 5, 3},    {3, 1, 1, 1},     {2, 2, 7, 5},     {5, 7, 3, 2},     {7, 5, 1, 9},
    {13, 11, 13, 11}, {17, 9, 33, 19}, {31, 23, 9, 7},   {37, 29, 15, 61}, {64, 48, 31, 17}, {101, 67, 203, 3},
    {9, 129, 41, 13}, {257, 3, 37, 2}, {61, 61, 30, 30}, {8, 8, 16, 16},   {100, 75, 1, 1},  {1, 40, 7, 13},
};

}  // namespace

TEST_F(ImageResample, MitchellMatchesItsDefinitionBitForBit) {
    for (const Sizes& s : SIZES) {
        SCOPED_TRACE(testing::Message() << s.fromW << "x" << s.fromH << " to " << s.toW << "x" << s.toH);
        const Pixels source = picture(s.fromW, s.fromH);
        TPixelMap* image = kb.kbSet(source.p.data(), s.fromW, s.fromH, KB_FORMAT_RGBA32);
        ASSERT_NE(image, nullptr);
        const Pixels from = stored(image);
        const Pixels expected = mitchellResample(from, s.toW, s.toH);
        // Into a buffer and in place.
        std::vector<uint32_t> buffer(size_t(s.toW) * s.toH);
        ASSERT_EQ(kb.kbGetResample(image, buffer.data(), s.toW, s.toH, KB_FORMAT_RGBA32), -1);
        EXPECT_TRUE(buffer == expected.p);
        ASSERT_EQ(kb.kbResample(image, s.toW, s.toH), -1);
        EXPECT_TRUE(stored(image) == expected);
        kb.kbRelease(image);
    }
}

TEST_F(ImageResample, StretchMatchesItsDefinitionBitForBit) {
    for (const Sizes& s : SIZES) {
        SCOPED_TRACE(testing::Message() << s.fromW << "x" << s.fromH << " to " << s.toW << "x" << s.toH);
        const Pixels source = picture(s.fromW, s.fromH);
        TPixelMap* image = kb.kbSet(source.p.data(), s.fromW, s.fromH, KB_FORMAT_RGBA32);
        ASSERT_NE(image, nullptr);
        const Pixels expected = nearestStretch(stored(image), s.toW, s.toH);
        std::vector<uint32_t> buffer(size_t(s.toW) * s.toH);
        ASSERT_EQ(kb.kbGetStretch(image, buffer.data(), s.toW, s.toH, KB_FORMAT_RGBA32), -1);
        EXPECT_TRUE(buffer == expected.p);
        kb.kbRelease(image);
    }
}

TEST_F(ImageResample, StretchIntoEveryFormatEncodesTheStretchedImage) {
    const Sizes sizes[] = {{7, 5, 13, 11}, {31, 23, 9, 7}, {3, 1, 5, 4}};
    struct Layout {
        int dither, method, align, lsbFirst, topDown;
    };
    // Plain and dithered (the ditherers carry errors from row to row, so the
    // rows must come in order), aligned and packed, both bit and row orders.
    const Layout layouts[] = {{0, 0, 4, 0, 0}, {1, 1, 1, 1, 1}, {1, 4, 8, 0, 1}};
    for (const Sizes& s : sizes)
        for (const Layout& l : layouts)
            for (int format = 1; format <= KB_FORMAT_COUNT; ++format) {
                SCOPED_TRACE(testing::Message() << s.fromW << "x" << s.fromH << " to " << s.toW << "x" << s.toH
                                                << " format " << format << " dither " << l.dither << "/" << l.method);
                kb.kbSetValue(13, l.dither);
                kb.kbSetValue(14, l.method);
                kb.kbSetValue(4, l.align);
                kb.kbSetValue(6, l.lsbFirst);
                kb.kbSetValue(8, l.topDown);
                TPixelMap* image = imageOf(picture(s.fromW, s.fromH));
                TPixelMap* whole = imageOf(nearestStretch(stored(image), s.toW, s.toH));
                const size_t bytes = size_t(kb.kbGetBufferSize(s.toW, s.toH, format));
                ASSERT_GT(bytes, 0u);
                std::vector<uint8_t> expected(bytes, 0xA5), made(bytes, 0x5A);
                ASSERT_EQ(kb.kbGet(whole, expected.data(), format), -1);
                ASSERT_EQ(kb.kbGetStretch(image, made.data(), s.toW, s.toH, format), -1);
                EXPECT_TRUE(made == expected);
                kb.kbRelease(whole);
                kb.kbRelease(image);
            }
}

// kbitmap's two formats, blue-green-red rows padded to 4 bytes and grey bytes,
// both top row first: each pixel of the stretched copy is the nearest pixel of
// the unstretched one.
TEST_F(ImageResample, SmallLibraryStretchesItsTwoFormats) {
    ASSERT_TRUE(kbm.load());
    const Sizes sizes[] = {{7, 5, 13, 11}, {31, 23, 9, 7}, {3, 1, 5, 4}, {5, 6, 1, 1}};
    for (const Sizes& s : sizes)
        for (int format : {KBM_FORMAT_BGR24, KBM_FORMAT_GREY8}) {
            SCOPED_TRACE(testing::Message()
                         << s.fromW << "x" << s.fromH << " to " << s.toW << "x" << s.toH << " format " << format);
            const int bytesPerPixel = format == KBM_FORMAT_BGR24 ? 3 : 1;
            auto rowBytes = [&](int w) { return format == KBM_FORMAT_BGR24 ? (w * 3 + 3) / 4 * 4 : w; };
            const Pixels source = picture(s.fromW, s.fromH);
            const int sourceRow = (s.fromW * 3 + 3) / 4 * 4;
            std::vector<uint8_t> rows(size_t(sourceRow) * s.fromH);
            for (int y = 0; y < s.fromH; ++y)
                for (int x = 0; x < s.fromW; ++x)
                    std::memcpy(&rows[size_t(y) * sourceRow + size_t(x) * 3], &source.p[size_t(y) * s.fromW + x], 3);
            ASSERT_NE(kbm.kbSetBitmap(rows.data(), KBM_FORMAT_BGR24, s.fromW, s.fromH), 0);
            std::vector<uint8_t> plain(size_t(rowBytes(s.fromW)) * s.fromH);
            ASSERT_NE(kbm.kbGetBitmap(plain.data(), format), 0);
            std::vector<uint8_t> made(size_t(kbm.kbComputeBufferSize(s.toW, s.toH, format)), 0x5A);
            ASSERT_EQ(made.size(), size_t(rowBytes(s.toW)) * s.toH);
            ASSERT_NE(kbm.kbGetBitmapEx(made.data(), format, s.toW, s.toH, 0), 0);
            // Stored rows count from the bottom; these buffers start at the top.
            std::vector<uint8_t> expected(made.size(), 0);
            for (int top = 0; top < s.toH; ++top) {
                const int y = s.toH - 1 - top;
                const int sy = s.toH == 1 ? 0 : nearest(y, s.fromH - 1, s.toH - 1);
                for (int x = 0; x < s.toW; ++x) {
                    const int sx = s.toW == 1 ? 0 : nearest(x, s.fromW - 1, s.toW - 1);
                    std::memcpy(&expected[size_t(top) * rowBytes(s.toW) + size_t(x) * bytesPerPixel],
                                &plain[size_t(s.fromH - 1 - sy) * rowBytes(s.fromW) + size_t(sx) * bytesPerPixel],
                                size_t(bytesPerPixel));
                }
            }
            EXPECT_TRUE(made == expected);
            kbm.kbFreeBitmap();
        }
}
