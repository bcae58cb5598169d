// The BMP reader on small hand-built files: header kinds, depths, masks,
// palettes, RLE and hostile headers.
#include <gtest/gtest.h>

#include "image_api.h"

namespace {

class BmpReader : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(kb.load()); }
    static ImageLibrary kb;

    TPixelMap* load(const std::vector<uint8_t>& bytes) {
        return kb.kbLoadBuffer(bytes.data(), int32_t(bytes.size()), 0);
    }
};
ImageLibrary BmpReader::kb;

std::vector<uint8_t> quads(std::initializer_list<uint32_t> rgb) {
    std::vector<uint8_t> out;
    for (uint32_t c : rgb) {
        out.push_back(uint8_t(c));        // blue
        out.push_back(uint8_t(c >> 8));   // green
        out.push_back(uint8_t(c >> 16));  // red
        out.push_back(0);
    }
    return out;
}

}  // namespace

TEST_F(BmpReader, DepthsAndHeaders) {
    struct Case {
        const char* name;
        BmpSpec layout;
        uint32_t topLeft, bottomRight;  // as red | green << 8 | blue << 16 (fourth byte too)
    };
    std::vector<Case> cases;
    {
        BmpSpec s;  // 24 bits, 2 x 2, bottom row first
        s.pixels = {0, 0, 255, 0, 255, 0, 0, 0, /*top*/ 255, 0, 0, 1, 2, 3, 0, 0};
        cases.push_back({"24-bit", s, 0x00FF0000, 0x0000FF00});
        BmpSpec t = s;
        t.height = -2;  // top-down: the first row is the top
        cases.push_back({"24-bit top-down", t, 0x000000FF, 0x00010203});
        BmpSpec core = s;
        core.headerSize = 12;
        cases.push_back({"core 24-bit", core, 0x00FF0000, 0x0000FF00});
        BmpSpec fields = s;  // 24 bits with bit fields: red in the first byte
        fields.compression = 3;
        fields.masks = {0x0000FF, 0x00FF00, 0xFF0000};
        cases.push_back({"24-bit fields", fields, 0x000000FF, 0x0000FF00});
    }
    {
        BmpSpec s;  // 16 bits 5-5-5 by default masks
        s.bits = 16;
        s.pixels = {0xFF, 0x7F, 0x00, 0x7C, /*top*/ 0x1F, 0x00, 0xE0, 0x03};
        cases.push_back({"16-bit 555", s, 0x00FF0000, 0x000000FF});
        BmpSpec f = s;  // 5-6-5 bit fields after the header
        f.compression = 3;
        f.masks = {0xF800, 0x07E0, 0x001F};
        f.pixels = {0xFF, 0xFF, 0x00, 0xF8, /*top*/ 0x1F, 0x00, 0xE0, 0x07};
        cases.push_back({"16-bit 565 fields", f, 0x00FF0000, 0x000000FF});
        BmpSpec v4 = f;  // a V4 header carries the masks itself, with alpha
        v4.headerSize = 108;
        v4.masks = {0x0F00, 0x00F0, 0x000F, 0xF000};
        v4.pixels = {0x00, 0xFF, 0x0F, 0x8F, /*top*/ 0xF0, 0xF0, 0x00, 0x00};
        cases.push_back({"16-bit 4444 V4 alpha", v4, 0xFF00FF00, 0x88FF00FF});
    }
    {
        BmpSpec s;  // 32 bits without alpha: the fourth byte of the file is not alpha
        s.bits = 32;
        s.width = 1;
        s.pixels = {1, 2, 3, 0xEE, /*top*/ 4, 5, 6, 0xEE};
        cases.push_back({"32-bit", s, 0x00040506, 0x00010203});
        BmpSpec a = s;  // alpha bit fields in a 56-byte header
        a.headerSize = 56;
        a.compression = 3;
        a.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
        cases.push_back({"32-bit V3 alpha", a, 0xEE040506, 0xEE010203});
    }
    {
        BmpSpec s;  // 1 bit, palette black/white
        s.bits = 1;
        s.palette = quads({0x000000, 0xFFFFFF});
        s.pixels = {0x40, 0, 0, 0, /*top*/ 0x80, 0, 0, 0};
        cases.push_back({"1-bit", s, 0x00FFFFFF, 0x00FFFFFF});
        BmpSpec four;  // 4 bits, colours-used 0 means 16 entries
        four.bits = 4;
        four.width = 2;
        four.height = 1;
        std::vector<uint8_t> pal;
        for (int i = 0; i < 16; ++i) {
            auto q = quads({uint32_t(i * 0x10101)});
            pal.insert(pal.end(), q.begin(), q.end());
        }
        four.palette = pal;
        four.pixels = {0xF3, 0, 0, 0};
        cases.push_back({"4-bit 16 colours", four, 0x000F0F0F, 0x00030303});
        // Up to 8 bits a compression that is neither none nor RLE is read as
        // plain rows.
        for (uint32_t compression : {3u, 4u, 0xFFFFFFFFu}) {
            BmpSpec odd = s;
            odd.compression = compression;
            cases.push_back({"1-bit, compression not RLE", odd, 0x00FFFFFF, 0x00FFFFFF});
            BmpSpec oddFour = four;
            oddFour.compression = compression;
            cases.push_back({"4-bit, compression not RLE", oddFour, 0x000F0F0F, 0x00030303});
        }
    }
    for (const Case& c : cases) {
        TPixelMap* image = load(buildBmp(c.layout));
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(pixelFromTop(image, 0, 0), c.topLeft) << c.name;
        EXPECT_EQ(pixelFromTop(image, image->width - 1, image->height - 1), c.bottomRight) << c.name;
        kb.kbRelease(image);
    }
}

