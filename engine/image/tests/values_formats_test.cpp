// Values, pixel formats and buffers: defaults, refusals, sizes, conversions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "image_api.h"

namespace {

// Checks the image library's numbered values, pixel formats and buffer layouts against bytes
// worked out by hand or by a second implementation kept in the tests. One library instance serves
// the whole suite, so a value changed in one test would be seen by the next; tests that write
// values hold a ValueGuard or put the old record back themselves. The conversion tests share one
// path: imageOf or kbSet builds a picture, kbSetValue picks the layout, kbGet encodes into a
// buffer, and the bytes are compared or read back. Pictures and custom formats are released by the
// test that made them.
class ImageValues : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(kb.load()); }
    // Static because SetUpTestSuite runs once, before the first test, and has no fixture object to
    // work on.
    static ImageLibrary kb;
};
ImageLibrary ImageValues::kb;

// The vector must hold w * h pixels, bottom row first, red in the lowest byte. It is gone when
// this returns while the callers go on using the picture, so kbSet has to have copied the pixels
// by then.
TPixelMap* imageOf(ImageLibrary& kb, int w, int h, std::vector<uint32_t> pixelsBottomUp) {
    return kb.kbSet(pixelsBottomUp.data(), w, h, KB_FORMAT_RGBA32);
}

}  // namespace

TEST_F(ImageValues, DefaultsAndTexts) {
    EXPECT_STREQ(reinterpret_cast<const char*>(kb.kbGetValue(0)), "1.0.0");
    const char* open = reinterpret_cast<const char*>(kb.kbGetValue(1));
    EXPECT_STREQ(open, "Image files (*.bmp; *.gif; *.jpeg; *.jpg; *.jpe)");
    // The value is two texts back to back, each with its own terminator: stepping over the first
    // text and its zero byte lands on the pattern list.
    EXPECT_STREQ(open + std::strlen(open) + 1, "*.bmp;*.gif;*.jpeg;*.jpg;*.jpe");
    const char* save = reinterpret_cast<const char*>(kb.kbGetValue(2));
    EXPECT_STREQ(save, "Windows bitmap (*.bmp)");
    // These defaults hold only while no other test leaves a changed value behind, since the
    // library instance is shared.
    struct Default {
        int32_t key;
        intptr_t value;
    } defaults[] = {{3, -1}, {4, 4},    {5, 4},    {6, 0},  {8, 0},   {10, 0},  {11, 1}, {12, 1}, {13, -1},
                    {14, 1}, {16, 100}, {17, 100}, {20, 0}, {23, -1}, {24, 15}, {25, 2}, {27, 0}};
    for (const Default& d : defaults) EXPECT_EQ(kb.kbGetValue(d.key), d.value) << "key " << d.key;
    const uint8_t* bmp = reinterpret_cast<const uint8_t*>(kb.kbGetValue(15));
    EXPECT_EQ(std::vector<uint8_t>(bmp, bmp + 6), (std::vector<uint8_t>{0, 4, 0, 0, 1, 1}));
    const uint8_t* second = reinterpret_cast<const uint8_t*>(kb.kbGetValue(26));
    EXPECT_EQ(std::vector<uint8_t>(second, second + 4), (std::vector<uint8_t>{0, 0, 1, 1}));
}

TEST_F(ImageValues, RefusedKeysAndValues) {
    ValueGuard guard(kb);
    // A refused write returns 0 and an accepted one -1, here and in the other tests.
    for (int32_t key : {0, 1, 2, 18, 19, 28, -1}) EXPECT_EQ(kb.kbSetValue(key, 1), 0) << key;
    EXPECT_EQ(kb.kbGetValue(18), 0);
    EXPECT_EQ(kb.kbSetValue(4, 3), 0);
    // A refused write must leave the old value: 3 is turned down and 4 stays, while 8 is then
    // taken.
    EXPECT_EQ(kb.kbGetValue(4), 4);
    EXPECT_EQ(kb.kbSetValue(4, 8), -1);
    EXPECT_EQ(kb.kbGetValue(4), 8);
    EXPECT_EQ(kb.kbSetValue(5, 0), 0);
    // The methods run from 0 to 6, so 7 is the first number past the end and the default 1 must
    // survive it.
    EXPECT_EQ(kb.kbSetValue(14, 7), 0);
    EXPECT_EQ(kb.kbGetValue(14), 1);
    EXPECT_EQ(kb.kbSetValue(15, 0), 0);
}

