// Every shipped level has a solution replay beside its source that wins it on
// the real game step: played in campaign order through the gameplay library, each
// starts from the state the one before it ended in, reaches Victory in its
// recorded number of steps and ends in its recorded world state. A level the
// solution search has not won yet is listed here by name, and the campaign goes
// on from it as if it had been skipped with L.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "difficulty_measure.h"
#include "game_random.h"
#include "headless_game.h"
#include "solution_search.h"
#include "world.h"

namespace {

namespace fs = std::filesystem;
using namespace bulwark;

const fs::path CAMPAIGNS = fs::path(BULWARK_SOURCE_DIR) / "content/campaigns";

std::vector<std::string> campaignFolders() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(CAMPAIGNS))
        if (entry.is_directory()) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// "Campaign_0N/LevelNN" of each level that ships without a solution (none does).
const std::set<std::string> UNSOLVED = {};

class SolutionsTest : public ::testing::TestWithParam<std::string> {};

TEST_P(SolutionsTest, EveryLevelIsWonByItsSolution) {
#if !BULWARK_CONTENT_GENERATED
    GTEST_SKIP() << "the game folder is built without its generated pictures (the tilesets)";
#endif
    const std::string campaign = GetParam();
    const HeadlessGame game(fs::path(BULWARK_DIST_DIR) / "Data");
    resetGameRandomToProgramStart();
    gWorldAnimationCounter = 0;
    MissionStartState start = captureMissionStart();
    int levels = 0;
    for (int level = 0; fs::exists(CAMPAIGNS / campaign / ("Level0" + std::to_string(level) + ".txt")); ++level) {
        ++levels;
        SCOPED_TRACE(campaign + " level " + std::to_string(level + 1));
        std::vector<uint8_t> map;
        ASSERT_TRUE(game.readMap(campaign, level, map));
        Replay solution;
        const std::string name = "Level0" + std::to_string(level);
        const fs::path file = CAMPAIGNS / campaign / (name + ".rpl");
        if (UNSOLVED.count(campaign + "/" + name)) {
            EXPECT_FALSE(fs::exists(file)) << "a solution was found: take the level off the unsolved list";
            start = skippedLevelEnd(game, map, start);
            continue;
        }
        ASSERT_EQ(readReplayFile(file.string(), solution), ReplayError::None) << file;
        EXPECT_EQ(solution.campaign, campaign);
        EXPECT_EQ(solution.levelIndex, level);
        EXPECT_EQ(solution.start.gameRandom, start.gameRandom) << "a campaign plays its levels in turn";
        EXPECT_EQ(solution.start.effectSeed, start.effectSeed);
        EXPECT_EQ(solution.start.animationCounter, start.animationCounter);
        const PlayedReplay played = playSolution(game, solution, map);
        ASSERT_EQ(played.result.error, ReplayError::None) << replayErrorText(played.result.error);
        EXPECT_EQ(played.result.outcome, Victory);
        EXPECT_EQ(played.result.steps, solution.stepCount);
        EXPECT_EQ(played.result.finalStateHash, solution.finalStateHash)
            << std::hex << played.result.finalStateHash << " recorded " << solution.finalStateHash;
        start = played.end;
    }
    EXPECT_EQ(levels, 6);
}

// The late player of the difficulty measure follows a solution's intent: without
// a delay it wins the first level as the solution does, and the later it
// reacts the worse it fares.
TEST(DifficultyMeasureTest, APromptPlayerWinsAndALatePlayerFaresWorse) {
#if !BULWARK_CONTENT_GENERATED
    GTEST_SKIP() << "the game folder is built without its generated pictures (the tilesets)";
#endif
    const HeadlessGame game(fs::path(BULWARK_DIST_DIR) / "Data");
    std::vector<uint8_t> map;
    ASSERT_TRUE(game.readMap("Campaign_01", 0, map));
    Replay solution;
    ASSERT_EQ(readReplayFile((CAMPAIGNS / "Campaign_01/Level00.rpl").string(), solution), ReplayError::None);
    MeasureOptions prompt;
    prompt.delays = {0};
    prompt.jitter = 0;
    prompt.trialsPerDelay = 2;
    const LevelDifficulty quick = measureDifficulty(game, solution, map, prompt);
    EXPECT_EQ(quick.trials, 2u);
    EXPECT_EQ(quick.wins, 2u) << "the same jitter-free trial twice";
    EXPECT_EQ(quick.killed, 0u);
    EXPECT_GT(quick.hitPointsLeftPercent, 0);
    EXPECT_DOUBLE_EQ(quick.survivedPercent, 100);

    MeasureOptions late = prompt;
    late.delays = {40};
    late.jitter = 10;
    late.trialsPerDelay = 4;
    const LevelDifficulty slow = measureDifficulty(game, solution, map, late);
    EXPECT_EQ(slow.trials, 4u);
    EXPECT_GT(slow.difficulty(), quick.difficulty());
    EXPECT_LE(slow.wins, slow.trials);
}

INSTANTIATE_TEST_SUITE_P(Campaigns, SolutionsTest, ::testing::ValuesIn(campaignFolders()),
                         [](const auto& info) { return info.param; });

}  // namespace
