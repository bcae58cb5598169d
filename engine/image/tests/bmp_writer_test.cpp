// The BMP writer: every option combination read back by our reader, RLE,
// optimized palettes, refusals and failed writes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "image_api.h"

namespace {

class BmpWriter : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(kb.load()); }
    void SetUp() override { path = "bmp_writer_" + std::to_string(getpid()) + ".bmp"; }
    void TearDown() override { std::remove(path.c_str()); }

    TPixelMap* picture(int w, int h, uint32_t (*color)(int x, int y)) {
        std::vector<uint32_t> px(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) px[size_t(y) * w + x] = color(x, y);
        return kb.kbSet(px.data(), w, h, KB_FORMAT_RGBA32);
    }
    std::vector<uint8_t> fileBytes() {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static bool sameRgb(const TPixelMap* a, const TPixelMap* b) {
        if (a->width != b->width || a->height != b->height) return false;
        for (int i = 0; i < a->width * a->height; ++i)
            if ((reinterpret_cast<uint32_t*>(a->pixels)[i] ^ reinterpret_cast<uint32_t*>(b->pixels)[i]) & 0xFFFFFF)
                return false;
        return true;
    }

    static ImageLibrary kb;
    std::string path;
};
ImageLibrary BmpWriter::kb;

bool allowed(const KbBmpOptions& o) {
    int bits[] = {1, 4, 8, 16, 24, 32};
    int b = bits[o.depth];
    if (o.header == 1) return b != 16 && b != 32;
    if (b == 1 || b == 24) return o.compression == 0;
    if (b == 4 || b == 8) return o.compression != 1;
    return o.compression != 2;
}

}  // namespace

TEST_F(BmpWriter, EveryOptionCombinationRoundTrips) {
    // Black and white with runs and single pixels: exact in every depth and
    // palette, so dithering has nothing to spread either. 13 wide: rows need
    // padding and RLE4 gets an odd count.
    TPixelMap* bw = picture(
        13, 5, [](int x, int y) -> uint32_t { return (x < 4 || (x + y) % 3 == 0) ? 0x00FFFFFFu : 0x00000000u; });
    ASSERT_NE(bw, nullptr);
    int written = 0;
    for (uint8_t header = 0; header < 2; ++header)
        for (uint8_t depth = 0; depth < 6; ++depth)
            for (uint8_t compression = 0; compression < 3; ++compression)
                for (uint8_t palette = 0; palette < 3; ++palette)
                    for (uint8_t dither = 0; dither < 2; ++dither) {
                        KbBmpOptions o = {header, depth, compression, palette, dither, uint8_t(palette * 2 + dither)};
                        std::string what = "header " + std::to_string(header) + " depth " + std::to_string(depth) +
                                           " compression " + std::to_string(compression) + " palette " +
                                           std::to_string(palette) + " dither " + std::to_string(dither);
                        std::remove(path.c_str());
                        int32_t r = kb.kbSaveFileEx(bw, path.c_str(), 1, &o);
                        if (!allowed(o)) {
                            EXPECT_EQ(r, 0) << what;
                            EXPECT_EQ(access(path.c_str(), F_OK), -1) << what << ": nothing is written";
                            continue;
                        }
                        ASSERT_EQ(r, -1) << what;
                        ++written;
                        TPixelMap* back = kb.kbLoadFile(path.c_str(), 0);
                        ASSERT_NE(back, nullptr) << what;
                        EXPECT_TRUE(sameRgb(bw, back)) << what;
                        std::vector<uint8_t> file = fileBytes();
                        ASSERT_GT(file.size(), 30u);
                        if (header == 0 && compression == 2) {
                            EXPECT_EQ(file[30], depth == 2 ? 1 : 2) << what << ": RLE8 / RLE4 in the header";
                        }
                        kb.kbRelease(back);
                    }
    // OS/2: 4 depths, any compression field; Windows: 10 depth and
    // compression pairs; each with 3 palettes and dithering on and off.
    EXPECT_EQ(written, 4 * 3 * 3 * 2 + 10 * 3 * 2);
    kb.kbRelease(bw);
}

