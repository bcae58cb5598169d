// build/dist/bulwark run as a player would start it, headless, from a private copy
// of the game folder (so config.ini and the logs of parallel runs stay apart).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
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

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

constexpr int TILE = 42;  // map cells on the screen, in pixels

// A 24-bit BMP as the frame capture and the tile sets write it, top row first.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes a pixel
    const uint8_t* at(int x, int y) const { return rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3; }
};

Picture readBmp(const fs::path& path) {
    const std::string file = slurp(path);
    Picture p;
    const auto u32 = [&file](std::size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(file[at]) | static_cast<uint8_t>(file[at + 1]) << 8 |
                                     static_cast<uint8_t>(file[at + 2]) << 16 |
                                     static_cast<uint32_t>(static_cast<uint8_t>(file[at + 3])) << 24);
    };
    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M' || file[28] != 24) return p;
    const uint32_t offset = u32(10);
    const auto width = static_cast<int32_t>(u32(18)), height = static_cast<int32_t>(u32(22));
    const int rows = height < 0 ? -height : height;
    if (width <= 0 || width > 4096 || rows > 4096) return p;
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    if (offset + stride * rows > file.size()) return p;
    p.width = width;
    p.height = rows;
    p.rgb.resize(static_cast<std::size_t>(width) * rows * 3);
    for (int y = 0; y < rows; ++y) {
        const std::size_t row = offset + stride * static_cast<std::size_t>(height < 0 ? y : rows - 1 - y);
        std::memcpy(p.rgb.data() + static_cast<std::size_t>(y) * width * 3, file.data() + row,
                    static_cast<std::size_t>(width) * 3);
    }
    return p;
}

// Whether the size x size block of a at (ax, ay) equals that of b at (bx, by).
bool sameBlock(const Picture& a, int ax, int ay, const Picture& b, int bx, int by, int size) {
    if (ax + size > a.width || ay + size > a.height || bx + size > b.width || by + size > b.height) return false;
    for (int y = 0; y < size; ++y)
        if (std::memcmp(a.at(ax, ay + y), b.at(bx, by + y), static_cast<std::size_t>(size) * 3) != 0) return false;
    return true;
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::temp_directory_path() /
                 ("bulwark_program_" + std::to_string(getpid()) + "_" + std::string(info->name()));
        // Every engine library but the OpenGL backend, so that choosing OpenGL
        // always meets the fallback.
        bulwark::test::layOutGameFolder(folder, BULWARK_DIST_DIR, bulwark::test::Libraries::SoftwareOnly);
        environment = {{"SDL_VIDEODRIVER", "dummy"},
                       {"SDL_AUDIODRIVER", "dummy"},
                       {"KPLAT_AUDIO_OUTPUT", "null"},
                       {"KPLAT_VIRTUAL_CLOCK", "16"},
                       {"KPLAT_MESSAGE_LOG", (folder / "boxes.txt").string()},
                       {"KPLAT_CAPTURE_FRAMES", (folder / "frames").string()},
                       {"KPLAT_CAPTURE_EVERY", "10"},
                       {"PATH", "/usr/bin:/bin"}};
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    void script(const std::string& text) {
        std::ofstream(folder / "script.txt") << text;
        environment["KPLAT_INPUT_SCRIPT"] = (folder / "script.txt").string();
    }

    // Runs the program with the environment and arguments; its exit code.
    int run(std::vector<std::string> args = {}) {
        const pid_t pid =
            bulwark::test::spawnProgram((folder / "bulwark").string(), std::move(args), environment,
                                        (folder / "stdout.txt").string(), (folder / "stderr.txt").string());
        if (pid < 0) return -1000;
        // A run that hangs (on a FIFO, say) is ended and fails instead of
        // holding up the suite.
        return bulwark::test::waitForProgram(pid, 6000);
    }

    int frames() const {
        if (!fs::exists(folder / "frames")) return 0;
        return static_cast<int>(std::distance(fs::directory_iterator(folder / "frames"), fs::directory_iterator{}));
    }
    std::string config() const { return slurp(folder / "Engine" / "config.ini"); }
    std::string stdErr() const { return slurp(folder / "stderr.txt"); }

    fs::path folder;
    std::map<std::string, std::string> environment;
};

TEST_F(ProgramTest, PlayShowsTheLogoAndMenuAndF12QuitsWithCodeZero) {
    environment["KPLAT_DIALOG_ANSWER"] = "check:1001=1;press:1";
    script("frame 20 mousemove 400 300\nframe 40 key DOWN\nframe 60 key F11\nframe 200 key F12\n");
    EXPECT_EQ(run(), 0) << stdErr();
    EXPECT_NE(config().find("Fullscreen=False"), std::string::npos) << config();
    EXPECT_GE(frames(), 15) << "the logo, then the menu for 200 frames";
    const std::string log = slurp(folder / "Engine" / "kestrel_log.txt");
    EXPECT_NE(log.find("Load game resources..."), std::string::npos);
}