TEST_F(BmpReader, RleDeclaresAtMostSixtyFourPixelsPerFileByte) {
    BmpSpec s;
    s.bits = 8;
    s.compression = 1;
    s.height = 1;
    s.palette = quads({0x000000, 0xFF0000});
    s.pixels = {0, 1};  // end of bitmap at once
    const int32_t fileBytes = int32_t(buildBmp(s).size());
    const struct {
        int32_t width, height;
        bool loads;
    } cases[] = {{64 * fileBytes, 1, true}, {64 * fileBytes + 1, 1, false}, {8000, 8000, false}};
    for (const auto& c : cases) {
        s.width = c.width;
        s.height = c.height;
        const std::vector<uint8_t> file = buildBmp(s);
        ASSERT_EQ(int32_t(file.size()), fileBytes);
        TPixelMap* image = load(file);
        EXPECT_EQ(image != nullptr, c.loads) << c.width << " x " << c.height;
        if (image) kb.kbRelease(image);
    }
}

TEST_F(BmpReader, RleEightAndFour) {
    BmpSpec s;
    s.bits = 8;
    s.compression = 1;
    s.width = 4;
    s.height = 2;
    s.palette = quads({0x000000, 0xFF0000, 0x00FF00, 0x0000FF});
    // Bottom row: run of 3 of colour 1, then colour 2; end of line.
    // Top row: absolute run 3, 2, 1 (padded), then a delta past the end.
    s.pixels = {3, 1, 1, 2, 0, 0, 0, 3, 3, 2, 1, 0, 0, 1};
    TPixelMap* image = load(buildBmp(s));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixelFromTop(image, 0, 1), 0x000000FFu);
    EXPECT_EQ(pixelFromTop(image, 3, 1), 0x0000FF00u);
    EXPECT_EQ(pixelFromTop(image, 0, 0), 0x00FF0000u);
    EXPECT_EQ(pixelFromTop(image, 2, 0), 0x000000FFu);
    EXPECT_EQ(pixelFromTop(image, 3, 0), 0x00000000u);  // never written: colour 0
    kb.kbRelease(image);

    BmpSpec f = s;
    f.bits = 4;
    f.compression = 2;
    f.height = 1;
    // A run of 4 alternating 1, 2; end of bitmap.
    f.pixels = {4, 0x12, 0, 1};
    image = load(buildBmp(f));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixelFromTop(image, 0, 0), 0x000000FFu);
    EXPECT_EQ(pixelFromTop(image, 1, 0), 0x0000FF00u);
    EXPECT_EQ(pixelFromTop(image, 2, 0), 0x000000FFu);
    kb.kbRelease(image);
}

TEST_F(BmpReader, RefusedFiles) {
    struct Case {
        const char* name;
        BmpSpec layout;
        size_t cut = 0;  // bytes cut from the end
    };
    std::vector<Case> cases;
    BmpSpec core16;
    core16.headerSize = 12;
    core16.bits = 16;
    core16.pixels.assign(8, 0);
    cases.push_back({"core header with 16 bits", core16});
    for (uint32_t headerSize : {40u, 12u}) {
        BmpSpec two;  // 2 bits per pixel is no BMP depth
        two.headerSize = headerSize;
        two.bits = 2;
        two.palette = quads({0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF});
        two.pixels.assign(8, 0);
        cases.push_back({headerSize == 12 ? "core header with 2 bits" : "2 bits", two});
    }
    BmpSpec rle24;
    rle24.compression = 1;
    rle24.pixels.assign(16, 0);
    cases.push_back({"24 bits with compression 1", rle24});
    BmpSpec planes;
    planes.planes = 2;
    planes.pixels.assign(16, 0);
    cases.push_back({"two planes", planes});
    BmpSpec big;
    big.width = 20000;
    big.height = 20000;
    cases.push_back({"huge size", big});
    BmpSpec wide;
    wide.width = -2;
    wide.pixels.assign(16, 0);
    cases.push_back({"negative width", wide});
    BmpSpec bits;
    bits.bits = 30000;
    cases.push_back({"30000 bits", bits});
    BmpSpec palette;
    palette.bits = 8;
    palette.colorsUsed = 0x7FFFFFFF;
    palette.pixels.assign(8, 0);
    cases.push_back({"palette past the end", palette});
    BmpSpec shortFile;
    shortFile.pixels.assign(16, 0);
    cases.push_back({"short pixel data", shortFile, 6});
    BmpSpec header;
    header.headerSize = 8;
    cases.push_back({"header size 8", header});
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = buildBmp(c.layout);
        bytes.resize(bytes.size() - c.cut);
        TPixelMap* image = load(bytes);
        EXPECT_EQ(image, nullptr) << c.name;
        kb.kbRelease(image);
    }
    // Every prefix of a valid file fails cleanly.
    BmpSpec s;
    s.pixels.assign(16, 7);
    std::vector<uint8_t> bytes = buildBmp(s);
    for (size_t n = 1; n < bytes.size() - 2; ++n) EXPECT_EQ(kb.kbLoadBuffer(bytes.data(), int32_t(n), 1), nullptr) << n;
}

TEST_F(BmpReader, ZeroSizeGivesAnEmptyImage) {
    BmpSpec s;
    s.width = 0;
    TPixelMap* image = load(buildBmp(s));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size, 0);
    EXPECT_EQ(kb.kbGetMemory(image), nullptr);
    uint8_t buffer[4];
    EXPECT_EQ(kb.kbGet(image, buffer, 1), 0);  // most functions fail on it
    kb.kbRelease(image);
}