TEST_F(BmpWriter, TrueColourDepthsAreExact) {
    TPixelMap* colour = picture(17, 9, [](int x, int y) -> uint32_t {
        return uint32_t(x * 15) | (uint32_t(y * 28) << 8) | (uint32_t((x * y) & 0xFF) << 16);
    });
    struct Case {
        KbBmpOptions o;
        uint32_t keep;  // bits of each byte that survive
    } cases[] = {
        {{0, 4, 0, 0, 1, 1}, 0xFFFFFF}, {{1, 4, 0, 0, 1, 1}, 0xFFFFFF}, {{0, 5, 0, 0, 0, 0}, 0xFFFFFF},
        {{0, 5, 1, 0, 0, 0}, 0xFFFFFF}, {{0, 3, 0, 0, 0, 0}, 0xF8F8F8}, {{0, 3, 1, 0, 0, 0}, 0xF8FCF8},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(kb.kbSaveFileEx(colour, path.c_str(), 1, &c.o), -1);
        TPixelMap* back = kb.kbLoadFile(path.c_str(), 1);
        ASSERT_NE(back, nullptr);
        for (int i = 0; i < 17 * 9; ++i) {
            uint32_t ours = reinterpret_cast<uint32_t*>(colour->pixels)[i] & c.keep;
            uint32_t read = reinterpret_cast<uint32_t*>(back->pixels)[i] & c.keep;
            ASSERT_EQ(ours, read) << "depth " << int(c.o.depth) << " pixel " << i;
        }
        kb.kbRelease(back);
    }
    kb.kbRelease(colour);
}

TEST_F(BmpWriter, OptimizedPaletteHoldsTheImagesColours) {
    const uint32_t colours[3] = {0x00102030, 0x00C08040, 0x0000FF00};
    TPixelMap* three = picture(8, 8, [](int x, int y) -> uint32_t {
        const uint32_t c[3] = {0x00102030, 0x00C08040, 0x0000FF00};
        return c[(x / 3 + y) % 3];
    });
    for (uint8_t depth : {1, 2}) {  // 4 and 8 bits
        for (uint8_t compression : {0, 2}) {
            KbBmpOptions o = {0, depth, compression, 1, 1, 1};
            ASSERT_EQ(kb.kbSaveFileEx(three, path.c_str(), 1, &o), -1);
            std::vector<uint8_t> file = fileBytes();
            int entries = depth == 1 ? 16 : 256;
            std::vector<uint32_t> palette;
            for (int i = 0; i < entries; ++i) {
                const uint8_t* q = &file[54 + 4 * i];
                palette.push_back(q[2] | (q[1] << 8) | (q[0] << 16));
            }
            for (uint32_t c : colours)
                EXPECT_NE(std::find(palette.begin(), palette.begin() + 3, c), palette.begin() + 3);
            for (int i = 3; i < entries; ++i) EXPECT_EQ(palette[size_t(i)], 0u);
            TPixelMap* back = kb.kbLoadFile(path.c_str(), 0);
            ASSERT_NE(back, nullptr);
            EXPECT_TRUE(sameRgb(three, back));
            kb.kbRelease(back);
        }
    }
    kb.kbRelease(three);
}

TEST_F(BmpWriter, OptimizedPaletteOfMoreColoursThanEntriesMergesTheDeepestNewestNodes) {
    // Two entries for three colours: black once, (0, 0, 3) three times, white
    // once. Reducing takes the deepest, newest inner nodes first: white's own
    // chain, then the node where black and (0, 0, 3) part (at the blue bit 1),
    // which becomes one leaf of their count-weighted average (0, 0, 9 / 4 = 2).
    // The palette lists the leaves in child order: that average, then white.
    TPixelMap* five = picture(5, 1, [](int x, int) -> uint32_t {
        const uint32_t c[5] = {0x00000000, 0x00030000, 0x00030000, 0x00030000, 0x00FFFFFF};
        return c[x];
    });
    KbBmpOptions o = {0, 0, 0, 1, 0, 0};  // 1 bit, optimized palette, no dithering
    ASSERT_EQ(kb.kbSaveFileEx(five, path.c_str(), 1, &o), -1);
    std::vector<uint8_t> file = fileBytes();
    ASSERT_GE(file.size(), 54u + 8u + 4u);
    std::vector<uint32_t> palette;
    for (int i = 0; i < 2; ++i) {
        const uint8_t* q = &file[54 + 4 * i];
        palette.push_back(q[2] | (q[1] << 8) | (q[0] << 16));
    }
    EXPECT_EQ(palette, (std::vector<uint32_t>{0x00020000, 0x00FFFFFF}));
    EXPECT_EQ(file[54 + 8], 0x08) << "pixels 0 to 3 take entry 0, pixel 4 entry 1";
    kb.kbRelease(five);
}