TEST_F(ProgramTest, TheFirstCampaignStartsFromTheMapAndItsMissionRuns) {
#if !BULWARK_CONTENT_GENERATED
    GTEST_SKIP() << "the game folder is built without its generated pictures";
#endif
    environment["KPLAT_DIALOG_ANSWER"] = "check:1001=1;press:1";
    // Campaign_01's area covers 135..240 x 35..140 on the screen; it is the selected
    // campaign from the start, so one click on it starts it. Space, held for a few
    // frames as a player would, ends the briefing.
    script(
        "frame 20 click 187 87\nframe 60 keydown SPACE\nframe 66 keyup SPACE\n"
        "frame 200 key F12\n");
    EXPECT_EQ(run(), 0) << stdErr();
    const std::string log = slurp(folder / "Engine" / "kestrel_log.txt");
    EXPECT_NE(log.find("Create New Campaign :\tPlayer : 'Player'\tName : 'Campaign_01'"), std::string::npos) << log;
    EXPECT_EQ(log.find("map file"), std::string::npos) << log;
    EXPECT_EQ(log.find("map tileset"), std::string::npos) << log;
    // The mission drew its map: some frame shows, in the top-left 42 x 42 cell, one
    // of the wall tiles of the tile set the map loaded (the desert of the first
    // campaign's first level), pixel for pixel.
    const std::string marker = "\\Tiles\\";
    const std::size_t at = log.find(marker);
    ASSERT_NE(at, std::string::npos) << log;
    const std::size_t nameEnd = log.find('\\', at + marker.size());
    ASSERT_NE(nameEnd, std::string::npos) << log;
    const std::string tileset = log.substr(at + marker.size(), nameEnd - at - marker.size());
    const Picture wall = readBmp(fs::path(BULWARK_DIST_DIR) / "Data" / "Tiles" / tileset / "wall_800.bmp");
    ASSERT_GE(wall.width, TILE) << tileset;
    bool drawn = false;
    for (const auto& entry : fs::directory_iterator(folder / "frames")) {
        const Picture frame = readBmp(entry.path());
        for (int cell = 0; !drawn && cell < wall.width / TILE; ++cell)
            drawn = sameBlock(frame, 0, 0, wall, cell * TILE, 0, TILE);
        if (drawn) break;
    }
    EXPECT_TRUE(drawn) << "no captured frame shows the map's walls";
}

TEST_F(ProgramTest, APadAloneStartsACampaignAndPlaysIt) {
    environment["KPLAT_DIALOG_ANSWER"] = "check:1001=1;press:1";
    // A on the menu's first item starts the selected campaign; in the mission A
    // closes the briefing and fires, the stick drives, Start goes to the menu.
    script(
        "frame 100 pad a\nframe 140 paddown a\nframe 144 padup a\nframe 150 padaxis leftx -30000\n"
        "frame 190 padaxis leftx 0\nframe 191 paddown a\nframe 200 padup a\nframe 220 pad start\n"
        "frame 240 key F12\n");
    EXPECT_EQ(run(), 0) << stdErr();
    const std::string log = slurp(folder / "Engine" / "kestrel_log.txt");
    EXPECT_NE(log.find("Create New Campaign :\tPlayer : 'Player'\tName : 'Campaign_01'"), std::string::npos) << log;
}

TEST_F(ProgramTest, F9WritesTheFrameAsAPngBesideTheSaveAndSaysSo) {
    // The game folder's Data must be writable for the portable layout: a folder
    // of links to the data instead of one link to the build's Data.
    fs::remove(folder / "Data");
    fs::create_directories(folder / "Data");
    for (const auto& entry : fs::directory_iterator(fs::path(BULWARK_DIST_DIR) / "Data"))
        fs::create_symlink(entry.path(), folder / "Data" / entry.path().filename());
    script("frame 60 key F9\nframe 90 key F12\n");
    EXPECT_EQ(run({"--no-dialog", "--window", "--software"}), 0) << stdErr();
    std::vector<fs::path> shots;
    for (const auto& entry : fs::directory_iterator(folder / "Data" / "Screenshots")) shots.push_back(entry.path());
    ASSERT_EQ(shots.size(), 1u);
    const std::string name = shots[0].filename().string();
    EXPECT_EQ(name.rfind("bulwark_", 0), 0u) << name;
    EXPECT_EQ(name.size(), std::string("bulwark_2026-12-18_20-30-05.png").size()) << name;
    const std::string png = slurp(shots[0]);
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    auto be32 = [&png](std::size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(png[at])) << 24 |
               static_cast<uint32_t>(static_cast<uint8_t>(png[at + 1])) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(png[at + 2])) << 8 | static_cast<uint8_t>(png[at + 3]);
    };
    EXPECT_EQ(be32(16), 800u);
    EXPECT_EQ(be32(20), 600u);
    // A later frame carries the notice in its dark strip along the top.
    const Picture later = readBmp(folder / "frames" / "frame_000080.bmp");
    ASSERT_EQ(later.width, 800);
    bool strip = true;
    for (int x = 500; x < 800; x += 7) strip = strip && later.at(x, 16)[0] == 0x18 && later.at(x, 16)[2] == 0x10;
    EXPECT_TRUE(strip) << "the notice's strip";
}