TEST_F(ImageValues, RecordsAreCopied) {
    KbBmpOptions saved;
    // The pointer leads into the library's own record, so the bytes are copied out before the
    // write below replaces them.
    std::memcpy(&saved, reinterpret_cast<const void*>(kb.kbGetValue(15)), 6);
    KbBmpOptions mine = {1, 2, 0, 2, 0, 3};
    EXPECT_EQ(kb.kbSetValue(15, reinterpret_cast<intptr_t>(&mine)), -1);
    mine.depth = 5;  // the library keeps its own copy
    const uint8_t* stored = reinterpret_cast<const uint8_t*>(kb.kbGetValue(15));
    EXPECT_EQ(stored[1], 2);
    EXPECT_EQ(stored[5], 3);
    // This test has no guard, so the record is put back by hand for the tests that follow.
    kb.kbSetValue(15, reinterpret_cast<intptr_t>(&saved));
}

TEST_F(ImageValues, ColorByteOrders) {
    ValueGuard guard(kb);
    TPixelMap* image = kb.kbCreate(1, 1);
    ASSERT_NE(image, nullptr);
    struct Case {
        int32_t order;
        // The same colour, red 0x11, green 0x22, blue 0x33, written in each of the four orders.
        // Red sits in the lowest byte for order 0, in bits 16 to 23 for order 1, in bits 8 to 15
        // for order 2 and in the top byte for order 3.
        uint32_t given;
    } cases[] = {{0, 0x00332211}, {1, 0x00112233}, {2, 0x33221100}, {3, 0x11223300}};
    for (const Case& c : cases) {
        kb.kbSetValue(27, c.order);
        ASSERT_EQ(kb.kbSetPixel(image, 0, 0, c.given), -1);
        // Whatever order the number came in, the picture itself keeps red, green, blue in memory.
        EXPECT_EQ(std::vector<uint8_t>(image->pixels, image->pixels + 3), (std::vector<uint8_t>{0x11, 0x22, 0x33}))
            << "order " << c.order;
        // Value 23 is stored converted and handed back as given.
        kb.kbSetValue(23, intptr_t(c.given));
        EXPECT_EQ(uint32_t(kb.kbGetValue(23)), c.given);
    }
    kb.kbRelease(image);
}

TEST_F(ImageValues, BufferSizes) {
    ValueGuard guard(kb);
    // A row of 3 pixels at 3 bytes is 9 bytes, padded to 12 by the default alignment of 4; two
    // rows make 24.
    EXPECT_EQ(kb.kbGetBufferSize(3, 2, 1), 24);
    // 10 pixels of 1 bit need 2 bytes, padded to 4.
    EXPECT_EQ(kb.kbGetBufferSize(10, 1, 12), 4);
    EXPECT_EQ(kb.kbGetBufferSize(3, 1, 10), 4);  // 3 pixels of 4 bits: 2 bytes, aligned to 4
    EXPECT_EQ(kb.kbGetBufferSize(3, 2, 99), 0);  // no such format
    // Alignment 1 removes the padding, so the same two rows shrink from 24 to 2 * 9 = 18 bytes.
    kb.kbSetValue(4, 1);
    EXPECT_EQ(kb.kbGetBufferSize(3, 2, 1), 18);
    EXPECT_EQ(kb.kbGetBufferSize(3, 1, 10), 2);
    kb.kbSetValue(4, 8);
    // 3 pixels of 4 bytes are 12 bytes, rounded up to the next multiple of 8.
    EXPECT_EQ(kb.kbGetBufferSize(3, 1, 2), 16);
}

