/*
 * Checks which frames are captured and the exact bytes of the BMP files written for them. Capture
 * is controlled by two environment variables that take effect when the reset call reads them, and
 * that call also restarts the frame numbering at 1. The fixture therefore sets the variables,
 * resets, and clears both again after a test. Frames then go in as raw pixels with a pitch, and
 * the files are read back from a temporary folder and decoded by small helpers that know the BMP
 * layout.
 */
#include "kplat/frame_capture.h"
#include "kplat/testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t get32(const std::string& b, std::size_t at) {
    // The cast through unsigned char stops a byte such as 0xFF from being sign-extended and
    // filling the upper bits.
    auto u = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])); };
    return u(0) | (u(1) << 8) | (u(2) << 16) | (u(3) << 24);
}

// The blue, green, red bytes of pixel (x, y), y counted from the top.
std::string bgrAt(const std::string& bmp, int x, int y) {
    int width = static_cast<int>(get32(bmp, 18));
    int height = static_cast<int>(get32(bmp, 22));
    // Rows are padded to a multiple of four bytes: 3 pixels take 9 bytes, and (9 + 3) / 4 * 4 =
    // 12.
    std::size_t row = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    // Rows are stored bottom-up, so in an image 2 high the top row starts at 54 + 12 * (2 - 1 - 0)
    // = 66.
    return bmp.substr(get32(bmp, 10) + row * (height - 1 - y) + 3 * x, 3);
}

class FrameCapture : public ::testing::Test {
protected:
    void capture(const std::string& folder, const char* every = nullptr) {
        setenv("KPLAT_CAPTURE_FRAMES", folder.c_str(), 1);
        if (every) {
            setenv("KPLAT_CAPTURE_EVERY", every, 1);
        } else {
            // A null argument removes the variable, so an interval from an earlier call in the
            // same test does not linger.
            unsetenv("KPLAT_CAPTURE_EVERY");
        }
        kplat::resetCaptureFromEnvironment();
    }
    void TearDown() override {
        unsetenv("KPLAT_CAPTURE_FRAMES");
        unsetenv("KPLAT_CAPTURE_EVERY");
        kplat::resetCaptureFromEnvironment();
    }
    TempFolder dir;
};

TEST_F(FrameCapture, OffWritesNothing) {
    // The variable may already be set in the environment the tests were started from.
    unsetenv("KPLAT_CAPTURE_FRAMES");
    kplat::resetCaptureFromEnvironment();
    std::uint32_t pixel = 0xFFFFFF;
    EXPECT_FALSE(kplat::isCaptureEnabled());
    EXPECT_FALSE(kplat::captureFrame(&pixel, 1, 1, 4, kplat::FrameFormat::XRGB8888));
    EXPECT_EQ(kplat::capturedFrameFile(1), "");
}

TEST_F(FrameCapture, Xrgb8888FrameBecomesA24BitBmp) {
    capture(dir / "Frames/run1");  // folders are created
    ASSERT_TRUE(kplat::isCaptureEnabled());
    // 3 x 2 pixels, rows 16 bytes apart (a padded pitch), the X byte set to junk
    std::vector<std::uint32_t> pixels = {0xAAFF0000, 0xAA00FF00, 0xAA0000FF, 0xDEAD0000,
                                         0x00123456, 0x00FFFFFF, 0x00000000, 0xDEAD0000};
    // The pitch of 16 covers four pixels, the fourth being filler. Stepping by 3 * 4 bytes instead
    // would put 0xDEAD0000 at the start of the second row.
    ASSERT_TRUE(kplat::captureFrame(pixels.data(), 3, 2, 16, kplat::FrameFormat::XRGB8888));
    EXPECT_EQ(kplat::capturedFrameFile(1), dir / "Frames/run1/frame_000001.bmp");
    std::string bmp = dir.read("Frames/run1/frame_000001.bmp");
    ASSERT_EQ(bmp.size(), 14u + 40 + 2 * 12);  // rows of 9 bytes padded to 12
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(get32(bmp, 2), bmp.size());
    EXPECT_EQ(get32(bmp, 10), 54u);
    EXPECT_EQ(get32(bmp, 14), 40u);
    EXPECT_EQ(get32(bmp, 18), 3u);
    EXPECT_EQ(get32(bmp, 22), 2u);
    // Two 16-bit fields are read as one value, with the plane count in the low half and the bit
    // depth in the high half.
    EXPECT_EQ(get32(bmp, 26), 1u | (24u << 16));  // one plane, 24 bits
    EXPECT_EQ(get32(bmp, 30), 0u);                // no compression
    // The explicit length is needed because the literal contains zero bytes, which would otherwise
    // end the string early.
    EXPECT_EQ(bgrAt(bmp, 0, 0), std::string("\x00\x00\xFF", 3));
    EXPECT_EQ(bgrAt(bmp, 1, 0), std::string("\x00\xFF\x00", 3));
    EXPECT_EQ(bgrAt(bmp, 2, 0), std::string("\xFF\x00\x00", 3));
    EXPECT_EQ(bgrAt(bmp, 0, 1), std::string("\x56\x34\x12", 3));
    EXPECT_EQ(bgrAt(bmp, 1, 1), std::string("\xFF\xFF\xFF", 3));
    EXPECT_EQ(bgrAt(bmp, 2, 1), std::string("\x00\x00\x00", 3));
}

