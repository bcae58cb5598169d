// The exported interface, loading, the log of a normal start, the states.
#include <cstring>
#include <string>

#include "export_count.h"
#include "k2dlibgl_fixture.h"
#include "kplat/modules.h"

namespace {

// Checks the built library's export list without the fixture, so it needs no window. Adding or
// removing an exported function means changing the count here; any other exported symbol fails the
// second check.
TEST(K2DGLExports, ExactlyTheInterfacesFunctions) {
    const ExportCount exports = countExports(BULWARK_ENGINE_DIR "/k2dlibgl.so");
    ASSERT_TRUE(exports.listed);
    EXPECT_EQ(exports.functions, 36);
    EXPECT_EQ(exports.others, 0) << exports.unexpected;
}

using K2DGLInterface = K2DGLTest;

TEST_F(K2DGLInterface, LoadingLogsTheProjectAndBindsTheImageLibrary) {
    // A null info is allowed and still gives the version. An unbound image library would give 0
    // instead.
    EXPECT_EQ(k.klGetVersion(nullptr), 512) << "kbitmapgl was bound";
    KlVersionInfo info{};
    ASSERT_EQ(k.klGetVersion(&info), 512);
    EXPECT_EQ(std::memcmp(info.tag, "K2DL", 4), 0);
    EXPECT_STREQ(info.name, "Kestrel2D Library");
    const std::string project = kplat::programFolder();
    EXPECT_EQ(logText(), "ProjectPath : " + project + "\n") << "the log starts empty at each load";
    char buffer[512];
    // The size must include the terminating zero: the bare length is refused with 0, one more byte
    // succeeds.
    EXPECT_EQ(k.klGetProjectDir(buffer, static_cast<uint32_t>(project.size())), 0);
    ASSERT_EQ(k.klGetProjectDir(buffer, static_cast<uint32_t>(project.size() + 1)), 1);
    EXPECT_EQ(project, buffer);
    // Only the low byte of each channel counts: 0x1FF becomes 0xFF and 0x100 becomes 0, so values
    // are cut and not clamped.
    EXPECT_EQ(k.klColor(0x1FF, 0x100, 0x80), 0xFF0080u);
}

TEST_F(K2DGLInterface, NormalStartLogsTheFormatAndTheContext) {
    openWindow(320, 200);
    const std::string log = logText();
    const char* const inOrder[] = {"ProjectPath : ", "Color bits: = ",     "Alpha bits: = ",        "Depth bits: = ",
                                   "OpenGL: ",       "MaxTextureSize: = ", "InitializeOpenGL: Ok\n"};
    // Each search starts just past the previous match, so the entries must appear in this order
    // and not merely somewhere in the log.
    std::size_t at = 0;
    for (const char* text : inOrder) {
        const std::size_t found = log.find(text, at);
        ASSERT_NE(found, std::string::npos) << text << " after offset " << at << " in:\n" << log;
        at = found + 1;
    }
    EXPECT_NE(log.find("OpenGL: Software Acceleration\n"), std::string::npos) << "Xvfb's Mesa renders in software:\n"
                                                                              << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    EXPECT_NE(log.find("Alpha bits: = 8\n"), std::string::npos) << "blending needs the frame's alpha:\n" << log;

    KlDisplayMode mode{};
    ASSERT_EQ(k.klGetDisplayMode(&mode), 1);
    EXPECT_EQ(mode.width, 320);
    EXPECT_EQ(mode.height, 200);
    EXPECT_EQ(mode.fullscreen, 0);
    EXPECT_GE(mode.bitsPerPixel, 16);
    EXPECT_EQ(k.klGetState(), 1);
}

TEST_F(K2DGLInterface, SecondInitFailsAndReleaseEndsEverything) {
    // INT32_MAX + 64 does not fit an int32_t, and neither does INT32_MAX - 10 + 64 in the next
    // call.
    EXPECT_EQ(k.klInitWindowMode(INT32_MAX, 0, 64, 64, 0, nullptr), 0) << "the area would wrap around";
    EXPECT_EQ(k.klInitWindowMode(0, INT32_MAX - 10, 64, 64, 0, nullptr), 0);
    EXPECT_EQ(k.klInitWindowMode(0, 0, INT32_MAX, 64, 0, nullptr), 0);
    // Refused starts leave the library uninitialized, so the real start that follows can still
    // succeed.
    EXPECT_EQ(k.klGetState(), 0);
    openWindow(64, 64);
    // Fails because a display is already open, and must leave that one running.
    EXPECT_EQ(k.klInitWindowMode(0, 0, 64, 64, 0, nullptr), 0);
    EXPECT_EQ(k.klGetState(), 1);
    // Deliberately not released: klRelease frees the bitmaps still in the store, and the handle is
    // dead from then on.
    KlBitmap* b = k.klCreateBitmap(8, 8, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width, 8);
    EXPECT_EQ(k.klRelease(), 1);
    EXPECT_EQ(k.klGetState(), 0);
    EXPECT_EQ(k.klGetDisplayMode(nullptr), 0);
    // A release without a display does nothing and gives 0; the library's unload relies on this,
    // since it calls klRelease unconditionally.
    EXPECT_EQ(k.klRelease(), 0);
    EXPECT_EQ(k.klCreateBitmap(8, 8, 0), nullptr) << "bitmaps need the display";
    openWindow(64, 64);  // and the library opens again
    EXPECT_EQ(k.klGetState(), 1);
}

TEST_F(K2DGLInterface, BitmapFunctionsOfTheSoftwareBackendOnlyAnswerNeutrally) {
    openWindow(64, 64);
    // A bitmap without area is refused.
    EXPECT_EQ(k.klCreateBitmap(0, 10, 0), nullptr);
    KlBitmap* b = k.klCreateBitmap(4, 4, 1);
    ASSERT_NE(b, nullptr);
    // There are no pixels to lock in this backend, so callers must expect null even for a valid
    // bitmap.
    EXPECT_EQ(k.klLockBitmap(b), nullptr);
    k.klUnlockBitmap(b, 1);
    EXPECT_EQ(k.klBackupBitmap(b), 1);
    EXPECT_EQ(k.klCreateBitmapAlpha(4, 4, b), nullptr);
    EXPECT_EQ(k.klSetBitmapColorKey(nullptr, 0), 0);
    k.klReleaseBitmap(b);
    // Releasing null is allowed and does nothing.
    k.klReleaseBitmap(nullptr);
}

TEST_F(K2DGLInterface, LoadFailureIsOneErrorLine) {
    openWindow(64, 64);
    const std::string missing = tempPath("missing.bmp");
    // A failed load gives null and logs the path with the reason; the display stays open, so the
    // resource load below can be tried in the same session.
    EXPECT_EQ(k.klLoadBitmapFile(missing.c_str(), 0, 0, 0, 0), nullptr);
    EXPECT_NE(logText().find("ERROR : LoadBitmapFile('" + missing + "') : 'Can't load image file.'\n"),
              std::string::npos)
        << logText();
    EXPECT_EQ(k.klLoadBitmapRes("NO_SUCH", 1, nullptr, 0, 0, 0, 0), nullptr);
    EXPECT_NE(logText().find("ERROR : LoadBitmapRes('NO_SUCH') : 'Can't load resource.'\n"), std::string::npos);
}

}  // namespace