TEST_F(BmpWriter, RleSplitsLongRunsAndLongAbsoluteStretches) {
    // A count byte holds at most 255 pixels and 0 is an escape code, so runs of
    // 256 and more must be split. One row per case, 520 wide: equal runs of
    // 254, 255, 256 and 511 pixels followed by a second colour, and a row where
    // no pixel equals its neighbour (absolute runs longer than 255).
    static constexpr int runs[] = {254, 255, 256, 511};
    static constexpr uint32_t colours[16] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00,
                                             0xFF00FF, 0x00FFFF, 0x808080, 0x800000, 0x008000, 0x000080,
                                             0x808000, 0x800080, 0x008080, 0xC0C0C0};
    TPixelMap* image = picture(520, 5, [](int x, int y) -> uint32_t {
        if (y < 4) return x < runs[y] ? colours[2] : colours[3];
        return colours[x % 16];
    });
    ASSERT_NE(image, nullptr);
    for (uint8_t depth : {1, 2}) {  // RLE4, RLE8; optimized palette keeps the colours exact
        KbBmpOptions o = {0, depth, 2, 1, 0, 0};
        ASSERT_EQ(kb.kbSaveFileEx(image, path.c_str(), 1, &o), -1);
        TPixelMap* back = kb.kbLoadFile(path.c_str(), 0);
        ASSERT_NE(back, nullptr) << "depth " << int(depth);
        EXPECT_TRUE(sameRgb(image, back)) << "depth " << int(depth);
        kb.kbRelease(back);
    }
    kb.kbRelease(image);
}

TEST_F(BmpWriter, RleIsSmallerForFlatPictures) {
    TPixelMap* flat = picture(64, 32, [](int x, int) -> uint32_t { return x < 32 ? 0x00FFFFFFu : 0; });
    KbBmpOptions raw = {0, 2, 0, 2, 0, 0}, rle = {0, 2, 2, 2, 0, 0};
    ASSERT_EQ(kb.kbSaveFileEx(flat, path.c_str(), 1, &raw), -1);
    size_t rawSize = fileBytes().size();
    ASSERT_EQ(kb.kbSaveFileEx(flat, path.c_str(), 1, &rle), -1);
    std::vector<uint8_t> file = fileBytes();
    const size_t headers = 54 + 256 * 4;
    EXPECT_LT((file.size() - headers) * 8, rawSize - headers);
    uint32_t declared = file[2] | (file[3] << 8) | (file[4] << 16) | (uint32_t(file[5]) << 24);
    EXPECT_EQ(declared, file.size());
    kb.kbRelease(flat);
}

TEST_F(BmpWriter, SaveFileByNameAndFailures) {
    TPixelMap* image = kb.kbCreate(4, 4);
    std::string gif = path + ".gif";
    EXPECT_EQ(kb.kbSaveFile(image, gif.c_str()), -1);
    EXPECT_EQ(access(gif.c_str(), F_OK), -1);  // other names write nothing
    std::string upper = path + ".BMP";
    EXPECT_EQ(kb.kbSaveFile(image, upper.c_str()), -1);
    TPixelMap* back = kb.kbLoadFile(upper.c_str(), 0);
    EXPECT_NE(back, nullptr);
    kb.kbRelease(back);
    std::remove(upper.c_str());
    // A file that can't be created is a failure, not a success.
    EXPECT_EQ(kb.kbSaveFile(image, "/no/such/folder/x.bmp"), 0);
    EXPECT_EQ(kb.kbSaveFileEx(image, "/no/such/folder/x.bmp", 1, nullptr), 0);
    EXPECT_EQ(kb.kbSaveFileEx(image, path.c_str(), 2, nullptr), -1);  // GIF is not written
    EXPECT_EQ(kb.kbSaveFile(nullptr, path.c_str()), 0);
    KbBmpOptions bad = {2, 4, 0, 0, 0, 0};
    EXPECT_EQ(kb.kbSaveFileEx(image, path.c_str(), 1, &bad), 0);
    kb.kbRelease(image);
}
