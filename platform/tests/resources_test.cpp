/*
 * Checks the resource store: raw entries are registered under a module, a name and a type, then
 * looked up, replaced and removed, and BMP files are stored as bitmap resources and rebuilt. Names
 * and types may be texts or numbers, and both forms must reach the same entry. The bitmap tests
 * make their input in memory with bmpFile, whose bytes follow from their offsets, so a shifted
 * copy shows up. Registrations outlive a single test, so the fixture empties both modules it uses
 * after each one.
 */
#include "kplat/resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kplat/modules.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Stores the lowest byte first whatever the machine's own order, as BMP fields need. The four
// bytes from at must already exist in b, because nothing here grows it.
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// Reverse of put32. The top byte is widened to unsigned before its shift, so a value of 0x80 or
// more does not run into the sign bit of an int.
std::uint32_t get32(const Bytes& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// A whole BMP file: 2 x 2 pixels of the given depth, colours colour-table
// entries, gap extra bytes between the table and the pixels.
Bytes bmpFile(std::uint16_t bits, std::uint32_t colours, std::size_t gap = 0) {
    std::size_t table = colours * 4;
    // Rows are padded to whole 32-bit words: two pixels of 24 bits are 48 bits, which take two
    // words or 8 bytes, while two pixels of 8 bits take one word or 4 bytes.
    std::size_t rowBytes = ((2 * bits + 31) / 32) * 4;
    std::size_t pixelsAt = 14 + 40 + table + gap;
    // The zero fill also supplies the header fields not set below, such as the compression and the
    // upper bytes of the 16-bit fields.
    Bytes b(pixelsAt + 2 * rowBytes, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, static_cast<std::uint32_t>(b.size()));
    put32(b, 10, static_cast<std::uint32_t>(pixelsAt));
    put32(b, 14, 40);
    put32(b, 18, 2);
    put32(b, 22, 2);
    b[26] = 1;
    b[28] = static_cast<std::uint8_t>(bits);
    put32(b, 46, colours);
    for (std::size_t i = 0; i < table; ++i) b[54 + i] = static_cast<std::uint8_t>(0xC0 + i);
    // Each pixel byte is the low byte of its own file offset, so pixels taken from the wrong place
    // compare unequal.
    for (std::size_t i = pixelsAt; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i);
    return b;
}

// A lookup that found nothing becomes an empty vector, which lets the tables write a miss as {}.
Bytes bytesOf(kplat::ResourceData r) { return r.bytes ? Bytes(r.bytes, r.bytes + r.size) : Bytes{}; }

class Resources : public ::testing::Test {
protected:
    void TearDown() override {
        kplat::removeResources(nullptr);
        kplat::removeResources(library);
    }
    // Any handle serves as a module's identity; this one stands for a library.
    kplat::Module* library = reinterpret_cast<kplat::Module*>(&library);
};

TEST_F(Resources, NamesNumbersAndTypesMatchAsWindowsDoes) {
    const Bytes banner = {1, 2, 3};
    const Bytes data = {9, 8};
    ASSERT_TRUE(kplat::registerResource(nullptr, kplat::resourceNumber(121), kplat::resourceNumber(2), banner.data(),
                                        banner.size()));
    ASSERT_TRUE(kplat::registerResource(nullptr, "Logo_Arven", "JPEG", data.data(), data.size()));
    ASSERT_TRUE(kplat::registerResource(nullptr, "level", kplat::resourceNumber(kplat::RESOURCE_RCDATA), data.data(),
                                        data.size()));
    struct Case {
        kplat::ResourceName name;
        kplat::ResourceName type;
        Bytes expected;
    } cases[] = {
        {kplat::resourceNumber(121), kplat::resourceNumber(kplat::RESOURCE_BITMAP), banner},
        {"#121", kplat::resourceNumber(2), banner},
        {"#00121", "#2", banner},
        {"LOGO_ARVEN", "jpeg", data},
        {"logo_arven", "Jpeg", data},
        {"LEVEL", kplat::resourceNumber(10), data},
        {"121", kplat::resourceNumber(2), {}},  // a text, not a number
        {kplat::resourceNumber(122), kplat::resourceNumber(2), {}},
        {kplat::resourceNumber(121), kplat::resourceNumber(10), {}},
        {"LOGO_ARVEN", kplat::resourceNumber(10), {}},
        {"level", "RCDATA", {}},
        {"", kplat::resourceNumber(2), {}},
        {kplat::resourceNumber(121), nullptr, {}},
    };
    for (const Case& c : cases) {
        kplat::ResourceData found = kplat::findResource(nullptr, c.name, c.type);
        EXPECT_EQ(bytesOf(found), c.expected);
        // Works as a test for a miss because the entries registered above all hold at least one
        // byte.
        EXPECT_EQ(found.bytes == nullptr, c.expected.empty());
    }
}

TEST_F(Resources, EachModuleHasItsOwn) {
    // The two contents differ in length as well as value, so an entry taken from the wrong module
    // cannot pass.
    const Bytes mine = {1}, theirs = {2, 2};
    ASSERT_TRUE(kplat::registerResource(nullptr, "icon", "DATA", mine.data(), mine.size()));
    ASSERT_TRUE(kplat::registerResource(library, "icon", "DATA", theirs.data(), theirs.size()));
    EXPECT_EQ(bytesOf(kplat::findResource(kplat::programModule(), "icon", "DATA")), mine) << "null is the program";
    EXPECT_EQ(bytesOf(kplat::findResource(library, "ICON", "data")), theirs);
    kplat::removeResources(library);
    EXPECT_EQ(kplat::findResource(library, "icon", "DATA").bytes, nullptr);
    EXPECT_EQ(bytesOf(kplat::findResource(nullptr, "icon", "DATA")), mine);
}

TEST_F(Resources, RegistrationCopiesAndReplaces) {
    Bytes first = {1, 2, 3};
    ASSERT_TRUE(kplat::registerResource(nullptr, "x", "T", first.data(), first.size()));
    first[0] = 99;  // the caller's buffer may go away
    EXPECT_EQ(bytesOf(kplat::findResource(nullptr, "x", "T")), (Bytes{1, 2, 3}));
    const Bytes second = {4};
    // Name and type differ from the first registration only in case, so this must replace that
    // entry. The new data is shorter, which shows that the old size goes too.
    ASSERT_TRUE(kplat::registerResource(nullptr, "X", "t", second.data(), second.size()));
    EXPECT_EQ(bytesOf(kplat::findResource(nullptr, "x", "T")), second);

    ASSERT_TRUE(kplat::registerResource(nullptr, "empty", "T", nullptr, 0));
    kplat::ResourceData empty = kplat::findResource(nullptr, "empty", "T");
    EXPECT_EQ(empty.size, 0u);
    // A null pointer is accepted above only together with a size of zero; with one byte promised
    // it is refused.
    EXPECT_FALSE(kplat::registerResource(nullptr, "bad", "T", nullptr, 1));
    EXPECT_FALSE(kplat::registerResource(nullptr, nullptr, "T", second.data(), 1));
    EXPECT_FALSE(kplat::registerResource(nullptr, "", "T", second.data(), 1));
    EXPECT_FALSE(kplat::registerResource(nullptr, "bad", "", second.data(), 1));
}

TEST_F(Resources, BmpFilesRoundTripThroughBitmapResources) {
    struct Case {
        std::uint16_t bits;
        std::uint32_t colours;
    } cases[] = {{24, 0}, {8, 2}, {8, 0}, {32, 0}};
    for (const Case& c : cases) {
        Bytes file = bmpFile(c.bits, c.colours);
        if (c.bits == 8 && c.colours == 0) {  // a full table that the header leaves implied
            // bmpFile(8, 0) would write no table at all, so the file is made with 256 entries and
            // its colour count is then cleared. The reader has to take zero at 8 bits as 256
            // entries, 1024 bytes.
            file = bmpFile(8, 256);
            put32(file, 46, 0);
        }
        ASSERT_TRUE(kplat::registerBmpFileAsBitmap(nullptr, kplat::resourceNumber(121), file.data(), file.size()));
        kplat::ResourceData dib = kplat::findResource(nullptr, kplat::resourceNumber(121), kplat::resourceNumber(2));
        // Stops the test on a wrong size, so that the memcmp below stays inside both buffers.
        ASSERT_EQ(dib.size, file.size() - 14) << c.bits;
        EXPECT_EQ(std::memcmp(dib.bytes, file.data() + 14, dib.size), 0) << "a resource is the file without its header";
        EXPECT_EQ(kplat::bitmapResourceAsBmpFile(nullptr, kplat::resourceNumber(121)), file) << c.bits;
    }
}

TEST_F(Resources, PixelsFollowTheColourTableInTheResource) {
    // The table ends at 14 + 40 + 8 = 62 and the gap moves the pixels to 68. The rebuilt file must
    // close the gap, so it is 70 bytes long instead of 76.
    Bytes withGap = bmpFile(8, 2, 6);
    ASSERT_TRUE(kplat::registerBmpFileAsBitmap(nullptr, "gap", withGap.data(), withGap.size()));
    Bytes rebuilt = kplat::bitmapResourceAsBmpFile(nullptr, "GAP");
    ASSERT_EQ(rebuilt.size(), withGap.size() - 6);
    EXPECT_EQ(get32(rebuilt, 10), 14u + 40 + 8);
    EXPECT_EQ(get32(rebuilt, 2), rebuilt.size());
    EXPECT_TRUE(std::equal(rebuilt.begin() + 62, rebuilt.end(), withGap.begin() + 68));
}

TEST_F(Resources, MalformedBitmapsAreRefused) {
    Bytes good = bmpFile(24, 0);
    Bytes notBmp = good;
    notBmp[0] = 'X';
    Bytes oddHeader = good;
    // Each copy from here on spoils one field of the same valid 70-byte file: an info header size
    // of 33, a table of 4,000,000 bytes, pixels at 20 within the headers, or pixels at 71.
    put32(oddHeader, 14, 33);
    Bytes tableTooLong = good;
    put32(tableTooLong, 46, 1000000);
    Bytes pixelsInsideHeader = good;
    put32(pixelsInsideHeader, 10, 20);
    Bytes pixelsPastEnd = good;
    put32(pixelsPastEnd, 10, static_cast<std::uint32_t>(good.size() + 1));
    // Thirty bytes end in the middle of the info header, which runs from 14 to 54.
    Bytes truncated(good.begin(), good.begin() + 30);
    for (const Bytes& bad : {notBmp, oddHeader, tableTooLong, pixelsInsideHeader, pixelsPastEnd, truncated}) {
        EXPECT_FALSE(kplat::registerBmpFileAsBitmap(nullptr, "bad", bad.data(), bad.size()));
    }
    EXPECT_FALSE(kplat::registerBmpFileAsBitmap(nullptr, "bad", nullptr, 100));
    EXPECT_EQ(kplat::findResource(nullptr, "bad", kplat::resourceNumber(2)).bytes, nullptr);

    // A raw registration can hold anything; the file view refuses what is not a bitmap.
    const Bytes junk = {40, 0, 0, 0, 1};
    ASSERT_TRUE(kplat::registerResource(nullptr, "junk", kplat::resourceNumber(2), junk.data(), junk.size()));
    EXPECT_TRUE(kplat::bitmapResourceAsBmpFile(nullptr, "junk").empty());
    EXPECT_TRUE(kplat::bitmapResourceAsBmpFile(nullptr, "missing").empty());
}

}  // namespace
