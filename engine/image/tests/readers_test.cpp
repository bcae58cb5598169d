// GIF and JPEG readers, detection by contents and by name, and loading from
// the program's registered resources.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "gif_builder.h"
#include "image_api.h"
#include "kplat/resources.h"

namespace {

// Both libraries are static and loaded once for the suite, so option values set through kb outlast
// a test unless put back. Every picture a test gets from kb is a handle that the same test hands
// to kbRelease, while kbm works on one current bitmap and has no handles.
class ImageReaders : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(kb.load());
        ASSERT_TRUE(kbm.load());
    }
    // Type 0 leaves the format to be detected from the bytes; a KB_FILE value picks the reader
    // directly. The caller owns the result, which is null on refusal.
    TPixelMap* load(const std::vector<uint8_t>& bytes, int32_t type = 0) {
        return kb.kbLoadBuffer(bytes.data(), int32_t(bytes.size()), type);
    }
    static ImageLibrary kb;
    static SmallImageLibrary kbm;
};
ImageLibrary ImageReaders::kb;
SmallImageLibrary ImageReaders::kbm;

// Red, green, blue triples: black, red, green, blue. Pixels hold red in the low byte, so index 1
// reads back as 0x0000FF and index 3 as 0xFF0000.
const std::vector<uint8_t> PALETTE = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};  // 4 colours

// The extra parentheses around the first iterator keep the line from being parsed as a function
// declaration. A file that cannot be opened gives an empty vector.
std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST_F(ImageReaders, GifFirstFrameInPictureOrder) {
    // 2 x 9 interlaced: picture row y has colour y % 4; the stream holds the
    // rows in pass order 0, 8; 4; 2, 6; 1, 3, 5, 7.
    GifFrame f{2, 9, {}, true, {}};
    for (int y : {0, 8, 4, 2, 6, 1, 3, 5, 7}) f.indices.insert(f.indices.end(), {uint8_t(y % 4), uint8_t(y % 4)});
    // Solid index 1, so a reader that returned or overlaid the later frame would turn the rows red
    // and fail the row check.
    GifFrame second{2, 9, std::vector<uint8_t>(18, 1), false, {}};
    TPixelMap* image = load(buildGif(2, 9, PALETTE, {f, second}));
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width, 2);
    ASSERT_EQ(image->height, 9);
    const uint32_t colours[4] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000};
    for (int y = 0; y < 9; ++y) EXPECT_EQ(pixelFromTop(image, 1, y), colours[y % 4]) << "row " << y;
    kb.kbRelease(image);

    // A local table wins over the global one; long pictures need several clears.
    GifFrame big{300, 2, std::vector<uint8_t>(600, 1), false, {9, 8, 7, 6, 5, 4}};
    // Index 599 is column 299 of row 1, the last pixel decoded. Its local entry 0 is {9, 8, 7},
    // read back as 0x070809, which shows that decoding stayed in step through the whole stream.
    big.indices[599] = 0;
    image = load(buildGif(300, 2, PALETTE, {big}, "87a"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixelFromTop(image, 0, 0), 0x040506u);
    EXPECT_EQ(pixelFromTop(image, 299, 1), 0x070809u);
    kb.kbRelease(image);
}

