// A solution replay played by the real program to its recorded end in the
// OpenGL backend, under an X display (skipped without one).
#include "replay_program.h"

namespace replay_program {
namespace {

TEST_F(ReplayProgramTest, ASolutionPlaysToItsRecordedEndInTheOpenGlBackend) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X display";
    environment.erase("SDL_VIDEODRIVER");
    environment["DISPLAY"] = display;
    if (const char* auth = std::getenv("XAUTHORITY")) environment["XAUTHORITY"] = auth;
    EXPECT_EQ(run({"--replay", SOLUTION.string(), "--opengl", "--window"}), 0) << stdErr() << stdOut();
    EXPECT_EQ(slurp(folder / "boxes.txt").find("k2dlibgl"), std::string::npos) << "OpenGL ran, no fallback";
    EXPECT_NE(stdOut().find(": matches"), std::string::npos) << stdOut();
}

}  // namespace
}  // namespace replay_program