TEST_F(ProgramTest, KeysOfConfigIniAreReadAtStartAndABadOneIsLogged) {
    std::ofstream(folder / "Engine" / "config.ini") << "[Keys]\nUp=W\nFire=BANANA\n";
    script("frame 30 key F12\n");
    EXPECT_EQ(run({"--no-dialog", "--window", "--software"}), 0) << stdErr();
    const std::string log = slurp(folder / "Engine" / "kestrel_log.txt");
    EXPECT_NE(log.find("Keys : Fire = 'BANANA' is no key name, Fire stays on SPACE"), std::string::npos) << log;
    EXPECT_EQ(log.find("Keys : Up"), std::string::npos) << log;
}

TEST_F(ProgramTest, FifosInPlaceOfItsFilesNeitherHangNorStopTheGame) {
    // A game folder whose settings, logs, save and title music are FIFOs
    // nobody writes: each is refused as no regular file and the game plays on.
    const fs::path dist = BULWARK_DIST_DIR;
    fs::remove(folder / "Data");
    fs::create_directories(folder / "Data" / "Music");
    for (const auto& entry : fs::directory_iterator(dist / "Data")) {
        if (entry.path().filename() != "Music")
            fs::create_symlink(entry.path(), folder / "Data" / entry.path().filename());
    }
    for (const auto& entry : fs::directory_iterator(dist / "Data" / "Music")) {
        if (entry.path().filename() != "main_theme.km")
            fs::create_symlink(entry.path(), folder / "Data" / "Music" / entry.path().filename());
    }
    for (const fs::path& fifo :
         {folder / "Engine" / "config.ini", folder / "Engine" / "kestrel_log.txt", folder / "Engine" / "k2d_log.txt",
          folder / "Data" / "player.sav", folder / "Data" / "Music" / "main_theme.km"}) {
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << fifo;
    }
    script("frame 40 key DOWN\nframe 80 key F12\n");
    EXPECT_EQ(run({"--no-dialog", "--window"}), 0) << stdErr();
    EXPECT_GE(frames(), 5);
    EXPECT_NE(slurp(folder / "boxes.txt").find("Progress cannot be saved: player.sav is no regular file"),
              std::string::npos)
        << slurp(folder / "boxes.txt");
}

TEST_F(ProgramTest, ExitInTheDialogEndsWithCodeZeroWithoutAWindow) {
    environment["KPLAT_DIALOG_ANSWER"] = "press:2";
    EXPECT_EQ(run(), 0) << stdErr();
    EXPECT_EQ(frames(), 0);
    EXPECT_EQ(config(), "") << "config.ini is created empty and Exit writes nothing";
}

TEST_F(ProgramTest, NoDialogStartsWithTheSavedSettingsAndTheCommandLine) {
    std::ofstream(folder / "Engine" / "config.ini") << "[Audio]\nMusicVol=0\n";
    script("frame 30 key F12\n");
    EXPECT_EQ(run({"--no-dialog", "--window", "--software"}), 0) << stdErr();
    EXPECT_GT(frames(), 0);
    EXPECT_EQ(config(), "[Audio]\nMusicVol=0\n") << "a skipped dialog writes nothing";
}

TEST_F(ProgramTest, OpenGlWithoutItsLibraryFallsBackAndRemembersIt) {
    environment["KPLAT_DIALOG_ANSWER"] = "check:1001=1,1004=1;press:1";
    script("frame 30 key F12\n");
    EXPECT_EQ(run(), 0) << stdErr();
    EXPECT_NE(slurp(folder / "boxes.txt").find("Error...|Can't load k2dlibgl.dll"), std::string::npos);
    EXPECT_NE(config().find("EnableOpenGL=False"), std::string::npos) << config();
    EXPECT_GT(frames(), 0) << "the game runs on the software library";
}

