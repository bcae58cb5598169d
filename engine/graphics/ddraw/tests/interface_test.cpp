// The exported interface: its functions, version, colours, states, project
// directory and log.
#include <cstring>
#include <string>

#include "export_count.h"
#include "k2dlib_fixture.h"

namespace {

// Pins down what a host can rely on: the set of exported functions, their return values before,
// during and after initialization, and the exact text of the log. The export count reads the
// library file, while the other tests call the loaded library through the fixture. Those tests
// move between state 0, where most calls are refused, and state 1 after a successful
// initialization. Log checks read the file after the calls, so the order of calls in a test
// decides the expected lines.
TEST(K2DExports, ExactlyTheInterfacesFunctions) {
    const ExportCount exports = countExports(BULWARK_ENGINE_DIR "/k2dlib.so");
    ASSERT_TRUE(exports.listed);
    EXPECT_EQ(exports.functions, 37);
    EXPECT_EQ(exports.others, 0) << exports.unexpected;
}

using K2DInterface = K2DTest;

TEST_F(K2DInterface, VersionRecordAndColours) {
    EXPECT_EQ(k.klGetVersion(nullptr), 512);
    KlVersionInfo info;
    // The fill makes a field that the library leaves unwritten show up as 0xCC bytes, where zeroed
    // memory could hide it.
    std::memset(&info, 0xCC, sizeof info);
    ASSERT_EQ(k.klGetVersion(&info), 512);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&info);
    EXPECT_EQ(info.version, 512u);
    // The mark is exactly four bytes with no closing NUL, so it is compared as memory and not as a
    // string.
    EXPECT_EQ(std::memcmp(bytes + 4, "K2DL", 4), 0);
    EXPECT_EQ(info.word, 0x07000700u);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 12), "Kestrel2D Library");
    // The second text begins at 76, which leaves 64 bytes for the name at offset 12.
    EXPECT_GT(std::strlen(reinterpret_cast<const char*>(bytes + 76)), 0u);

    struct {
        uint32_t r, g, b, color;
    } colours[] = {{0x1FF, 0x100, 0x80, 0xFF0080}, {0, 0, 0, 0}, {255, 255, 255, 0xFFFFFF}, {1, 2, 3, 0x010203}};
    // Only the low eight bits of each channel count. 0x1FF becomes 0xFF, but 0x100 becomes 0,
    // which shows the values are masked and not limited to 255.
    for (const auto& c : colours) EXPECT_EQ(k.klColor(c.r, c.g, c.b), c.color);
}

