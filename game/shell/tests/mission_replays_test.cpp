// The keys of a mission steered by --mission-replays: the keyboard's during the
// briefing, the replay's from the first step played on, the keyboard's again
// once the replay is used up; and the replay's start state put back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "active_mission.h"
#include "kplat/keys.h"
#include "mission_replays.h"
#include "mission_start.h"
#include "replay_file.h"

namespace bulwark {
namespace {

namespace fs = std::filesystem;

TEST(MissionReplays, TheReplaySteersFromTheFirstStepPlayedAndTheKeyboardBeforeAndAfter) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    // What an earlier process with the same id left behind is removed first.
    const fs::path folder = fs::temp_directory_path() / ("bulwark_mission_replays_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "maps");
    fs::create_directories(folder / "replays" / "Campaign_07");
    std::ofstream(folder / "maps" / "Level02.map") << "a map";
    Replay replay;
    replay.campaign = "Campaign_07";
    replay.levelIndex = 2;
    replay.start = {12345, 678, 1};
    replay.outcome = Victory;
    replay.stepCount = 3;
    // The keys are stored as runs of a key mask and a number of steps: Left for two steps, then Up
    // for one. Together that is the stepCount of 3.
    replay.runs = {{missionKeyBit(kplat::VK_LEFT), 2}, {missionKeyBit(kplat::VK_UP), 1}};
    ASSERT_TRUE(writeReplayFile((folder / "replays" / "Campaign_07" / "Level02.rpl").string(), replay));

    MissionReplays replays;
    EXPECT_EQ(replays.prepare("Campaign_07", (folder / "maps").c_str(), 2), nullptr) << "switched off";
    replays.setFolder((folder / "replays").string());
    EXPECT_EQ(replays.prepare("Campaign_07", (folder / "maps").c_str(), 3), nullptr) << "no such level";
    StepInput* input = replays.prepare("Campaign_07", (folder / "maps").c_str(), 2);
    ASSERT_NE(input, nullptr);
    // prepare has put the replay's start state into the game's globals, and capturing it again
    // shows that all three values arrived.
    const MissionStartState start = captureMissionStart();
    EXPECT_EQ(start.gameRandom, 12345);
    EXPECT_EQ(start.effectSeed, 678u);
    EXPECT_EQ(start.animationCounter, 1);

    kplat::releaseAllKeys();
    // L stands for the player's keyboard. It stays held through all the steps, so each answer
    // shows which source is in charge.
    kplat::setKeyHeld('L', true);
    // A briefing step uses up nothing of the replay: the first step played still gets the first
    // Left.
    input->beginStep(Briefing);
    EXPECT_TRUE(input->keyDown('L')) << "the briefing is the player's";
    EXPECT_FALSE(input->keyDown(kplat::VK_LEFT));
    const int32_t expected[] = {kplat::VK_LEFT, kplat::VK_LEFT, kplat::VK_UP};
    for (int32_t key : expected) {
        SCOPED_TRACE(key);
        input->beginStep(Playing);
        EXPECT_TRUE(input->keyDown(key));
        EXPECT_FALSE(input->keyDown('L')) << "the keyboard does not steer the replay's steps";
    }
    // The fourth step played is one more than the replay holds.
    input->beginStep(Playing);
    EXPECT_TRUE(input->keyDown('L')) << "used up: the keys are the player's again";
    EXPECT_FALSE(input->keyDown(kplat::VK_UP));
    kplat::releaseAllKeys();
    fs::remove_all(folder);
}

}  // namespace
}  // namespace bulwark
