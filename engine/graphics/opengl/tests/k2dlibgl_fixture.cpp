/*
 * Binds the backend's functions from a loaded module before each test and unloads it afterwards,
 * so that tests call through k and check results as pixels, log text or files. openWindow stores
 * the height that framePixel needs to flip y, so it has to come before framePixel.
 */
#include "k2dlibgl_fixture.h"

#include <GL/gl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "gl_display.h"
#include "kplat/gl_context.h"

namespace fs = std::filesystem;

void K2DGLTest::SetUp() {
    BULWARK_REQUIRE_GL_DISPLAY();
    library_ = kplat::loadModule(BULWARK_ENGINE_DIR "/k2dlibgl.dll");
    ASSERT_NE(library_, nullptr) << kplat::lastModuleError();
// Entries under this macro expand to nothing, here as in K2DGLApi, so a module lacking them still
// binds.
#define KL_SOFTWARE_FUNCTION(result, name, ...)
#define KL_FUNCTION(result, name, ...)                                           \
    k.name = reinterpret_cast<KL_FN_##name>(kplat::findSymbol(library_, #name)); \
    ASSERT_NE(k.name, nullptr) << #name;
#include "k2dlib_functions.h"
}

void K2DGLTest::TearDown() {
    // GoogleTest runs TearDown even after SetUp failed or skipped, so library_ may still be null.
    if (library_ != nullptr) kplat::unloadModule(library_);
    library_ = nullptr;
    if (!temp_.empty()) {
        std::error_code ignored;
        fs::remove_all(temp_, ignored);
    }
}

void K2DGLTest::openWindow(int width, int height) {
    ASSERT_EQ(k.klInitWindowMode(0, 0, width, height, 0, nullptr), 1) << logText();
    height_ = height;
}

std::string K2DGLTest::logText() const { return readFileText(kplat::programFolder() + "/Engine/k2d_log.txt"); }

std::string K2DGLTest::tempPath(const std::string& name) {
    if (temp_.empty()) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id and test name keep concurrent runs out of each other's folders.
        temp_ = (fs::temp_directory_path() /
                 ("k2dlibgl_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name()))
                    .string();
        fs::create_directories(temp_);
    }
    return temp_ + "/" + name;
}

uint32_t K2DGLTest::framePixel(int x, int y) const {
    glFinish();
    GLubyte p[4] = {0, 0, 0, 0};
    glReadBuffer(GL_BACK);
    // GL counts rows from the bottom: in a window 50 high, y 0 reads row 49.
    glReadPixels(x, height_ - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

int channelDistance(uint32_t a, uint32_t b) {
    int worst = 0;
    // Shifts 0, 8 and 16 compare blue, green and red; the top byte is ignored.
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255));
        worst = d > worst ? d : worst;
    }
    return worst;
}
