// A solution replay played by the real program to its recorded end (exit code
// 0) in the software backend; a replay that does not end as recorded exits with
// 3, one that cannot be played with 4 and its reason.
#include "replay_program.h"

namespace replay_program {
namespace {

TEST_F(ReplayProgramTest, ASolutionPlaysToItsRecordedEndInTheSoftwareBackend) {
    EXPECT_EQ(run({"--replay", SOLUTION.string(), "--software", "--window"}), 0) << stdErr() << stdOut();
    EXPECT_NE(stdOut().find("Victory after " + std::to_string(solution.stepCount) + " steps"), std::string::npos)
        << stdOut();
    EXPECT_NE(stdOut().find(": matches"), std::string::npos) << stdOut();
}

TEST_F(ReplayProgramTest, OtherKeysEndDifferentlyAndBadFilesAreRefused) {
    Replay altered = solution;
    for (ReplayRun& run : altered.runs) run.keys = 0;  // the tank never moves
    EXPECT_EQ(run({"--replay", write("still.rpl", encodeReplay(altered)), "--software", "--window"}), 3) << stdErr();
    EXPECT_NE(stdOut().find("DOES NOT MATCH"), std::string::npos) << stdOut();

    Replay otherMap = solution;
    otherMap.mapChecksum ^= 1;
    EXPECT_EQ(run({"--replay", write("moved.rpl", encodeReplay(otherMap)), "--software"}), 4);
    EXPECT_NE(stdErr().find("the map has changed since the replay was recorded"), std::string::npos) << stdErr();

    std::vector<uint8_t> cut = encodeReplay(solution);
    cut.resize(cut.size() / 2);
    EXPECT_EQ(run({"--replay", write("cut.rpl", cut)}), 4);
    EXPECT_NE(stdErr().find("cut short"), std::string::npos) << stdErr();
    EXPECT_EQ(run({"--replay"}), 2);
}

}  // namespace
}  // namespace replay_program
