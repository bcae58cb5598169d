#include "k2dlibgl_fixture.h"

#include <GL/gl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kplat/gl_context.h"

namespace fs = std::filesystem;

bool glDisplayAvailable()
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0')
        return false;
    setenv("SDL_VIDEODRIVER", "x11", 1);
    return kplat::chooseGlFormat(kplat::GlFormatRequest{16, 8, 32});
}

void K2DGLTest::SetUp()
{
    if (!glDisplayAvailable())
        GTEST_SKIP() << "no X display with GL";
    library_ = kplat::loadModule(BULWARK_ENGINE_DIR "/k2dlibgl.dll");
    ASSERT_NE(library_, nullptr) << kplat::lastModuleError();
#define K2D_FUNCTION(name)                                                       \
    k.name = reinterpret_cast<KL_FN_##name>(kplat::findSymbol(library_, #name)); \
    ASSERT_NE(k.name, nullptr) << #name;
#include "k2dlibgl_functions.inc"
#undef K2D_FUNCTION
}

void K2DGLTest::TearDown()
{
    if (library_ != nullptr)
        kplat::unloadModule(library_);
    library_ = nullptr;
    if (!temp_.empty()) {
        std::error_code ignored;
        fs::remove_all(temp_, ignored);
    }
}

void K2DGLTest::openWindow(int width, int height)
{
    ASSERT_EQ(k.klInitWindowMode(0, 0, width, height, 0, nullptr), 1) << logText();
    height_ = height;
}

std::string K2DGLTest::logText() const
{
    std::ifstream in(kplat::programFolder() + "/Engine/k2d_log.txt", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string K2DGLTest::tempPath(const std::string& name)
{
    if (temp_.empty()) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        temp_ = (fs::temp_directory_path()
                 / ("k2dlibgl_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name()))
                    .string();
        fs::create_directories(temp_);
    }
    return temp_ + "/" + name;
}

uint32_t K2DGLTest::framePixel(int x, int y) const
{
    glFinish();
    GLubyte p[4] = {0, 0, 0, 0};
    glReadBuffer(GL_BACK);
    glReadPixels(x, height_ - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

void writeBmp(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels)
{
    const int stride = (width * 3 + 3) & ~3;
    const uint32_t size = 54 + stride * height;
    std::vector<uint8_t> out(size, 0);
    auto put = [&](int at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put(2, size, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, width, 4);
    put(22, height, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, stride * height, 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t c = pixels[static_cast<std::size_t>(y) * width + x];
            uint8_t* px = &out[54 + (height - 1 - y) * stride + 3 * x];
            px[0] = static_cast<uint8_t>(c);
            px[1] = static_cast<uint8_t>(c >> 8);
            px[2] = static_cast<uint8_t>(c >> 16);
        }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), out.size());
}

int channelDistance(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255));
        worst = d > worst ? d : worst;
    }
    return worst;
}
