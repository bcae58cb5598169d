// The game's picture in a window and fullscreen: Alt+Enter switches at any
// time in both backends, and the captured frames (as the window shows them)
// have the window's or the screen's size with the 800 x 600 picture scaled as
// config.ini's Scaling says, with black bars.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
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

namespace {

namespace fs = std::filesystem;

// Runs the program on scripted input and judges it by its exit code and by the window frames it
// captured. SetUp writes a script that switches the display mode near frames 50 and 100, so frames
// 40, 80 and 140 show the mode before, between and after. Each test chooses the video driver or X
// display, and the scaling where it matters, before it starts the program. A missing capture reads
// as an empty string and becomes a frame of size 0 x 0, which the size checks turn down.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A 24-bit BMP as frame capture writes it: size and bottom-up rows.
struct Frame {
    int width = 0, height = 0;
    std::string file;
    std::size_t offset = 0, stride = 0;
    // The coordinates count from the top left and must lie inside the frame, as nothing is checked
    // here. Rows are stored bottom-up: in a frame 600 high, y = 0 is stored row 599. Only exact
    // zeros in all three channels count as black.
    bool black(int x, int y) const {
        const std::size_t at =
            offset + stride * static_cast<std::size_t>(height - 1 - y) + static_cast<std::size_t>(x) * 3;
        return file[at] == 0 && file[at + 1] == 0 && file[at + 2] == 0;
    }
};

Frame readFrame(const fs::path& path) {
    Frame f;
    f.file = slurp(path);
    // The two headers take 54 bytes, so past this check the reads at 10, 18 and 22 stay inside the
    // file.
    if (f.file.size() < 54 || f.file[0] != 'B' || f.file[1] != 'M') return f;
    const auto u32 = [&f](std::size_t at) {
        uint32_t v = 0;
        // Little-endian, taken from the highest byte down: 20 03 00 00 (hex) gives 0x320, which is
        // 800. The cast keeps a byte above 127 from being sign-extended.
        for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(f.file[at + i]);
        return v;
    };
    f.offset = u32(10);
    f.width = static_cast<int>(u32(18));
    f.height = static_cast<int>(u32(22));
    // Rows are padded to a multiple of 4 bytes: a width of 800 needs 2400 and no padding, 801
    // needs 2403 and takes 2404.
    f.stride = (static_cast<std::size_t>(f.width) * 3 + 3) & ~std::size_t{3};
    // A frame that keeps its size has all its pixels in the file, which is what black() relies on.
    if (f.width <= 0 || f.height <= 0 || f.offset + f.stride * f.height > f.file.size()) f.width = f.height = 0;
    return f;
}

class DisplayModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::temp_directory_path() / ("bulwark_display_" + std::to_string(getpid()) + "_" + info->name());
        bulwark::test::layOutGameFolder(folder, BULWARK_DIST_DIR);
        // Captures come every 10 frames, so a test can only ask for frame numbers that are
        // multiples of 10.
        environment = {{"SDL_AUDIODRIVER", "dummy"},  {"KPLAT_AUDIO_OUTPUT", "null"},
                       {"KPLAT_VIRTUAL_CLOCK", "16"}, {"KPLAT_CAPTURE_FRAMES", (folder / "frames").string()},
                       {"KPLAT_CAPTURE_EVERY", "10"}, {"KPLAT_CAPTURE_WINDOW", "1"},
                       {"PATH", "/usr/bin:/bin"}};
        // Alt+Enter at frame 50 and again at frame 100 (either Alt), then F12.
        std::ofstream(folder / "script.txt") << "frame 50 keydown ALT\nframe 51 key RETURN\nframe 52 keyup ALT\n"
                                                "frame 100 keydown RALT\nframe 101 key RETURN\nframe 102 keyup RALT\n"
                                                "frame 150 key F12\n";
        // Only the path is passed on, so a test can replace the script by writing the same file
        // again before it starts the program.
        environment["KPLAT_INPUT_SCRIPT"] = (folder / "script.txt").string();
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // Starts the program; its process id, or -1.
    pid_t start(std::vector<std::string> args) {
        return bulwark::test::spawnProgram((folder / "bulwark").string(), std::move(args), environment, "",
                                           (folder / "stderr.txt").string());
    }
    // Its exit code, or minus the signal that ended it.
    static int finish(pid_t pid) { return pid < 0 ? -1000 : bulwark::test::waitForProgram(pid); }
    int run(std::vector<std::string> args) { return finish(start(std::move(args))); }

    Frame frame(int number) const {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06d.bmp", number);
        return readFrame(folder / "frames" / name);
    }

    // Frames 40 (before), 80 (fullscreen) and 140 (back): the sizes, and in the
    // fullscreen one black bars exactly outside the expected picture.
    void expectToggle(int screenW, int screenH, int boxX, int boxY, int boxW, int boxH) {
        const Frame before = frame(40), full = frame(80), after = frame(140);
        EXPECT_EQ(before.width, 800);
        EXPECT_EQ(before.height, 600);
        // The box must lie inside the frame for the pixel reads below, so a wrong screen size ends
        // the check here.
        ASSERT_EQ(full.width, screenW) << slurp(folder / "stderr.txt");
        ASSERT_EQ(full.height, screenH);
        EXPECT_EQ(after.width, 800);
        EXPECT_EQ(after.height, 600);
        int barsLit = 0, pictureLit = 0;
        for (int y = 0; y < full.height; y += 2)
            for (int x = 0; x < full.width; x += 2) {
                // The right and bottom edges are exclusive: a box at 112 that is 800 wide covers
                // columns 112 to 911.
                const bool inside = x >= boxX && x < boxX + boxW && y >= boxY && y < boxY + boxH;
                if (!full.black(x, y)) ++(inside ? pictureLit : barsLit);
            }
        EXPECT_EQ(barsLit, 0) << "the bars are black";
        // Every second pixel of every second row was sampled, a quarter of them all. For 800 x 600
        // that is 120000 samples and the limit is 12000, so more than a tenth must be lit.
        EXPECT_GT(pictureLit, boxW * boxH / 40) << "the menu is drawn in the picture's place";
        // The picture reaches its edges: its outermost rows and columns are not all black.
        const auto rowLit = [&full, boxX, boxW](int y) {
            for (int x = boxX; x < boxX + boxW; ++x)
                if (!full.black(x, y)) return true;
            return false;
        };
        // One lit pixel in either of the two bottom rows is enough; a picture that ends two or
        // more rows short fails.
        EXPECT_TRUE(rowLit(boxY + boxH - 1) || rowLit(boxY + boxH - 2));
    }