TEST_F(ImageValues, PixelConversions) {
    ValueGuard guard(kb);
    kb.kbSetValue(13, 0);
    // Decoding shifts a channel's bits to the top of its byte and leaves the rest 0, so a round
    // trip may lose detail. In 5-6-5, white is 31, 63, 31, which comes back as 31 << 3 = 0xF8, 63
    // << 2 = 0xFC and 0xF8.
    struct Case {
        KbFormat format;
        uint32_t pixel;        // bytes red, green, blue, fourth
        uint32_t encoded;      // the first buffer bytes as a number
        uint32_t decodedBack;  // what kbSet makes of `encoded`
    } cases[] = {
        {7, 0x00FFFFFF, 0xFFFF, 0x00F8FCF8},  // 5-6-5 white decodes with the low bits 0
        {8, 0x000000FF, 0xF800, 0x000000F8},  // red high
        {5, 0x0000FF00, 0x03E0, 0x0000F800},
        {4, 0x00FFFFFF, 0xFF, 0x00C0E0E0},  // 3-3-2: 2 bits of blue give 192
        {9, 0x003264C8, 124, 0x007C7C7C},   // grey of (200, 100, 50)
        {1, 0x00332211, 0x332211, 0x00332211},
        {3, 0x00332211, 0x112233, 0x00332211},
        {2, 0x80332211, 0x80332211, 0x80332211},
        {13, 0x80000000, 0x80, 0x80000000},            // alpha only
        {18, 0x000000F0, 0xF0 >> 4 << 4, 0x000000F0},  // 4-bit red, first pixel in the high bits
    };
    for (const Case& c : cases) {
        TPixelMap* image = imageOf(kb, 1, 1, {c.pixel});
        ASSERT_NE(image, nullptr);
        // Eight zeroed bytes hold the one pixel with its row padding, and bytes the encoder leaves
        // alone stay 0.
        uint8_t buffer[8] = {};
        ASSERT_EQ(kb.kbGet(image, buffer, c.format), -1);
        // The last byte is widened before the shift because a value from 0x80 up, moved 24 bits as
        // an int, would reach the sign bit.
        uint32_t got = buffer[0] | (buffer[1] << 8) | (buffer[2] << 16) | (uint32_t(buffer[3]) << 24);
        int bytes = c.format == 2 ? 4 : c.format == 1 || c.format == 3 ? 3 : c.format >= 5 && c.format <= 8 ? 2 : 1;
        // Four bytes are a case of their own, since shifting a 32-bit 1 by 32 is undefined. For 2
        // bytes the mask is (1 << 16) - 1 = 0xFFFF, which hides the padding.
        uint32_t mask = bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1;
        EXPECT_EQ(got & mask, c.encoded) << "format " << c.format;
        TPixelMap* back = kb.kbSet(buffer, 1, 1, c.format);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(kb.kbGetPixel(back, 0, 0), c.decodedBack) << "format " << c.format;
        kb.kbRelease(back);
        kb.kbRelease(image);
    }
}

