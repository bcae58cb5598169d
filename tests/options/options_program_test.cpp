// build/dist/bulwark run headless with the Options page driven by scripted
// keys and pad events, as a player would use it; what it wrote is read back
// from config.ini, and each page's frame is compared with its golden frame.
//
// Golden frames (golden/*.png) are the software backend's frames of the three
// pages. A pixel counts as changed when a channel differs by more than
// PIXEL_TOLERANCE, and a frame matches while at most CHANGED_PIXELS_ALLOWED
// pixels changed (room for a font's hinting, never for a moved or missing
// item). BULWARK_UPDATE_GOLDEN=1 writes the frames of the run as the new
// golden frames (look at them first).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"
#include "rgb_picture.h"

namespace {

namespace fs = std::filesystem;

constexpr int PIXEL_TOLERANCE = 32;
constexpr int CHANGED_PIXELS_ALLOWED = 800 * 600 / 500;  // 0.2 %

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

using Picture = bulwark::test::RgbPicture;
using bulwark::test::readPng;
using bulwark::test::writePng;

// Pixels where some channel differs by more than the tolerance.
int changedPixels(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height) return a.width * a.height + 1;
    int changed = 0;
    for (std::size_t i = 0; i + 2 < a.rgb.size(); i += 3) {
        bool differs = false;
        for (std::size_t c = 0; c < 3; ++c)
            differs |= std::abs(int{a.rgb[i + c]} - int{b.rgb[i + c]}) > PIXEL_TOLERANCE;
        changed += differs ? 1 : 0;
    }
    return changed;
}

class OptionsProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::temp_directory_path() /
                 ("bulwark_options_" + std::to_string(getpid()) + "_" + std::string(info->name()));
        // The software backend only: the frames are its frames.
        bulwark::test::layOutGameFolder(folder, BULWARK_DIST_DIR, bulwark::test::Libraries::SoftwareOnly);
        environment = {{"SDL_VIDEODRIVER", "dummy"},
                       {"SDL_AUDIODRIVER", "dummy"},
                       {"KPLAT_AUDIO_OUTPUT", "null"},
                       {"KPLAT_VIRTUAL_CLOCK", "16"},
                       {"KPLAT_MESSAGE_LOG", (folder / "boxes.txt").string()},
                       {"KPLAT_DIALOG_ANSWER", "check:1001=1;press:1"},
                       {"PATH", "/usr/bin:/bin"}};
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    int run(const std::string& script) {
        std::ofstream(folder / "script.txt") << script;
        environment["KPLAT_INPUT_SCRIPT"] = (folder / "script.txt").string();
        const pid_t pid =
            bulwark::test::spawnProgram((folder / "bulwark").string(), {}, environment,
                                        (folder / "stdout.txt").string(), (folder / "stderr.txt").string());
        return pid < 0 ? -1000 : bulwark::test::waitForProgram(pid, 6000);
    }
    std::string config() const { return slurp(folder / "Engine" / "config.ini"); }
    std::string stdErr() const { return slurp(folder / "stderr.txt"); }
    bool configHas(const std::string& line) const { return config().find(line + "\n") != std::string::npos; }

    fs::path folder;
    std::map<std::string, std::string> environment;
};

// Tab, Tab: the command row, whose first item is Options; Enter opens it.
const char* const OPEN_OPTIONS = "frame 100 key TAB\nframe 102 key TAB\nframe 104 key RETURN\n";

TEST_F(OptionsProgramTest, EachPageLooksAsItsGoldenFrame) {
    environment["KPLAT_CAPTURE_FRAMES"] = (folder / "frames").string();
    environment["KPLAT_CAPTURE_EVERY"] = "50";
    ASSERT_EQ(run(std::string(OPEN_OPTIONS) + "frame 200 key TAB\nframe 300 key TAB\nframe 400 key F12\n"), 0)
        << stdErr();
    const struct {
        const char* frame;
        const char* golden;
    } pages[] = {
        {"frame_000150.bmp", "controls.png"}, {"frame_000250.bmp", "display.png"}, {"frame_000350.bmp", "sound.png"}};
    const bool update = std::getenv("BULWARK_UPDATE_GOLDEN") != nullptr;
    for (const auto& page : pages) {
        const Picture frame = bulwark::test::readCapturedBmp(folder / "frames" / page.frame);
        ASSERT_EQ(frame.width, 800) << page.frame;
        ASSERT_EQ(frame.height, 600) << page.frame;
        const fs::path golden = fs::path(OPTIONS_GOLDEN_DIR) / page.golden;
        if (update) {
            ASSERT_TRUE(writePng(golden, frame)) << golden;
        }
        const Picture expected = readPng(golden);
        ASSERT_EQ(expected.width, 800) << golden;
        EXPECT_LE(changedPixels(frame, expected), CHANGED_PIXELS_ALLOWED) << page.golden;
    }
    // The frame before the page opened is the menu, which is not the page.
    const Picture menu = bulwark::test::readCapturedBmp(folder / "frames" / "frame_000100.bmp");
    EXPECT_GT(changedPixels(menu, readPng(fs::path(OPTIONS_GOLDEN_DIR) / "controls.png")), CHANGED_PIXELS_ALLOWED);
}

TEST_F(OptionsProgramTest, KeysAndPadButtonsRemappedByScriptAreInConfigIni) {
    // The keyboard: Fire (four rows down from Up) gets W. Then a pad alone (A
    // is Enter in the menus, B is Escape), on the command row's Options still
    // focused: Weapon 1 gets X.
    ASSERT_EQ(run(std::string(OPEN_OPTIONS) +
                  "frame 110 key DOWN\nframe 112 key DOWN\nframe 114 key DOWN\nframe 116 key DOWN\n"
                  "frame 118 key RETURN\nframe 130 key W\nframe 140 key ESCAPE\n"
                  "frame 154 pad a\n"
                  "frame 160 pad dpdown\nframe 162 pad dpdown\nframe 164 pad dpdown\nframe 166 pad dpdown\n"
                  "frame 168 pad dpdown\nframe 170 pad a\nframe 180 pad x\nframe 190 pad b\nframe 200 key F12\n"),
              0)
        << stdErr();
    EXPECT_TRUE(configHas("Fire=W")) << config();
    EXPECT_TRUE(configHas("Up=UP")) << config();
    EXPECT_TRUE(configHas("PadWeapon1=x")) << config();
    EXPECT_TRUE(configHas("PadFire=a")) << config();
}

TEST_F(OptionsProgramTest, TheStartupDialogShowsWhatTheDisplayPageWrote) {
    // Display page: Vsync (two down from the display mode) on, Scaling to integer.
    ASSERT_EQ(run(std::string(OPEN_OPTIONS) +
                  "frame 110 key TAB\nframe 112 key DOWN\nframe 114 key DOWN\nframe 116 key RETURN\n"
                  "frame 118 key UP\nframe 120 key RETURN\nframe 140 key F12\n"),
              0)
        << stdErr();
    EXPECT_TRUE(configHas("EnableVSync=True")) << config();
    EXPECT_TRUE(configHas("Fullscreen=False")) << config();
    EXPECT_TRUE(configHas("Scaling=integer")) << config();
    const std::string written = config();
    // "Play" writes the dialog's boxes as they were shown: the file stays as
    // the page left it only if the dialog showed the page's choices.
    environment["KPLAT_DIALOG_ANSWER"] = "press:1";
    ASSERT_EQ(run("frame 60 key F12\n"), 0) << stdErr();
    EXPECT_EQ(config(), written);
}

}  // namespace
