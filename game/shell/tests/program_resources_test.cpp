// The program's own bitmaps as the game registers them at start: the dialog
// banner 121, the logo LOGO_ARVEN and the cursor BMP_CURSOR must all be found
// under those names and be whole BMP pictures of a sensible shape.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "bulwark_resources.h"
#include "kplat/resources.h"

namespace bulwark {
namespace {

struct Size {
    int32_t width = 0, height = 0;
};

int32_t le32(const std::vector<uint8_t>& b, std::size_t at) {
    return static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
                                (static_cast<uint32_t>(b[at + 3]) << 24));
}

// The size from the BMP file kplat rebuilds from the registered bitmap.
Size bitmapSize(kplat::ResourceName name) {
    const std::vector<uint8_t> file = kplat::bitmapResourceAsBmpFile(nullptr, name);
    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') return {};
    const int32_t height = le32(file, 22);
    return {le32(file, 18), height < 0 ? -height : height};
}

TEST(ProgramResourcesTest, BannerLogoAndCursorAreRegisteredAsPictures) {
    ASSERT_TRUE(registerProgramResources());
    const Size banner = bitmapSize(kplat::resourceNumber(121));
    EXPECT_GE(banner.width, 267) << "the banner spans the dialog's width";
    EXPECT_GT(banner.width, 4 * banner.height);
    EXPECT_GT(banner.height, 0);
    const Size logo = bitmapSize("LOGO_ARVEN");
    EXPECT_GE(logo.width, 100);
    EXPECT_GE(logo.height, 50);
    EXPECT_LE(logo.width, 800);
    EXPECT_LE(logo.height, 600);
    const Size cursor = bitmapSize("BMP_CURSOR");
    EXPECT_GE(cursor.width, 8);
    EXPECT_LE(cursor.width, 64);
    EXPECT_GE(cursor.height, 8);
    EXPECT_LE(cursor.height, 64);
}

}  // namespace
}  // namespace bulwark