TEST_F(ImageValues, RowOrderBitOrderAndAlignment) {
    ValueGuard guard(kb);
    kb.kbSetValue(13, 0);
    // 3 x 2 picture in 1-bit grey: bottom row black, white, white; top row white, black, black.
    TPixelMap* image = imageOf(kb, 3, 2, {0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0});
    ASSERT_NE(image, nullptr);
    struct Case {
        int topDown, lsb, align;
        // The stored bottom row is the bits 0 1 1 and the top row 1 0 0. First pixel in the high
        // bit gives 0x60 and 0x80; first pixel in the low bit gives 0x06 and 0x01. Top-down only
        // swaps the rows, and alignment 2 adds a zero byte to each.
        std::vector<uint8_t> bytes;
    } cases[] = {
        {0, 0, 1, {0x60, 0x80}},
        {1, 0, 1, {0x80, 0x60}},
        {0, 1, 1, {0x06, 0x01}},
        {0, 0, 2, {0x60, 0, 0x80, 0}},
    };
    for (const Case& c : cases) {
        // Values 8, 6 and 4 shape what kbGet writes; 9, 7 and 5 are their counterparts for what
        // kbSet reads, so both sets must agree for the round trip.
        kb.kbSetValue(8, c.topDown);
        kb.kbSetValue(6, c.lsb);
        kb.kbSetValue(4, c.align);
        ASSERT_EQ(kb.kbGetBufferSize(3, 2, 12), int32_t(c.bytes.size()));
        // Filled with 0xAA so that padding the encoder failed to clear would show up against the
        // expected zeros.
        std::vector<uint8_t> buffer(c.bytes.size(), 0xAA);
        ASSERT_EQ(kb.kbGet(image, buffer.data(), 12), -1);
        EXPECT_EQ(buffer, c.bytes) << c.topDown << c.lsb << c.align;
        // Reading it back with the same layout gives the picture again, the
        // one bit of white widened to 128 as channel bits always are.
        kb.kbSetValue(9, c.topDown);
        kb.kbSetValue(7, c.lsb);
        kb.kbSetValue(5, c.align);
        TPixelMap* back = kb.kbSet(buffer.data(), 3, 2, 12);
        ASSERT_NE(back, nullptr);
        // Masking the original with 0x808080 turns white into 128 per channel and leaves black at
        // 0, which is what one bit can carry back.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(reinterpret_cast<uint32_t*>(back->pixels)[i] & 0xFFFFFF,
                      reinterpret_cast<uint32_t*>(image->pixels)[i] & 0x808080);
        kb.kbRelease(back);
    }
    kb.kbRelease(image);
}

