// build/dist/bulwark run as a player would start it, headless, from a private copy
// of the game folder (so config.ini and the logs of parallel runs stay apart).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::temp_directory_path() /
                 ("bulwark_program_" + std::to_string(getpid()) + "_" + std::string(info->name()));
        fs::remove_all(folder);
        fs::create_directories(folder / "Engine");
        const fs::path dist = BULWARK_DIST_DIR;
        fs::copy_file(dist / "bulwark", folder / "bulwark");
        // Every engine library but the OpenGL backend, so that choosing OpenGL
        // always meets the fallback.
        for (const auto& entry : fs::directory_iterator(dist / "Engine")) {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() == ".so" && name.rfind("k2dlibgl", 0) != 0)
                fs::copy_file(entry.path(), folder / "Engine" / name);
        }
        fs::create_directory_symlink(dist / "Data", folder / "Data");
        environment = {{"SDL_VIDEODRIVER", "dummy"},          {"SDL_AUDIODRIVER", "dummy"},
                       {"KPLAT_AUDIO_OUTPUT", "null"},        {"KPLAT_VIRTUAL_CLOCK", "16"},
                       {"KPLAT_MESSAGE_LOG", (folder / "boxes.txt").string()},
                       {"KPLAT_CAPTURE_FRAMES", (folder / "frames").string()},
                       {"KPLAT_CAPTURE_EVERY", "10"},         {"PATH", "/usr/bin:/bin"}};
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
        args.insert(args.begin(), (folder / "bulwark").string());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> assignments;
        for (const auto& [name, value] : environment) assignments.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (std::string& a : assignments) envp.push_back(a.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string out = (folder / "stdout.txt").string(), err = (folder / "stderr.txt").string();
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return -1000;
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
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
    bool tiles = false;
    const fs::path tileFolder = fs::path(BULWARK_DIST_DIR) / "Data" / "Tiles";
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(tileFolder, missing))
        tiles = tiles || fs::exists(entry.path() / "floor_800.bmp");
    if (!tiles) GTEST_SKIP() << "the content build has not drawn the tile sets";
    environment["KPLAT_DIALOG_ANSWER"] = "check:1001=1;press:1";
    // Campaign_01's area covers 135..240 x 35..140 on the screen: one click selects,
    // the second starts; Space, held for a few frames as a player would, ends the
    // briefing.
    script("frame 20 click 187 87\nframe 30 click 187 87\nframe 60 keydown SPACE\nframe 66 keyup SPACE\n"
           "frame 200 key F12\n");
    EXPECT_EQ(run(), 0) << stdErr();
    const std::string log = slurp(folder / "Engine" / "kestrel_log.txt");
    EXPECT_NE(log.find("Create New Campaign :\tPlayer : 'Player'\tName : 'Campaign_01'"), std::string::npos) << log;
    EXPECT_EQ(log.find("map file"), std::string::npos) << log;
    EXPECT_EQ(log.find("map tileset"), std::string::npos) << log;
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
        if (line != "Error...: Can't load kaudio.dll") lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u) << stdErr();
    EXPECT_EQ(lines[0].rfind("bulwark: no display", 0), 0u) << lines[0];
    EXPECT_EQ(frames(), 0);
}

}  // namespace
