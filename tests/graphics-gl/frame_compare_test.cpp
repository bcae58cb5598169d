// The same frames through both graphics backends: each scene is drawn by
// k2dlib and by k2dlibgl in a window on the X display (Xvfb with Mesa in CI),
// captured through kplat's frame capture as it is presented, and compared
// pixel by pixel.
//
// Where they differ by design:
//  - constant alpha: the software tables truncate level/31 products, the
//    frame buffer rounds the level to a byte: at most 2 apart per channel;
//  - system-font text: the software backend blends the glyphs' coverage
//    (anti-aliased), GL draws them as one-bit bitmaps (a pixel where the
//    coverage is at least half): only edge pixels of glyphs differ;
//  - alpha 256, 258 and 259 are additive on GL (copy, multiply and doubled
//    multiply in software): ByDesignModesDiffer shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "gl_display.h"
#include "kplat/frame_capture.h"
#include "kplat/gl_context.h"
#include "kplat/modules.h"
#include "kplat/testing.h"
#include "scenes.h"

namespace fs = std::filesystem;

namespace {

struct Frame {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first
    uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

uint32_t get32(const std::string& s, std::size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s[at + i]);
    return v;
}

bool readBmp(const std::string& path, Frame* f) {
    std::ifstream in(path, std::ios::binary);
    const std::string bmp((std::istreambuf_iterator<char>(in)), {});
    if (bmp.size() < 54 || bmp[0] != 'B') return false;
    f->width = static_cast<int>(get32(bmp, 18));
    f->height = static_cast<int>(get32(bmp, 22));
    const int row = (f->width * 3 + 3) & ~3;
    const std::size_t offset = get32(bmp, 10);
    if (bmp.size() < offset + static_cast<std::size_t>(row) * f->height) return false;
    f->pixels.resize(static_cast<std::size_t>(f->width) * f->height);
    for (int y = 0; y < f->height; ++y)
        for (int x = 0; x < f->width; ++x) {
            const std::size_t at = offset + static_cast<std::size_t>(row) * (f->height - 1 - y) + 3 * x;
            f->pixels[static_cast<std::size_t>(y) * f->width + x] =
                (uint32_t(uint8_t(bmp[at + 2])) << 16) | (uint32_t(uint8_t(bmp[at + 1])) << 8) | uint8_t(bmp[at]);
        }
    return true;
}

int distance(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8)
        worst = std::max(worst, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
    return worst;
}

bool inside(const std::vector<TextArea>& areas, int x, int y) {
    for (const TextArea& t : areas)
        if (x >= t.left && x < t.right && y >= t.top && y < t.bottom) return true;
    return false;
}

class FrameCompare : public ::testing::Test {
protected:
    void SetUp() override {
        BULWARK_REQUIRE_GL_DISPLAY();
        dir_ = (fs::temp_directory_path() / ("k2d_frames_" + std::to_string(::getpid()))).string();
        writeScenePictures(dir_ + "/pictures");
    }

    void TearDown() override {
        unsetenv("KPLAT_CAPTURE_FRAMES");
        kplat::resetCaptureFromEnvironment();
        std::error_code ignored;
        if (!dir_.empty()) fs::remove_all(dir_, ignored);
    }

    // Draws through the backend with `draw` and returns the presented frame;
    // `draw` returns where system-font text went.
    using Draw = std::function<std::vector<TextArea>(const K2DBackend&, const SceneAssets&)>;
    Frame render(const char* library, const std::string& name, const Draw& draw) {
        Frame frame;
        const std::string captures = dir_ + "/" + library + "_" + name;
        setenv("KPLAT_CAPTURE_FRAMES", captures.c_str(), 1);
        kplat::resetCaptureFromEnvironment();
        K2DBackend k;
        const std::string error = loadBackend(kplat::programFolder() + "/Engine", library, &k);
        EXPECT_EQ(error, "") << library;
        if (!error.empty()) return frame;
        EXPECT_EQ(k.klInitWindowMode(0, 0, 800, 600, 0, nullptr), 1) << library;
        SceneAssets assets;
        EXPECT_TRUE(loadSceneAssets(k, dir_ + "/pictures", BULWARK_DIST_DIR "/Data", &assets)) << library;
        draw(k, assets);
        k.klShowBuffer();
        k.klRelease();
        unloadBackend(&k);
        EXPECT_TRUE(readBmp(kplat::capturedFrameFile(1), &frame)) << library << " captured nothing";
        return frame;
    }

    // Draws scene, or with alphaMode 0 or more only the explosion in that mode.
    Frame render(const char* library, Scene scene, std::vector<TextArea>* text, int alphaMode = -1) {
        return render(library, sceneName(scene) + std::string(alphaMode < 0 ? "" : "_mode"),
                      [&](const K2DBackend& k, const SceneAssets& assets) {
                          if (alphaMode < 0) return *text = drawScene(k, assets, scene);
                          k.klPrepareBuffer(1, 0x404040);
                          k.klDrawBitmap(100, 100, assets.explosion, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, alphaMode, 0,
                                         nullptr);
                          return std::vector<TextArea>{};
                      });
    }

    std::string dir_;
};

struct Comparison {
    int worstOutsideText = 0;
    int worstX = -1, worstY = -1;
    long textPixels = 0;
    long textDiffering = 0;
};

Comparison compare(const Frame& a, const Frame& b, const std::vector<TextArea>& text) {
    Comparison c;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const int d = distance(a.at(x, y), b.at(x, y));
            if (inside(text, x, y)) {
                ++c.textPixels;
                c.textDiffering += d > 2;
            } else if (d > c.worstOutsideText) {
                c.worstOutsideText = d;
                c.worstX = x;
                c.worstY = y;
            }
        }
    return c;
}