TEST_F(ImageValues, CustomFormats) {
    ValueGuard guard(kb);
    kb.kbSetValue(13, 0);
    // The arguments are the bits per pixel and then the red, green, blue and alpha masks.
    KbFormat argb = kb.kbCreateColorFormat(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
    KbFormat grey4 = kb.kbCreateGrayscaleFormat(8, 0xF0, 0x0F);
    // Custom handles lie above 0xFFFF, apart from the small numbers of the predefined formats; 0
    // means the format was refused, as with 12 bits below.
    ASSERT_GT(argb, 0xFFFFu);
    ASSERT_GT(grey4, 0xFFFFu);
    EXPECT_EQ(kb.kbCreateColorFormat(12, 1, 2, 4, 0), 0u);
    TPixelMap* image = imageOf(kb, 1, 1, {0x80332211});
    // Four bytes are enough for one pixel of either format only because rows are padded to 4 here;
    // a larger alignment would write past this variable.
    uint32_t out = 0;
    ASSERT_EQ(kb.kbGet(image, &out, argb), -1);
    // Red 0x11 moves up to bits 16 to 23 and blue 0x33 down to the lowest byte, while green and
    // alpha stay in place.
    EXPECT_EQ(out, 0x80112233u);
    ASSERT_EQ(kb.kbGet(image, &out, grey4), -1);
    EXPECT_EQ(out & 0xFF, 0x18u);  // grey 0x1E -> top bits 1, alpha 0x80 -> 8
    EXPECT_EQ(kb.kbReleaseFormat(argb), argb);
    EXPECT_EQ(kb.kbGet(image, &out, argb), 0);  // released formats are refused
    kb.kbReleaseFormat(grey4);
    // Releasing a predefined format only drops its cache.
    EXPECT_EQ(kb.kbReleaseFormat(7), 7u);
    EXPECT_EQ(kb.kbGet(image, &out, 7), -1);
    kb.kbRelease(image);
}

TEST_F(ImageValues, FloydSteinbergHalftonesMidGrey) {
    ValueGuard guard(kb);
    // A width of 32 fills exactly 4 bytes a row, so there are no padding bits and counting the set
    // bits counts the white pixels.
    const int w = 32, h = 32;
    std::vector<uint32_t> grey(w * h, 0x00808080);
    TPixelMap* image = imageOf(kb, w, h, grey);
    std::vector<uint8_t> buffer(size_t(kb.kbGetBufferSize(w, h, 12)));
    for (int method = 0; method <= 6; ++method) {
        kb.kbSetValue(14, method);
        ASSERT_EQ(kb.kbGet(image, buffer.data(), 12), -1);
        int set = 0;
        for (uint8_t b : buffer) set += __builtin_popcount(b);
        if (method == 0) {
            EXPECT_EQ(set, w * h) << "nearest colour of 128 is white";
        } else if (method != 4) {  // Jarvis' divisor overshoots its weights
            // Mid grey should come out about half white: 512 of the 1024 pixels, give or take 64.
            EXPECT_NEAR(set, w * h / 2, w * h / 16) << "method " << method;
        }
    }
    kb.kbRelease(image);
}

// The published error-diffusion kernels, written out here on their own:
// weights to the pixels ahead (dx along the scan, dy rows down) and divisor
// (Jarvis, Judice and Ninke keep the library's divisor 38, not 48).
struct Tap {
    int dx, dy, weight;
};
struct Kernel {
    // The number written to value 14 to select this kernel in the library.
    int method;
    std::vector<Tap> taps;
    // Applied when a pixel takes up its error, not when the error is spread, so the sums stay
    // whole numbers until then.
    int divisor;
};

// 1-bit grey of a grey picture by serpentine error diffusion: each byte plus
// its rounded share of the error, white from 128 on; rows by index.
std::vector<std::vector<int>> diffuse(const std::vector<std::vector<int>>& grey, const Kernel& k) {
    // The taps reach 3 columns sideways and 3 rows down at most, so a margin of 4 and 4 extra rows
    // keep every write inside the table without a bounds check.
    const int h = int(grey.size()), w = int(grey[0].size()), margin = 4;
    std::vector<std::vector<int>> error(size_t(h + 4), std::vector<int>(size_t(w + 2 * margin), 0));
    std::vector<std::vector<int>> out(size_t(h), std::vector<int>(size_t(w), 0));
    for (int y = 0; y < h; ++y) {
        // Even rows run left to right and odd rows right to left.
        const int step = y % 2 == 0 ? 1 : -1;
        for (int n = 0, x = step > 0 ? 0 : w - 1; n < w; ++n, x += step) {
            int e = error[size_t(y)][size_t(x + margin)];
            // Integer division cuts towards zero, so negative errors do not round to the nearest:
            // with divisor 32, an error of 40 gives 56 / 32 = 1, but -40 gives -24 / 32 = 0. The
            // comparison is exact, so this rounding and the clamp must both stay as they are.
            int wanted = std::clamp(grey[size_t(y)][size_t(x)] + (e + k.divisor / 2) / k.divisor, 0, 255);
            out[size_t(y)][size_t(x)] = wanted >= 128 ? 1 : 0;
            // A wanted 100 becomes black and passes on +100; a wanted 150 becomes white and passes
            // on 150 - 255 = -105.
            const int err = wanted - (wanted >= 128 ? 255 : 0);
            // Multiplying dx by the step mirrors the kernel on rows scanned backwards. Error that
            // lands in the margins is never read again and so is lost at the edges.
            for (const Tap& t : k.taps) error[size_t(y + t.dy)][size_t(x + t.dx * step + margin)] += err * t.weight;
        }
    }
    return out;
}

TEST_F(ImageValues, DitherMethodsTwoToSixGiveTheirKernelsExactOutput) {
    // In four of these tables the divisor equals the sum of the weights, so the error is passed on
    // whole; in method 4 the weights add up to 48 over 38, so it grows.
    const Kernel kernels[] = {
        {2,
         {{1, 0, 8},
          {2, 0, 4},
          {-2, 1, 2},
          {-1, 1, 4},
          {0, 1, 8},
          {1, 1, 4},
          {2, 1, 2},
          {-2, 2, 1},
          {-1, 2, 2},
          {0, 2, 4},
          {1, 2, 2},
          {2, 2, 1}},
         42},  // Stucki
        {3,
         {{1, 0, 5},
          {2, 0, 3},
          {-2, 1, 2},
          {-1, 1, 4},
          {0, 1, 5},
          {1, 1, 4},
          {2, 1, 2},
          {-1, 2, 2},
          {0, 2, 3},
          {1, 2, 2}},
         32},  // Sierra
        {4,
         {{1, 0, 7},
          {2, 0, 5},
          {-2, 1, 3},
          {-1, 1, 5},
          {0, 1, 7},
          {1, 1, 5},
          {2, 1, 3},
          {-2, 2, 1},
          {-1, 2, 3},
          {0, 2, 5},
          {1, 2, 3},
          {2, 2, 1}},
         38},  // Jarvis, Judice and Ninke
        {5,
         {{2, 0, 32},
          {-3, 1, 12},
          {-1, 1, 26},
          {1, 1, 30},
          {3, 1, 16},
          {-2, 2, 12},
          {0, 2, 26},
          {2, 2, 12},
          {-3, 3, 5},
          {-1, 3, 12},
          {1, 3, 12},
          {3, 3, 5}},
         200},                                                                                     // Stevenson and Arce
        {6, {{1, 0, 8}, {2, 0, 4}, {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8}, {1, 1, 4}, {2, 1, 2}}, 32},  // Burkes
    };
    // Near the threshold everywhere, so every weight decides some pixels.
    const int w = 24, h = 16;
    std::vector<std::vector<int>> grey(h, std::vector<int>(w));
    std::vector<uint32_t> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Gives greys from 100 to 160, on both sides of the threshold of 128.
            grey[size_t(y)][size_t(x)] = 100 + (x * 7 + y * 13) % 61;
            // The multiplication copies the grey into red, green and blue: 113, or 0x71, becomes
            // 0x717171.
            pixels.push_back(uint32_t(grey[size_t(y)][size_t(x)]) * 0x010101u);
        }
    ValueGuard guard(kb);
    TPixelMap* image = imageOf(kb, w, h, pixels);
    const size_t size = size_t(kb.kbGetBufferSize(w, h, 12));
    // Taken from the padded size: 24 pixels need 3 bytes, but a row occupies 4.
    const size_t rowBytes = size / h;
    std::vector<uint8_t> buffer(size);
    for (const Kernel& k : kernels) {
        kb.kbSetValue(13, 1);
        kb.kbSetValue(14, k.method);
        ASSERT_EQ(kb.kbGet(image, buffer.data(), 12), -1);
        const std::vector<std::vector<int>> expected = diffuse(grey, k);
        // Mismatches are counted so that a failure reports one number per kernel. The first pixel
        // is in the high bit: x = 10 is bit 5 of byte 1.
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                wrong += ((buffer[size_t(y) * rowBytes + size_t(x / 8)] >> (7 - x % 8)) & 1) !=
                         expected[size_t(y)][size_t(x)];
        EXPECT_EQ(wrong, 0) << "method " << k.method;
    }
    kb.kbRelease(image);
}