TEST_F(FrameCapture, Rgb565ChannelsAreWidenedToEightBits) {
    capture(dir.path());
    std::vector<std::uint16_t> pixels = {0xF800, 0x07E0, 0x001F, 0x8410, 0xFFFF, 0x0000};
    ASSERT_TRUE(kplat::captureFrame(pixels.data(), 6, 1, 12, kplat::FrameFormat::RGB565));
    std::string bmp = dir.read("frame_000001.bmp");
    ASSERT_EQ(bmp.size(), 14u + 40 + 20);
    EXPECT_EQ(bgrAt(bmp, 0, 0), std::string("\x00\x00\xFF", 3));
    EXPECT_EQ(bgrAt(bmp, 1, 0), std::string("\x00\xFF\x00", 3));
    EXPECT_EQ(bgrAt(bmp, 2, 0), std::string("\xFF\x00\x00", 3));
    // The high bits are repeated in the low ones. 0x8410 holds red 16, green 32, blue 16: (16 <<
    // 3) | (16 >> 2) = 0x84 and (32 << 2) | (32 >> 4) = 0x82. This way 31 and 63 reach 0xFF.
    EXPECT_EQ(bgrAt(bmp, 3, 0), std::string("\x84\x82\x84", 3));
    EXPECT_EQ(bgrAt(bmp, 4, 0), std::string("\xFF\xFF\xFF", 3));
    EXPECT_EQ(bgrAt(bmp, 5, 0), std::string("\x00\x00\x00", 3));
}

TEST_F(FrameCapture, EveryNthFrameIsWrittenUnderItsNumber) {
    capture(dir.path(), "3");
    std::uint32_t pixel = 0;
    std::vector<bool> written;
    for (int i = 0; i < 7; ++i) written.push_back(kplat::captureFrame(&pixel, 1, 1, 4, kplat::FrameFormat::XRGB8888));
    // A skipped frame returns false just as a failed one does.
    EXPECT_EQ(written, (std::vector<bool>{false, false, true, false, false, true, false}));
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) files.push_back(e.path().filename());
    // Directory iteration has no defined order.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"frame_000003.bmp", "frame_000006.bmp"}));
}

TEST_F(FrameCapture, UnusableSwitchValuesAndFrames) {
    // Zero, negative, non-numeric and partly numeric values all fall back to capturing every
    // frame, with a message on stderr.
    for (const char* every : {"0", "-2", "x", "3x"}) {
        testing::internal::CaptureStderr();
        capture(dir.path(), every);
        std::uint32_t pixel = 0;
        EXPECT_TRUE(kplat::captureFrame(&pixel, 1, 1, 4, kplat::FrameFormat::XRGB8888)) << every << ": every frame";
        EXPECT_NE(testing::internal::GetCapturedStderr(), "") << every;
    }
    capture(dir.path());
    std::vector<std::uint32_t> pixels(4, 0);
    EXPECT_FALSE(kplat::captureFrame(nullptr, 1, 1, 4, kplat::FrameFormat::XRGB8888));
    EXPECT_FALSE(kplat::captureFrame(pixels.data(), 0, 1, 4, kplat::FrameFormat::XRGB8888));
    EXPECT_FALSE(kplat::captureFrame(pixels.data(), 1, -1, 4, kplat::FrameFormat::XRGB8888));
    // Two pixels of 4 bytes need 8, so a pitch of 7 would make rows overlap.
    EXPECT_FALSE(kplat::captureFrame(pixels.data(), 2, 2, 7, kplat::FrameFormat::XRGB8888)) << "pitch under a row";
    // The pitch fits the width exactly, so the size itself is refused. The buffer holds just four
    // pixels, so this must happen before any are read.
    EXPECT_FALSE(kplat::captureFrame(pixels.data(), 20000, 1, 80000, kplat::FrameFormat::XRGB8888));
    // Four 2-byte pixels fill the pitch of 8, and two rows use exactly the 16 bytes of the buffer.
    EXPECT_TRUE(kplat::captureFrame(pixels.data(), 4, 2, 8, kplat::FrameFormat::RGB565));
    // Five refused frames came before this one since the last reset, which makes it number 6.
    EXPECT_TRUE(std::filesystem::exists(dir / "frame_000006.bmp")) << "refused frames still count";
}

TEST_F(FrameCapture, UnwritableFolderFailsQuietly) {
    dir.write("file", "x");
    capture(dir / "file/below");  // a folder cannot be made under a file
    std::uint32_t pixel = 0;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(kplat::captureFrame(&pixel, 1, 1, 4, kplat::FrameFormat::XRGB8888));
    // The second call shows that a failure does not make later frames report success.
    EXPECT_FALSE(kplat::captureFrame(&pixel, 1, 1, 4, kplat::FrameFormat::XRGB8888));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(dir.read("file"), "x");
}

}  // namespace
