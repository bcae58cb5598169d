// The whole campaign played in the software backend (SDL's dummy driver).
#include "golden_run.h"
#include "replay_file.h"

namespace golden_run {
namespace {

TEST_F(GoldenRunTest, TheCampaignIsWonInTheSoftwareBackend) {
    environment["SDL_VIDEODRIVER"] = "dummy";
    play("check:1001=1,1004=0;press:1");
    // An ASSERT that fails inside play() returns from play() alone. Without this check the test
    // would go on to compare frames that may never have been captured.
    if (HasFatalFailure()) return;
    EXPECT_NE(slurp(folder / "Engine" / "config.ini").find("EnableOpenGL=False"), std::string::npos);
    compareFrames("software");
}

// A replay that cannot steer its mission is said on standard error and leaves
// the mission to the keys: Escape, which a steered mission does not take from
// the keyboard, goes back to the menu.
TEST_F(GoldenRunTest, AReplayThatCannotSteerItsMissionLeavesItToTheKeys) {
    environment["SDL_VIDEODRIVER"] = "dummy";
    bulwark::Replay solution, other;
    ASSERT_EQ(bulwark::readReplayFile((CAMPAIGNS / "Campaign_01" / "Level00.rpl").string(), solution),
              bulwark::ReplayError::None);
    ASSERT_EQ(bulwark::readReplayFile((CAMPAIGNS / "Campaign_01" / "Level01.rpl").string(), other),
              bulwark::ReplayError::None);
    bulwark::Replay moved = solution;
    // Flipping one bit makes the checksum differ for certain while the rest of the replay stays as
    // recorded, so only the map comparison can reject it.
    moved.mapChecksum ^= 1;
    std::vector<uint8_t> cut = bulwark::encodeReplay(solution);
    cut.resize(cut.size() / 2);
    const struct {
        std::vector<uint8_t> bytes;
        const char* said;
    } cases[] = {
        {bulwark::encodeReplay(moved), "Campaign_01 level 1: the map has changed since the replay was recorded"},
        {cut, "Level00.rpl: the replay file is cut short"},
        {bulwark::encodeReplay(other), "Level00.rpl: the replay is of another level"},
    };
    // One script serves all three runs. The Space pressed at the briefing's mark comes too early
    // to close it; it is released after 1.1 s and pressed afresh, which does. Escape must then
    // bring the menu's mark, or F12 never comes and the run doesn't end by itself.
    std::ofstream(folder / "script.txt") << "frame 20 click 187 87\n"
                                            "mark briefing keydown SPACE\ntime +1100 keyup SPACE\n"
                                            "frame +2 keydown SPACE\nframe +3 keyup SPACE\n"
                                            "frame +10 keydown ESCAPE\nframe +4 keyup ESCAPE\n"
                                            "mark menu key F12\n";
    for (const auto& c : cases) {
        // Each case starts with an empty replay folder, so the bytes written below are the only
        // replay the program can find.
        fs::remove_all(folder / "replays");
        fs::create_directories(folder / "replays" / "Campaign_01");
        // The name is Level00.rpl in each case, which is what puts the second level's replay in
        // the first level's place. The temporary stream closes at the end of the statement, before
        // the program starts.
        std::ofstream(folder / "replays" / "Campaign_01" / "Level00.rpl", std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        // Settings saved by the previous run must not carry over into this one.
        fs::remove(folder / "Engine" / "config.ini");
        environment["KPLAT_DIALOG_ANSWER"] = "check:1001=1,1004=0;press:1";
        const pid_t pid = bulwark::test::spawnProgram(
            (folder / "bulwark").string(), {"--mission-replays", (folder / "replays").string()}, environment,
            (folder / "stdout.txt").string(), (folder / "stderr.txt").string());
        ASSERT_GT(pid, 0);
        // play() gives 60000 for ten minutes, so 3000 is thirty seconds.
        EXPECT_EQ(bulwark::test::waitForProgram(pid, 3000), 0) << c.said << "\n" << slurp(folder / "stderr.txt");
        const std::string err = slurp(folder / "stderr.txt");
        EXPECT_NE(err.find(std::string(c.said) + "; the mission is played on the keys"), std::string::npos) << err;
        EXPECT_EQ(slurp(folder / "stdout.txt").find("mission replay"), std::string::npos) << c.said;
    }
}

}  // namespace
}  // namespace golden_run