TEST_F(ImageReaders, GifRefusals) {
    GifFrame f{2, 2, {0, 1, 2, 3}, false, {}};
    std::vector<uint8_t> good = buildGif(2, 2, PALETTE, {f});
    // The unmodified file must load first, otherwise the refusals below could have some other
    // cause than the byte changed.
    TPixelMap* decoded = load(good);
    ASSERT_NE(decoded, nullptr);
    kb.kbRelease(decoded);
    std::vector<uint8_t> version = good;
    version[4] = '8';  // "GIF88a"
    // Detection accepts this signature although the reader refuses it, so a detected type does not
    // promise a loadable picture.
    EXPECT_EQ(kb.kbDetectBufferType(version.data(), int32_t(version.size())), KB_FILE_GIF);
    EXPECT_EQ(load(version), nullptr);
    // A code beyond the table: 9-bit code 300 right after the first literal.
    std::vector<uint8_t> corrupt = buildGif(2, 2, PALETTE, {});
    // Takes off the closing byte so that an image block can be appended by hand; 0x3B is put back
    // after the data.
    corrupt.pop_back();
    // Image separator, left 0, top 0, width 2, height 2, no flags, then a minimum code size of 8.
    // That size makes 256 the clear code, 257 the end code and 9 bits the starting code width.
    corrupt.insert(corrupt.end(), {0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0, 8});
    uint32_t codes = 256 | (0u << 9) | (300u << 18);  // clear, 0, 300
    // GIF packs codes from the low bit up, so the low byte goes first. Three codes take 27 bits;
    // the top five bits of the fourth byte are zero padding.
    std::vector<uint8_t> data = {uint8_t(codes), uint8_t(codes >> 8), uint8_t(codes >> 16), uint8_t(codes >> 24)};
    putSubBlocks(corrupt, data);
    corrupt.push_back(0x3B);
    EXPECT_EQ(load(corrupt), nullptr);
    // The 2 x 2 picture from hand-made 9-bit code lists: the data must reach
    // the end code (257); pixels past the picture's end are dropped.
    auto withCodes = [&](const std::vector<uint32_t>& list) {
        std::vector<uint8_t> gif = buildGif(2, 2, PALETTE, {});
        gif.pop_back();
        gif.insert(gif.end(), {0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0, 8});
        std::vector<uint8_t> bytes;
        uint32_t acc = 0;
        int bits = 0;
        for (uint32_t c : list) {
            // Each code goes above the bits left over, at most 7, so the accumulator never holds
            // more than 16. For 256 then 0: nine bits give byte 0x00 and leave one bit set, then
            // ten bits give 0x01 and leave two.
            acc |= c << bits;
            for (bits += 9; bits >= 8; bits -= 8, acc >>= 8) bytes.push_back(uint8_t(acc));
        }
        if (bits > 0) bytes.push_back(uint8_t(acc));
        putSubBlocks(gif, bytes);
        gif.push_back(0x3B);
        return gif;
    };
    // In the fourth list code 258 is the entry made when 1 followed 0, so it stands for two
    // pixels: 4 + 1 + 2 = 7 pixels for a picture of 4. No list adds enough entries to outgrow
    // 9-bit codes.
    struct CodeCase {
        std::vector<uint32_t> codes;
        bool loads;
    } codeCases[] = {
        {{256, 0, 1, 2, 3, 257}, true},         {{256, 0, 1, 2, 3}, false},  // no end code
        {{256, 0, 1, 2, 257}, false},                                        // end code before the last pixel
        {{256, 0, 1, 2, 3, 1, 258, 257}, true},                              // too many pixels
        {{256, 0, 1, 2, 3, 256, 257}, true},                                 // a clear before the end
    };
    for (const CodeCase& c : codeCases) {
        TPixelMap* image = load(withCodes(c.codes));
        EXPECT_EQ(image != nullptr, c.loads) << c.codes.size();
        if (image != nullptr) {
            // The bottom right pixel is index 3, blue, so surplus pixels must not have overwritten
            // it.
            EXPECT_EQ(pixelFromTop(image, 1, 1), 0xFF0000u);
        }
        kb.kbRelease(image);
    }
    // Every prefix of a good file is refused cleanly.
    for (size_t n = 1; n + 3 < good.size(); ++n) EXPECT_EQ(kb.kbLoadBuffer(good.data(), int32_t(n), 2), nullptr) << n;
    // A block that is neither an extension nor an image.
    std::vector<uint8_t> stray = buildGif(2, 2, PALETTE, {});
    // Placed just before the closing byte, where the reader expects the start of a block.
    stray.insert(stray.end() - 1, 0x42);
    EXPECT_EQ(load(stray), nullptr);
}

TEST_F(ImageReaders, JpegDetectionByMarkers) {
    std::vector<uint8_t> progressive = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xC2, 0x00, 0x02};
    EXPECT_EQ(kb.kbDetectBufferType(progressive.data(), int32_t(progressive.size())), KB_FILE_JPEG);
    std::vector<uint8_t> lossless = progressive;
    // Byte 9 is the second half of the frame marker, after the four-byte segment; changing it
    // alone decides whether the data counts as JPEG.
    lossless[9] = 0xC5;
    EXPECT_EQ(kb.kbDetectBufferType(lossless.data(), int32_t(lossless.size())), KB_FILE_NONE);
    std::vector<uint8_t> leading = {0x00, 0x12};  // the start of image may come later
    leading.insert(leading.end(), progressive.begin(), progressive.end());
    EXPECT_EQ(kb.kbDetectBufferType(leading.data(), int32_t(leading.size())), KB_FILE_JPEG);
    EXPECT_EQ(load(progressive), nullptr);  // detected, but no picture in it
}

TEST_F(ImageReaders, JpegDecodesThroughLibjpeg) {
    std::string root = std::string(BULWARK_TESTDATA) + "/images/jpeg/made/";
    TPixelMap* image = kb.kbLoadFile((root + "baseline-420.jpg").c_str(), 0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 227);
    EXPECT_EQ(image->height, 149);
    kb.kbRelease(image);
    std::vector<uint8_t> bytes = readAll(root + "baseline-420.jpg");
    // The assertions above have already shown that the file exists; with an empty vector, begin
    // plus 100 would be out of range.
    for (size_t cut : {size_t(2), size_t(100), bytes.size() / 2}) {
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + long(cut));
        TPixelMap* p = load(part, KB_FILE_JPEG);  // refused, or a filled picture: never a crash
        if (p != nullptr) {
            // A picture from cut data must still have its full size, 227 * 149 * 4 = 135292 bytes,
            // not just the rows that arrived.
            EXPECT_EQ(p->size, 227 * 149 * 4);
        }
        kb.kbRelease(p);
    }
}