TEST_F(K2DInterface, StateTransitions) {
    EXPECT_EQ(k.klGetState(), 0);
    EXPECT_EQ(k.klGetDisplayMode(nullptr), 0);
    EXPECT_EQ(k.klRelease(), 0);  // not initialized: nothing to do
    EXPECT_EQ(k.klCreateBitmap(8, 8, 0), nullptr);
    EXPECT_EQ(k.klBeginMainLoop(), -1);

    // Sizes and positions whose area would wrap around or exceed any surface.
    const int32_t refused[][4] = {{INT32_MAX, 0, 64, 48}, {0, INT32_MAX - 10, 64, 48},   {0, 0, INT32_MAX, 48},
                                  {0, 0, 64, INT32_MIN},  {INT32_MIN, INT32_MIN, 0, 48}, {0, 0, 16385, 16}};
    for (const auto& r : refused) {
        EXPECT_EQ(k.klInitWindowMode(r[0], r[1], r[2], r[3], 0, nullptr), 0) << r[0] << "," << r[1] << " " << r[2];
        // A refused start must leave the library uninitialized. Otherwise the next attempt would
        // be refused for being a second initialization, and its own arguments would go untested.
        EXPECT_EQ(k.klGetState(), 0);
    }
    ASSERT_EQ(k.klInitWindowMode(10, 20, 64, 48, 0, nullptr), 1);
    EXPECT_EQ(k.klGetState(), 1);
    // The refusal must not disturb the open display: the size read below is still 64 x 48 and not
    // 32 x 32.
    EXPECT_EQ(k.klInitWindowMode(0, 0, 32, 32, 0, nullptr), 0);  // already initialized
    EXPECT_EQ(k.klInitFullscreenMode(32, 32, 1, nullptr), 0);
    EXPECT_EQ(k.klGetDisplayMode(nullptr), 1);
    KlDisplayMode mode{};
    ASSERT_EQ(k.klGetDisplayMode(&mode), 1);
    EXPECT_NE(mode.window, nullptr);
    EXPECT_EQ(mode.fullscreen, 0);
    EXPECT_EQ(mode.bitsPerPixel, 32);
    EXPECT_EQ(mode.width, 64);
    EXPECT_EQ(mode.height, 48);
    EXPECT_NE(k.klDX7GetParam(0), nullptr);
    EXPECT_NE(k.klDX7GetParam(1), nullptr);
    EXPECT_NE(k.klDX7GetParam(2), nullptr);
    // Parameters 2 and 3 give the same object, and 4 is the first number past the valid ones.
    EXPECT_EQ(k.klDX7GetParam(2), k.klDX7GetParam(3));
    EXPECT_EQ(k.klDX7GetParam(4), nullptr);
    EXPECT_EQ(k.klSetWindowCaption("Bulwark"), 1);
    // Success is 0 here, as with klShowBuffer, while the initialization calls and
    // klSetWindowCaption return 1.
    EXPECT_EQ(k.klSetGamma(10, 10, 10), 0);  // window frames go through the ramp too: OK

    EXPECT_EQ(k.klRelease(), 1);
    EXPECT_EQ(k.klGetState(), 0);
    EXPECT_EQ(k.klGetDisplayMode(&mode), 0);
    // Pointers handed out earlier are not offered again after the release, so a host has to ask
    // anew after each initialization.
    EXPECT_EQ(k.klDX7GetParam(2), nullptr);
    // Releasing twice is allowed. The second call reports 0 because there is nothing left to
    // release.
    EXPECT_EQ(k.klRelease(), 0);

    // A new initialization after a release works, fullscreen this time.
    ASSERT_EQ(k.klInitFullscreenMode(80, 60, 0, nullptr), 1);
    ASSERT_EQ(k.klGetDisplayMode(&mode), 1);
    EXPECT_EQ(mode.fullscreen, 1);
    // With 0 as its third argument fullscreen mode has 16 bits, although the window before it had
    // 32.
    EXPECT_EQ(mode.bitsPerPixel, 16);
    EXPECT_EQ(mode.width, 80);
    EXPECT_EQ(k.klUpdateWindow(), 1);
}

TEST_F(K2DInterface, ProjectDirectoryNeedsRoomForItsNul) {
    const std::string dir = dir_.string();
    std::vector<char> buffer(dir.size() + 8, 'x');
    // The size passed is one byte short, as it has room for the characters but not for the NUL.
    EXPECT_EQ(k.klGetProjectDir(buffer.data(), static_cast<uint32_t>(dir.size())), 0);
    // A refused call leaves the buffer alone and does not store a shortened path.
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(k.klGetProjectDir(nullptr, 4096), 0);
    ASSERT_EQ(k.klGetProjectDir(buffer.data(), static_cast<uint32_t>(dir.size() + 1)), 1);
    // The buffer was filled with 'x', so a NUL written too late would leave extra letters and fail
    // the comparison.
    EXPECT_EQ(std::string(buffer.data()), dir);
}

