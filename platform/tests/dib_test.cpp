// Header-less BMP data (bitmap resources) as dialog pictures read it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "../src/dib.h"

namespace {

using namespace kplat;

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// An info header followed by the palette and rows given.
std::vector<uint8_t> dib(int32_t width, int32_t height, uint16_t bits, const std::vector<uint8_t>& rest,
                         uint32_t colors = 0, uint32_t compression = 0) {
    std::vector<uint8_t> b(40, 0);
    put32(b, 0, 40);
    put32(b, 4, static_cast<uint32_t>(width));
    put32(b, 8, static_cast<uint32_t>(height));
    b[12] = 1;
    b[14] = static_cast<uint8_t>(bits);
    put32(b, 16, compression);
    put32(b, 32, colors);
    for (uint8_t v : rest) b.push_back(v);
    return b;
}

TEST(Dib, TwentyFourBitRowsArePaddedAndBottomUp) {
    // 3 x 2: each row 9 bytes + 3 padding; the first stored row is the bottom one.
    std::vector<uint8_t> rows = {
        0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0xEE, 0xEE, 0xEE,  // bottom
        0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0xEE, 0xEE, 0xEE,  // top
    };
    DecodedImage img;
    ASSERT_TRUE(decodeDib(dib(3, 2, 24, rows).data(), dib(3, 2, 24, rows).size(), &img));
    ASSERT_EQ(img.width, 3);
    ASSERT_EQ(img.height, 2);
    EXPECT_EQ(img.pixels,
              (std::vector<uint32_t>{0xFF302010, 0xFF605040, 0xFF908070, 0xFF030201, 0xFF060504, 0xFF090807}));
    // The same rows with a negative height are top-down.
    std::vector<uint8_t> topDown = dib(3, -2, 24, rows);
    ASSERT_TRUE(decodeDib(topDown.data(), topDown.size(), &img));
    EXPECT_EQ(img.pixels[0], 0xFF030201u);
}

TEST(Dib, EightBitUsesThePaletteAndThirtyTwoBitIgnoresTheFourthByte) {
    std::vector<uint8_t> rest = {
        0x00, 0x00, 0xFF, 0x00,  // palette 0: red
        0xFF, 0x00, 0x00, 0x00,  // palette 1: blue
        1,    0,    7,    0,     // one row: blue, red, index 7 (beyond the palette: entry 0), pad
    };
    std::vector<uint8_t> eight = dib(3, 1, 8, rest, 2);
    DecodedImage img;
    ASSERT_TRUE(decodeDib(eight.data(), eight.size(), &img));
    EXPECT_EQ(img.pixels, (std::vector<uint32_t>{0xFF0000FF, 0xFFFF0000, 0xFFFF0000}));

    std::vector<uint8_t> thirtyTwo = dib(1, 1, 32, {0x11, 0x22, 0x33, 0x00});
    ASSERT_TRUE(decodeDib(thirtyTwo.data(), thirtyTwo.size(), &img));
    EXPECT_EQ(img.pixels, (std::vector<uint32_t>{0xFF332211}));
}

TEST(Dib, RejectsTruncatedAndUnsupportedData) {
    DecodedImage img;
    std::vector<uint8_t> row(12, 0);
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
    } cases[] = {
        {"rows cut short", dib(3, 2, 24, row)},
        {"palette cut short", dib(2, 1, 8, {0, 0, 0, 0}, 4)},
        {"zero width", dib(0, 2, 24, row)},
        {"huge height", dib(1, 100000, 24, row)},
        {"16 bits", dib(1, 1, 16, row)},
        {"RLE", dib(2, 1, 8, std::vector<uint8_t>(1024 + 4, 0), 0, 1)},
        {"header only half there", std::vector<uint8_t>(20, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(decodeDib(c.data.data(), c.data.size(), &img)) << c.what;
        EXPECT_TRUE(img.pixels.empty()) << c.what;
    }
    std::vector<uint8_t> bigHeader = dib(1, 1, 24, {0, 0, 0, 0});
    put32(bigHeader, 0, 4000);  // header larger than the data
    EXPECT_FALSE(decodeDib(bigHeader.data(), bigHeader.size(), &img));
    EXPECT_FALSE(decodeDib(nullptr, 100, &img));
}

}  // namespace