class SceneCompare : public FrameCompare, public ::testing::WithParamInterface<Scene> {};

TEST_P(SceneCompare, BothBackendsShowTheSameFrame) {
    std::vector<TextArea> text, textGl;
    const Frame software = render("k2dlib.dll", GetParam(), &text);
    const Frame gl = render("k2dlibgl.dll", GetParam(), &textGl);
    ASSERT_EQ(software.width, 800);
    ASSERT_EQ(software.height, 600);
    ASSERT_EQ(gl.width, software.width);
    ASSERT_EQ(gl.height, software.height);
    // A real picture, not two empty frames that agree.
    std::vector<uint32_t> colours(software.pixels);
    std::sort(colours.begin(), colours.end());
    EXPECT_GT(std::unique(colours.begin(), colours.end()) - colours.begin(), 50);
    const Comparison c = compare(software, gl, text);
    std::printf("%s: largest difference outside text %d at (%d, %d); text pixels differing %ld of %ld\n",
                sceneName(GetParam()), c.worstOutsideText, c.worstX, c.worstY, c.textDiffering, c.textPixels);
    EXPECT_LE(c.worstOutsideText, 2) << "at (" << c.worstX << ", " << c.worstY << "): software " << std::hex
                                     << (c.worstX >= 0 ? software.at(c.worstX, c.worstY) : 0) << ", GL "
                                     << (c.worstX >= 0 ? gl.at(c.worstX, c.worstY) : 0);
    // Glyph edges only: most of a text area is background either way.
    EXPECT_LE(c.textDiffering * 10, c.textPixels) << "text differs beyond its glyphs' edges";
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneCompare,
                         ::testing::Values(Scene::Menu, Scene::Mission, Scene::Briefing, Scene::Text),
                         [](const ::testing::TestParamInfo<Scene>& info) {
                             return std::string(sceneName(info.param));
                         });

TEST_F(FrameCompare, ByDesignModesDiffer) {
    // Multiply (258) darkens in software and adds on GL; 257 adds in both.
    std::vector<TextArea> none;
    const Frame addSoftware = render("k2dlib.dll", Scene::Menu, &none, KL_BLEND_ADD);
    const Frame addGl = render("k2dlibgl.dll", Scene::Menu, &none, KL_BLEND_ADD);
    const Frame mulSoftware = render("k2dlib.dll", Scene::Menu, &none, KL_BLEND_MULTIPLY);
    const Frame mulGl = render("k2dlibgl.dll", Scene::Menu, &none, KL_BLEND_MULTIPLY);
    ASSERT_EQ(addGl.width, 800);
    ASSERT_EQ(mulSoftware.width, 800);
    const int cx = 100 + 32, cy = 100 + 32;  // the explosion's bright centre
    EXPECT_EQ(addSoftware.at(cx, cy), addGl.at(cx, cy));
    EXPECT_EQ(mulGl.at(cx, cy), addGl.at(cx, cy)) << "GL adds for multiply";
    EXPECT_LT(mulSoftware.at(cx, cy) >> 16, 0x40u + 1) << "software multiplies: no brighter than the ground";
}

TEST_F(FrameCompare, EllipsesDrawnIntoABitmapLandWhereTheSoftwareBackendPutsThem) {
    // Ellipses inside an off-screen bitmap and over its edges, then the bitmap
    // on the frame: a backend that mirrors or shifts drawing into bitmaps puts
    // them elsewhere.
    auto draw = [](const K2DBackend& k, const SceneAssets&) {
        k.klPrepareBuffer(1, 0x404040);
        KlBitmap* target = k.klCreateBitmap(120, 90, 0);
        EXPECT_NE(target, nullptr);
        if (target == nullptr) return std::vector<TextArea>{};
        k.klDrawRect(0, 0, 120, 90, 0x203040, target);
        k.klDrawEllipse(10, 8, 50, 30, 0xFF0000, target);
        k.klDrawEllipse(-12, 60, 20, 100, 0x00FF00, target);
        k.klDrawEllipse(90, -10, 135, 25, 0x0000FF, target);
        k.klDrawEllipse(60, 50, 67, 53, 0xFFFF00, target);
        // GL shows primitives drawn into a bitmap once its texture is rebuilt.
        k.klSetBitmapColorKey(target, 0xFF00FF);
        k.klDrawBitmap(200, 150, target, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, KL_ALPHA_OPAQUE, 0, nullptr);
        k.klReleaseBitmap(target);
        return std::vector<TextArea>{};
    };
    const Frame software = render("k2dlib.dll", "ellipses", draw);
    const Frame gl = render("k2dlibgl.dll", "ellipses", draw);
    ASSERT_EQ(software.width, 800);
    ASSERT_EQ(gl.width, 800);
    ASSERT_EQ(software.at(230, 169), 0xFF0000u) << "the red ellipse's middle is where it was drawn";
    const Comparison c = compare(software, gl, {});
    EXPECT_EQ(c.worstOutsideText, 0) << "at (" << c.worstX << ", " << c.worstY << "): software " << std::hex
                                     << (c.worstX >= 0 ? software.at(c.worstX, c.worstY) : 0) << ", GL "
                                     << (c.worstX >= 0 ? gl.at(c.worstX, c.worstY) : 0);
}

}  // namespace