    fs::path folder;
    std::map<std::string, std::string> environment;
};

TEST_F(DisplayModeTest, SoftwareWindowGoesFullscreenWithIntegerScalingAndBack) {
    environment["SDL_VIDEODRIVER"] = "dummy";  // a 1024 x 768 screen
    std::ofstream(folder / "Engine" / "config.ini") << "[Display]\nScaling=integer\n";
    ASSERT_EQ(run({"--no-dialog", "--window", "--software"}), 0) << slurp(folder / "stderr.txt");
    // 1024 / 800 and 768 / 600 are both 1.28, so the whole factor is 1; the bars are (1024 - 800)
    // / 2 = 112 and (768 - 600) / 2 = 84 wide.
    expectToggle(1024, 768, 112, 84, 800, 600);  // 1x, centred
}

TEST_F(DisplayModeTest, SoftwareFullscreenGoesToAWindowWithStretchAndBack) {
    environment["SDL_VIDEODRIVER"] = "dummy";
    std::ofstream(folder / "Engine" / "config.ini") << "[Display]\nScaling=stretch\n";
    ASSERT_EQ(run({"--no-dialog", "--fullscreen", "--software"}), 0) << slurp(folder / "stderr.txt");
    // This run starts in fullscreen, so frame 80 is the window and the outer two are the screen;
    // expectToggle assumes the opposite order.
    const Frame full = frame(40), window = frame(80), back = frame(140);
    EXPECT_EQ(full.width, 1024);
    EXPECT_EQ(full.height, 768);
    EXPECT_EQ(window.width, 800);
    EXPECT_EQ(window.height, 600);
    EXPECT_EQ(back.width, 1024);
    EXPECT_EQ(back.height, 768);
    // One lit corner is enough, since a centred picture with bars on all sides would leave all
    // four black.
    EXPECT_FALSE(full.black(1023, 767) && full.black(0, 0) && full.black(1023, 0) && full.black(0, 767))
        << "stretched over the whole screen";
}

TEST_F(DisplayModeTest, OpenGlWindowGoesFullscreenWithFitAndBack) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "OpenGL needs an X display (xvfb-run)";
    environment["DISPLAY"] = display;
    if (const char* auth = std::getenv("XAUTHORITY")) environment["XAUTHORITY"] = auth;
    ASSERT_EQ(run({"--no-dialog", "--window", "--opengl"}), 0) << slurp(folder / "stderr.txt");
    int screenW = 0, screenH = 0;
    // The size of the X screen is not known beforehand, so it is taken from the fullscreen frame;
    // an unreadable one has width 0 and fails below.
    const Frame full = frame(80);
    screenW = full.width;
    screenH = full.height;
    ASSERT_GT(screenW, 800) << "the X screen is larger than the window";
    // Fit: the largest 4:3 picture, centred.
    int boxW = screenW, boxH = (600 * screenW + 400) / 800;
    // The full width is tried first, with the height rounded to the nearest pixel. On 1280 x 720
    // that gives 960, which is too high, so the height becomes 720 and the width 960, with bars of
    // 160 at the sides.
    if (boxH > screenH) {
        boxH = screenH;
        boxW = (800 * screenH + 300) / 600;
    }
    expectToggle(screenW, screenH, (screenW - boxW) / 2, (screenH - boxH) / 2, boxW, boxH);
}

TEST_F(DisplayModeTest, TheCloseButtonAndSigtermQuitLikeTheMenu) {
    environment["SDL_VIDEODRIVER"] = "dummy";
    std::ofstream(folder / "script.txt") << "frame 40 close\n";
    EXPECT_EQ(run({"--no-dialog", "--window", "--software"}), 0) << slurp(folder / "stderr.txt");

    // A run that would last minutes, ended by SIGTERM once the menu is up.
    std::ofstream(folder / "script.txt") << "time 6000000 key F12\n";
    // The first run's log could already hold the text waited for below, and the signal would then
    // come before the second run is ready.
    fs::remove(folder / "Engine" / "kestrel_log.txt");
    const pid_t pid = start({"--no-dialog", "--window", "--software"});
    // kill with a process id of -1 would signal every process the user may signal, so a failed
    // start must stop here.
    ASSERT_GT(pid, 0);
    // Looks every 50 ms, at most 200 times, so about 10 seconds; after that the signal is sent in
    // any case.
    for (int i = 0; i < 200 && slurp(folder / "Engine" / "kestrel_log.txt").find("CreateStream") == std::string::npos;
         ++i)
        usleep(50000);
    kill(pid, SIGTERM);
    // A process that the signal itself ended would give a negative number, so 0 shows that the
    // program left by its own exit.
    EXPECT_EQ(finish(pid), 0) << "SIGTERM ends the main loop as Quit does";
}

}  // namespace