TEST_F(ProgramTest, OpenGlWhoseDisplayCannotOpenFallsBackForThisStartAndRemembersIt) {
    // The OpenGL library is there, but the dummy video driver makes no GL context.
    fs::copy_file(fs::path(BULWARK_DIST_DIR) / "Engine" / "k2dlibgl.so", folder / "Engine" / "k2dlibgl.so");
    script("frame 30 key F12\n");
    EXPECT_EQ(run({"--no-dialog", "--window", "--opengl"}), 0) << stdErr();
    EXPECT_GT(frames(), 0) << "the game runs on the software library";
    EXPECT_NE(config().find("EnableOpenGL=False"), std::string::npos) << config();
    EXPECT_NE(slurp(folder / "Engine" / "kestrel_log.txt").find("The OpenGL display cannot be opened"),
              std::string::npos);
    // The OpenGL library's log has the format's bits before its error, as a
    // start that works has them before its outcome.
    const std::string glLog = slurp(folder / "Engine" / "k2d_log.txt");
    const size_t bits = glLog.find("Color bits:"), error = glLog.find("ERROR : InitializeOpenGL");
    ASSERT_NE(error, std::string::npos) << glLog;
    EXPECT_LT(bits, error) << glLog;
    EXPECT_LT(glLog.find("Alpha bits:"), error) << glLog;
    EXPECT_LT(glLog.find("Depth bits:"), error) << glLog;
}

TEST_F(ProgramTest, HelpVersionAndUnknownOptions) {
    EXPECT_EQ(run({"--help"}), 0);
    const std::string help = slurp(folder / "stdout.txt");
    for (const char* option : {"--window", "--fullscreen", "--opengl", "--software", "--no-dialog", "--version"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    EXPECT_EQ(run({"--version"}), 0);
    EXPECT_EQ(slurp(folder / "stdout.txt").rfind("Bulwark ", 0), 0u);
    EXPECT_EQ(run({"--bogus"}), 2);
    EXPECT_NE(stdErr().find("--bogus"), std::string::npos);
    EXPECT_EQ(frames(), 0);
}

TEST_F(ProgramTest, WithoutAnyDisplayStartFailsWithOneLineAndCodeOne) {
    environment.erase("SDL_VIDEODRIVER");
    environment.erase("DISPLAY");
    environment.erase("WAYLAND_DISPLAY");
    EXPECT_EQ(run(), 1);
    // Only the program's line, beside the box about a missing audio library that
    // is shown before the entry routine runs (it goes to standard error here).
    std::istringstream err(stdErr());
    std::vector<std::string> lines;
    for (std::string line; std::getline(err, line);)
        if (line.rfind("Error...: Can't load kaudio.dll", 0) != 0) lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u) << stdErr();
    EXPECT_EQ(lines[0].rfind("bulwark: no display", 0), 0u) << lines[0];
    EXPECT_EQ(frames(), 0);
}

TEST_F(ProgramTest, ADisplayThatCannotBeOpenedIsNamedAndEndsWithCodeOne) {
    environment.erase("SDL_VIDEODRIVER");
    environment["DISPLAY"] = ":65530";  // no X server listens there
    EXPECT_EQ(run({"--no-dialog"}), 1);
    EXPECT_NE(stdErr().find("bulwark: cannot open the display :65530"), std::string::npos) << stdErr();
    EXPECT_EQ(frames(), 0);
}

TEST_F(ProgramTest, MissingEngineLibrariesAreNamedWithTheFileLookedFor) {
    // The audio library is optional: named in a box, the game plays on mute.
    fs::remove(folder / "Engine" / "kaudio.so");
    script("frame 20 key F12\n");
    EXPECT_EQ(run({"--no-dialog", "--window", "--software"}), 0) << stdErr();
    const std::string boxes = slurp(folder / "boxes.txt");
    EXPECT_NE(boxes.find("Error...|Can't load kaudio.dll (Engine/kaudio.so: no such file)"), std::string::npos)
        << boxes;
    EXPECT_GT(frames(), 0);
    // Without the graphics library nothing can be shown: the box, then code 1.
    fs::remove(folder / "Engine" / "k2dlib.so");
    EXPECT_EQ(run({"--no-dialog", "--window", "--software"}), 1) << stdErr();
    EXPECT_NE(slurp(folder / "boxes.txt").find("Error...|Can't load k2dlib.dll (Engine/k2dlib.so: no such file)"),
              std::string::npos);
}

TEST_F(ProgramTest, AMissingDataFolderIsNamedAndTheGameGoesOn) {
    fs::remove(folder / "Data");
    script("frame 20 key F12\n");
    EXPECT_EQ(run({"--no-dialog", "--window", "--software"}), 0) << stdErr();
    const std::string boxes = slurp(folder / "boxes.txt");
    EXPECT_NE(boxes.find("Bulwark|The Data folder is missing: " + (folder / "Data").string()), std::string::npos)
        << boxes;
    EXPECT_GT(frames(), 0) << "the menu still runs, without its pictures";
}

}  // namespace