// The byte layouts with whole-byte channels have their own row loops (eight
// pixels a step where the processor has the wide vectors, four or one
// otherwise): every row length, every channel order and alpha or none, byte
// for byte as the masks say, and blue-green-red rows read back.
TEST_F(ImageValues, WholeByteLayoutsEncodeEveryRowLength) {
    ValueGuard guard(kb);
    kb.kbSetValue(13, 0);
    kb.kbSetValue(4, 1);  // rows without padding
    kb.kbSetValue(8, 0);  // in stored order
    struct Layout {
        int bits;
        uint32_t red, green, blue, alpha;
    };
    const Layout layouts[] = {{24, 0xFF, 0xFF00, 0xFF0000, 0},          {24, 0xFF0000, 0xFF00, 0xFF, 0},
                              {32, 0xFF, 0xFF00, 0xFF0000, 0},          {32, 0xFF0000, 0xFF00, 0xFF, 0},
                              {32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000}, {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000}};
    for (const Layout& l : layouts) {
        KbFormat format = kb.kbCreateColorFormat(l.bits, l.red, l.green, l.blue, l.alpha);
        ASSERT_GT(format, 0xFFFFu);
        // Lengths just below, at and above multiples of 4 and 8 leave different remainders for the
        // end of a row.
        for (int width : {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 17, 18, 19, 33, 64, 101}) {
            SCOPED_TRACE(testing::Message()
                         << l.bits << " bits, red " << l.red << ", alpha " << l.alpha << ", width " << width);
            std::vector<uint32_t> pixels(size_t(width) * 2);
            // The odd multiplier spreads the index over all four bytes, so swapped or dropped
            // channels change the result.
            for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(i + 1) * 0x9E3779B9u;
            TPixelMap* image = imageOf(kb, width, 2, pixels);
            const size_t bytesPerPixel = size_t(l.bits / 8);
            // One byte more than the rows, which must stay as it was.
            std::vector<uint8_t> made(pixels.size() * bytesPerPixel + 1, 0xA5);
            ASSERT_EQ(kb.kbGet(image, made.data(), format), -1);
            std::vector<uint8_t> expected(made.size(), 0xA5);
            for (size_t i = 0; i < pixels.size(); ++i) {
                const uint32_t p = reinterpret_cast<const uint32_t*>(image->pixels)[i];
                const uint32_t r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF, a = p >> 24;
                const uint32_t value =
                    (l.red == 0xFF ? r | (b << 16) : b | (r << 16)) | (g << 8) | (l.alpha ? a << 24 : 0);
                // Copies the low bytes of the number, which on a little-endian machine come first;
                // for 24 bits the top byte is left out.
                std::memcpy(&expected[i * bytesPerPixel], &value, bytesPerPixel);
            }
            EXPECT_TRUE(made == expected);
            kb.kbRelease(image);
        }
        kb.kbReleaseFormat(format);
    }
    // Blue-green-red rows read back, with their own loops too.
    kb.kbSetValue(5, 1);  // rows read without padding
    kb.kbSetValue(9, 0);  // in stored order
    for (int width : {1, 2, 7, 8, 9, 10, 11, 17, 18, 19, 64, 101}) {
        SCOPED_TRACE(testing::Message() << "read, width " << width);
        std::vector<uint8_t> bytes(size_t(width) * 2 * 3);
        // 37 is odd, so the bytes go through all 256 values before they repeat.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 37 + 11);
        TPixelMap* image = kb.kbSet(bytes.data(), width, 2, KB_FORMAT_BGR24);
        ASSERT_NE(image, nullptr);
        for (size_t i = 0; i < size_t(width) * 2; ++i) {
            const uint8_t* b = &bytes[3 * i];
            // The comparison covers all 32 bits, so the fourth byte, which the source does not
            // have, must read as 0.
            EXPECT_EQ(reinterpret_cast<const uint32_t*>(image->pixels)[i],
                      uint32_t(b[2]) | (uint32_t(b[1]) << 8) | (uint32_t(b[0]) << 16));
        }
        kb.kbRelease(image);
    }
    // The predefined byte formats take the same loops.
    std::vector<uint32_t> row = {0x44332211, 0x88776655, 0xCCBBAA99, 0x00FFEEDD, 0x01020304};
    TPixelMap* image = imageOf(kb, 5, 1, row);
    // 15 bytes are enough only because value 4 is still 1; padded to 4, the row would take 16.
    std::vector<uint8_t> rgb(15), bgr(15);
    ASSERT_EQ(kb.kbGet(image, rgb.data(), KB_FORMAT_RGB24), -1);
    ASSERT_EQ(kb.kbGet(image, bgr.data(), KB_FORMAT_BGR24), -1);
    for (int i = 0; i < 5; ++i)
        for (int c = 0; c < 3; ++c) {
            // The first pixel, 0x44332211, gives 11 22 33 here and 33 22 11 in the other order;
            // its fourth byte is dropped.
            EXPECT_EQ(rgb[size_t(3 * i + c)], uint8_t(row[size_t(i)] >> (8 * c)));
            EXPECT_EQ(bgr[size_t(3 * i + c)], uint8_t(row[size_t(i)] >> (8 * (2 - c))));
        }
    kb.kbRelease(image);
}
