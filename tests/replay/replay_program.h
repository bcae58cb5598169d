// replay_program.h - `bulwark --replay FILE` run as a player would start it,
// headless, from a private copy of the game folder (all engine libraries).
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"
#include "replay_file.h"

namespace replay_program {

namespace fs = std::filesystem;
using namespace bulwark;

// Runs the real program in a folder of its own and keeps its output in files that the tests read
// once it has ended. SetUp lays the folder out, fills the environment and loads the solution
// replay; a test may then change the environment or write altered replays before it calls run. A
// file that does not exist reads as an empty string.
inline std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline const fs::path SOLUTION = fs::path(BULWARK_SOURCE_DIR) / "content/campaigns/Campaign_01/Level00.rpl";

class ReplayProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
#if !BULWARK_CONTENT_GENERATED
        GTEST_SKIP() << "the game folder is built without its generated pictures";
#endif
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::temp_directory_path() /
                 ("bulwark_replay_program_" + std::to_string(getpid()) + "_" + std::string(info->name()));
        bulwark::test::layOutGameFolder(folder, BULWARK_DIST_DIR);
        environment = {{"SDL_VIDEODRIVER", "dummy"},
                       {"SDL_AUDIODRIVER", "dummy"},
                       {"KPLAT_AUDIO_OUTPUT", "null"},
                       {"KPLAT_VIRTUAL_CLOCK", "16"},
                       {"KPLAT_MESSAGE_LOG", (folder / "boxes.txt").string()},
                       {"PATH", "/usr/bin:/bin"}};
        // A fatal failure here keeps the test body from running, so a body can use the solution
        // without checking that it loaded.
        ASSERT_EQ(readReplayFile(SOLUTION.string(), solution), ReplayError::None);
    }
    void TearDown() override {
        // TearDown also runs after a skip in SetUp, when the folder's path is still empty; this
        // overload reports errors instead of throwing.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const fs::path path = folder / name;
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before a program gets the path.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    int run(std::vector<std::string> args) {
        const pid_t pid =
            bulwark::test::spawnProgram((folder / "bulwark").string(), std::move(args), environment,
                                        (folder / "stdout.txt").string(), (folder / "stderr.txt").string());
        // No exit code is -1000, so a failed start cannot pass for an expected result.
        return pid < 0 ? -1000 : bulwark::test::waitForProgram(pid);
    }
    std::string stdOut() const { return slurp(folder / "stdout.txt"); }
    std::string stdErr() const { return slurp(folder / "stderr.txt"); }

    fs::path folder;
    std::map<std::string, std::string> environment;
    Replay solution;
};

}  // namespace replay_program