TEST_F(K2DInterface, LogOfANormalStartAndAFailedLoad) {
    ASSERT_EQ(k.klInitFullscreenMode(64, 48, 0, nullptr), 1);
    k.klWriteLog("game line");
    // A null line is ignored and adds no empty line to the log.
    k.klWriteLog(nullptr);
    EXPECT_EQ(k.klLoadBitmapFile("\\x.bmp", 0, 0, 0, 0), nullptr);
    // The path given to the call starts with a backslash and is taken below the project's Data
    // folder. The log shows the joined path.
    const std::string full = dir_.string() + "\\Data\\x.bmp";
    const std::string expected = "ProjectPath : " + dir_.string() +
                                 "\n"
                                 "DisplayMode : 64x48 16bit\n"
                                 "GammaControl : OK\n"
                                 "PrimarySurface : OK\n"
                                 "SecondarySurface : OK\n"
                                 "PixelFormat : FMT16_RGB565\n"
                                 "game line\n"
                                 "ERROR : LoadBitmapFile('" +
                                 full + "') : 'Can't load image file.'\n";
    // The whole log is compared, so an added, missing or reordered line fails here.
    EXPECT_EQ(logText(), expected);

    // Loading the library again starts a new log.
    k.klRelease();
    unloadLibrary();
    loadLibrary();
    // The project path is written while the library loads, before any initialization.
    EXPECT_EQ(logText(), "ProjectPath : " + dir_.string() + "\n");
    // A window-mode start logs no display mode and no gamma line.
    ASSERT_EQ(k.klInitWindowMode(0, 0, 40, 30, 1, nullptr), 1);
    EXPECT_EQ(logText(), "ProjectPath : " + dir_.string() +
                             "\nPrimarySurface : OK\nSecondarySurface : OK\n"
                             "PixelFormat : FMT32_RGB888\n");
}

TEST_F(K2DInterface, FullscreenModeThatCannotBeSetFallsBackTo640x480) {
    // The call still returns 1 after the fallback, so the return value does not tell a host that
    // it got another size than it asked for.
    ASSERT_EQ(k.klInitFullscreenMode(5000, 5000, 1, nullptr), 1);
    EXPECT_NE(logText().find("ERROR : InitializeDirectX('') : 'Can't set selected display mode. Try default "
                             "640x480 16bit'\n"),
              std::string::npos);
    // The size is read from the back buffer itself, which shows that the fallback took effect and
    // was not merely logged.
    EXPECT_EQ(kplat::surfaceWidth(backBuffer()), 640);
    EXPECT_EQ(kplat::surfaceFormat(backBuffer()).bitsPerPixel, 16);
}

TEST_F(K2DInterface, OverlongPathsFailWithTheirErrorLine) {
    ASSERT_EQ(k.klInitWindowMode(0, 0, 16, 16, 0, nullptr), 1);
    // This makes 305 characters, more than the 260 of a classic Windows path.
    const std::string longPath = "\\" + std::string(300, 'a') + ".bmp";
    EXPECT_EQ(k.klLoadBitmapFile(longPath.c_str(), 0, 0, 0, 0), nullptr);
    EXPECT_EQ(k.klLoadBitmapAlphaFile(longPath.c_str(), nullptr, 0, 0), nullptr);
    const std::string longName(400, 'r');
    EXPECT_EQ(k.klLoadBitmapRes(longName.c_str(), 0, "BMP", 0, 0, 0, 0), nullptr);
    const std::string log = logText();
    // The line holds the path as it was passed, at full length. The failed load of a short path
    // logs the joined path instead.
    EXPECT_NE(log.find("ERROR : LoadBitmapFile('" + longPath + "') : 'Can't load image file.'"), std::string::npos);
    EXPECT_NE(log.find("ERROR : LoadBitmapAlphaFile('" + longPath + "') : 'Can't load file.'"), std::string::npos);
    // Each loader has its own wording, and this one alone carries the kl prefix in the log.
    EXPECT_NE(log.find("ERROR : klLoadBitmapRes('" + longName + "') : 'Can't load image.'"), std::string::npos);
    EXPECT_EQ(k.klLoadBitmapRes(nullptr, 0, "BMP", 0, 0, 0, 0), nullptr);
    // A missing type is refused like a missing name, and both return null.
    EXPECT_EQ(k.klLoadBitmapRes("name", 0, nullptr, 0, 0, 0, 0), nullptr);
}

}  // namespace