TEST_F(ImageReaders, DetectionByName) {
    ValueGuard guard(kb);
    // The extension counts in any letter case and only after the last separator, slash or
    // backslash, so a dot in a folder name gives 0. None of these names needs a file behind it.
    struct Case {
        const char* name;
        int32_t type;
    } cases[] = {{"PHOTO.JPE", 3}, {"a.jpeg", 3}, {"x.JPG", 3},         {"b.Bmp", 1},        {"c.gif", 2},
                 {"d.txt", 0},     {"noext", 0},  {"dir.bmp\\file", 0}, {"dir.gif/file", 0}, {"e.", 0}};
    for (const Case& c : cases) EXPECT_EQ(kb.kbDetectFileType(c.name), c.type) << c.name;
    // The process id keeps test processes sharing a working folder from using each other's file.
    std::string path = "detect_" + std::to_string(getpid()) + ".txt";
    GifFrame f{1, 1, {1}, false, {}};
    // GIF contents under a .txt name make the two ways of detection disagree, so each result below
    // shows which one was used.
    ASSERT_TRUE(writeFile(path, buildGif(1, 1, PALETTE, {f})));
    EXPECT_EQ(kb.kbLoadFile(path.c_str(), 0), nullptr);   // by name: .txt is nothing
    EXPECT_EQ(kb.kbLoadFile(".", KB_FILE_BMP), nullptr);  // a folder
    EXPECT_EQ(kb.kbLoadFile("no such file.gif", 0), nullptr);
    TPixelMap* typed = kb.kbLoadFile(path.c_str(), KB_FILE_GIF);
    EXPECT_NE(typed, nullptr);
    kb.kbRelease(typed);
    kb.kbSetValue(3, 0);  // by contents
    EXPECT_EQ(kb.kbDetectFileType(path.c_str()), KB_FILE_GIF);
    TPixelMap* detected = kb.kbLoadFile(path.c_str(), 0);
    EXPECT_NE(detected, nullptr);
    kb.kbRelease(detected);
    std::remove(path.c_str());
}

TEST_F(ImageReaders, ProgramResources) {
    // One pixel stored as blue 0x30, green 0x20, red 0x10, alpha 0x80. With its alpha kept it
    // would read 0x80302010.
    BmpSpec s;
    s.width = 1;
    s.height = 1;
    s.bits = 32;
    s.headerSize = 56;
    s.compression = 3;
    s.masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    s.pixels = {0x30, 0x20, 0x10, 0x80};
    std::vector<uint8_t> bmp = buildBmp(s);
    GifFrame f{1, 1, {2}, false, {}};
    std::vector<uint8_t> gif = buildGif(1, 1, PALETTE, {f});
    ASSERT_TRUE(kplat::registerResource(nullptr, "PICTURE", kplat::resourceNumber(kplat::RESOURCE_RCDATA), gif.data(),
                                        gif.size()));
    // The same name under a second type: kb finds the raw data entry, while kbm asks for this one
    // by its type name.
    ASSERT_TRUE(kplat::registerResource(nullptr, "PICTURE", "GIFDATA", gif.data(), gif.size()));
    ASSERT_TRUE(kplat::registerBmpFileAsBitmap(nullptr, "LOGO", bmp.data(), bmp.size()));

    // The lower-case name must find the entry registered in capitals.
    EXPECT_EQ(kb.kbDetectResourceType(nullptr, "picture", KB_RESOURCE_RAWDATA), KB_FILE_GIF);
    TPixelMap* image = kb.kbLoadResource(nullptr, "PICTURE", KB_RESOURCE_RAWDATA, 0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixelFromTop(image, 0, 0), 0x00FF00u);
    kb.kbRelease(image);
    // A type given by the caller is binding: there is no falling back to what the contents show.
    EXPECT_EQ(kb.kbLoadResource(nullptr, "PICTURE", KB_RESOURCE_RAWDATA, KB_FILE_BMP), nullptr);
    EXPECT_EQ(kb.kbLoadResource(nullptr, "NOTHING", KB_RESOURCE_RAWDATA, 0), nullptr);

    // A bitmap resource comes as 24-bit rows: its alpha is gone.
    image = kb.kbLoadBitmapResource(nullptr, "LOGO");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixelFromTop(image, 0, 0), 0x00302010u);
    kb.kbRelease(image);

    uint16_t w = 0, h = 0;
    ASSERT_NE(kbm.kbLoadBitmap("PICTURE", 0, 2, "GIFDATA", &w, &h), 0);
    EXPECT_EQ(w, 1);
    // One blue-green-red pixel takes three bytes, and its row is padded to four.
    uint8_t bgr[4] = {};
    ASSERT_NE(kbm.kbGetBitmap(bgr, 2), 0);
    EXPECT_EQ(bgr[1], 255);
    // Loads over the bitmap still held, with no kbFreeBitmap between; the next read must return
    // the new pixel.
    ASSERT_NE(kbm.kbLoadBitmap("LOGO", 0, 3, nullptr, &w, &h), 0);
    ASSERT_NE(kbm.kbGetBitmap(bgr, 2), 0);
    EXPECT_EQ(std::vector<uint8_t>(bgr, bgr + 3), (std::vector<uint8_t>{0x30, 0x20, 0x10}));
    kbm.kbFreeBitmap();
    // The entries were registered from gif and bmp, so they are taken out while those vectors
    // still exist.
    kplat::removeResources(nullptr);
}
