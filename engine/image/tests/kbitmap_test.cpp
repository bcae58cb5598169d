// kbitmap: loading files into the current image and copying it out in the
// two formats the software graphics backend uses.
#include <gtest/gtest.h>

#include <unistd.h>

#include "image_api.h"

namespace {

// Tests the small library, which holds one current image between calls: a load or set call puts it
// there, and the get calls copy it out in a chosen format. The library is loaded once for all the
// tests, so each test's TearDown frees the image to keep it from reaching the next one. Input
// files are built with buildBmp and written to the working directory.
class Kbitmap : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(kbm.load()); }
    // The process id keeps test processes that run at the same time in one directory from
    // overwriting each other's file.
    void SetUp() override { path = "kbitmap_" + std::to_string(getpid()) + ".bmp"; }
    void TearDown() override {
        kbm.kbFreeBitmap();
        std::remove(path.c_str());
    }
    static SmallImageLibrary kbm;
    std::string path;
};
SmallImageLibrary Kbitmap::kbm;

// 3 x 2, 24 bits: top row red, green, blue; bottom row white, grey 128, black.
std::vector<uint8_t> sampleBmp() {
    BmpSpec s;
    s.width = 3;
    s.height = 2;
    // Samples are in blue, green, red order, so 0, 0, 255 is red. Three pixels take 9 bytes, and
    // each row is filled up to 12.
    s.pixels = {255, 255, 255, 128, 128, 128, 0,   0, 0, 0, 0, 0,  // bottom row + padding
                0,   0,   255, 0,   255, 0,   255, 0, 0, 0, 0, 0};
    return buildBmp(s);
}

}  // namespace

TEST_F(Kbitmap, LoadsAFileAndCopiesBlueGreenRedRowsTopDown) {
    ASSERT_TRUE(writeFile(path, sampleBmp()));
    uint16_t w = 0, h = 0;
    ASSERT_NE(kbm.kbLoadBitmap(path.c_str(), 0, 0, nullptr, &w, &h), 0);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    ASSERT_EQ(kbm.kbComputeBufferSize(3, 2, 2), 24);
    // The 0xAA filling shows that the copy also writes the three padding bytes of each row, which
    // must come out as 0.
    std::vector<uint8_t> buffer(24, 0xAA);
    ASSERT_NE(kbm.kbGetBitmap(buffer.data(), 2), 0);
    EXPECT_EQ(buffer, (std::vector<uint8_t>{0,   0,   255, 0,   255, 0,   255, 0, 0, 0, 0, 0,  //
                                            255, 255, 255, 128, 128, 128, 0,   0, 0, 0, 0, 0}));
}

TEST_F(Kbitmap, GreyFormatAndStretch) {
    ASSERT_TRUE(writeFile(path, sampleBmp()));
    ASSERT_NE(kbm.kbLoadBitmap(path.c_str(), 0, 0, nullptr, nullptr, nullptr), 0);
    // Format 19 takes one byte per pixel and rows are not padded here: 3 * 2 = 6, where format 2
    // needs 24.
    ASSERT_EQ(kbm.kbComputeBufferSize(3, 2, 19), 6);
    std::vector<uint8_t> grey(6);
    ASSERT_NE(kbm.kbGetBitmap(grey.data(), 19), 0);
    // Red, green and blue give 76, 149 and 28, which add up to 253, yet white must give 255.
    // Cutting each channel to a whole number before adding would therefore fail on the white
    // pixel.
    EXPECT_EQ(grey, (std::vector<uint8_t>{76, 149, 28, 255, 128, 0}));
    // Stretched to 6 x 1: each source column twice... nearest of 3 over 6.
    std::vector<uint8_t> wide(6);
    // With two rows reduced to one, the expected values come from the bottom row (255, 128, 0),
    // not from the top one.
    ASSERT_NE(kbm.kbGetBitmapEx(wide.data(), 19, 6, 1, 0), 0);
    EXPECT_EQ(wide, (std::vector<uint8_t>{255, 255, 128, 128, 0, 0}));
    EXPECT_EQ(kbm.kbGetBitmap(grey.data(), 7), 0);  // other formats are refused
}

TEST_F(Kbitmap, FailuresKeepNoImage) {
    uint16_t w = 7, h = 7;
    EXPECT_EQ(kbm.kbLoadBitmap("no such file.bmp", 0, 0, nullptr, &w, &h), 0);
    // A failed load must leave the caller's size variables alone.
    EXPECT_EQ(w, 7);
    // The signature is right, but five bytes end before even the 14-byte file header does.
    std::vector<uint8_t> junk = {'B', 'M', 1, 2, 3};
    ASSERT_TRUE(writeFile(path, junk));
    EXPECT_EQ(kbm.kbLoadBitmap(path.c_str(), 0, 0, nullptr, &w, &h), 0);
    uint8_t buffer[16];
    // After the failed loads there is no current image, so copying out must fail as well.
    EXPECT_EQ(kbm.kbGetBitmap(buffer, 2), 0);
    EXPECT_EQ(kbm.kbLoadBitmap("missing", 0, 2, "RCDATA", &w, &h), 0);
    EXPECT_EQ(kbm.kbLoadBitmap("missing", 0, 3, nullptr, &w, &h), 0);
}

TEST_F(Kbitmap, SetBitmapRoundTrips) {
    // Two pixels take 6 bytes, filled up to 8 per row. The padding has to be 0 in this input,
    // because the copy writes zeros there and the whole buffers are compared.
    std::vector<uint8_t> rows = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    ASSERT_NE(kbm.kbSetBitmap(rows.data(), 2, 2, 2), 0);
    std::vector<uint8_t> out(16, 0xAA);
    ASSERT_NE(kbm.kbGetBitmap(out.data(), 2), 0);
    EXPECT_EQ(out, rows);
}
