// Two players on shipped levels: a level of every campaign has a two-player
// solution (tests/two_players/solutions/<campaign>/LevelNN.rpl, found by
// `solver solve ... --players 2 --from N --levels 1`, each from the program's
// start state) that wins it on the real game step with both tanks taking part, and the real program draws the
// two-player panel as its golden frame shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "game_random.h"
#include "headless_game.h"
#include "program_run.h"
#include "rgb_picture.h"
#include "solution_search.h"
#include "world.h"

namespace {

namespace fs = std::filesystem;
using namespace bulwark;

const fs::path CAMPAIGNS = fs::path(BULWARK_SOURCE_DIR) / "content/campaigns";
const fs::path SOLUTIONS = fs::path(BULWARK_SOURCE_DIR) / "tests/two_players/solutions";
const fs::path GOLDEN_PANEL = fs::path(BULWARK_SOURCE_DIR) / "tests/two_players/golden_panel.png";

std::vector<std::string> campaignFolders() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(CAMPAIGNS))
        if (entry.is_directory()) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The two-player solutions kept for a campaign, in level order.
std::vector<fs::path> solutionsOf(const std::string& campaign) {
    std::vector<fs::path> files;
    std::error_code absent;
    for (const auto& entry : fs::directory_iterator(SOLUTIONS / campaign, absent))
        if (entry.path().extension() == ".rpl") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(TwoPlayerSolutions, ALevelOfEveryCampaignIsWonByTwoPlayers) {
#if !BULWARK_CONTENT_GENERATED
    GTEST_SKIP() << "the game folder is built without its generated pictures (the tilesets)";
#endif
    const HeadlessGame game(fs::path(BULWARK_DIST_DIR) / "Data");
    int campaigns = 0;
    for (const std::string& campaign : campaignFolders()) {
        SCOPED_TRACE(campaign);
        const std::vector<fs::path> files = solutionsOf(campaign);
        EXPECT_FALSE(files.empty()) << "no two-player solution in " << SOLUTIONS / campaign;
        campaigns += !files.empty();
        for (const fs::path& file : files) {
            SCOPED_TRACE(file.filename().string());
            Replay solution;
            ASSERT_EQ(readReplayFile(file.string(), solution), ReplayError::None) << file;
            EXPECT_EQ(solution.version, 2);
            EXPECT_EQ(solution.playerCount, 2);
            EXPECT_EQ(solution.campaign, campaign);
            EXPECT_EQ(file.filename().string(), "Level0" + std::to_string(solution.levelIndex) + ".rpl");
            std::vector<uint8_t> map;
            ASSERT_TRUE(game.readMap(campaign, solution.levelIndex, map));

            // The keys of both players are in it.
            KeyMask keys = 0;
            for (const ReplayRun& run : solution.runs) keys |= run.keys;
            EXPECT_NE(keys & missionKeyBit(PLAYER_CONTROLS[0].fire), 0u);
            const KeyMask second = missionKeyBit(PLAYER_CONTROLS[1].left) | missionKeyBit(PLAYER_CONTROLS[1].right) |
                                   missionKeyBit(PLAYER_CONTROLS[1].up) | missionKeyBit(PLAYER_CONTROLS[1].down);
            EXPECT_NE(keys & second, 0u) << "the second player drives";

            const PlayedReplay result = playSolution(game, solution, map);
            ASSERT_EQ(result.result.error, ReplayError::None) << replayErrorText(result.result.error);
            EXPECT_EQ(result.result.outcome, Victory);
            EXPECT_EQ(result.result.steps, solution.stepCount);
            EXPECT_EQ(result.result.finalStateHash, solution.finalStateHash)
                << std::hex << result.result.finalStateHash << " recorded " << solution.finalStateHash;
        }
    }
    EXPECT_EQ(campaigns, 5);
}

// ---- the panel's golden frame ----

using Picture = bulwark::test::RgbPicture;

Picture crop(const Picture& from, int x0, int y0, int width, int height) {
    Picture out{width, height, std::vector<uint8_t>(static_cast<std::size_t>(width) * height * 3)};
    for (int y = 0; y < height; ++y)
        std::copy_n(&from.rgb[(static_cast<std::size_t>(y0 + y) * from.width + x0) * 3], width * 3,
                    &out.rgb[static_cast<std::size_t>(y) * width * 3]);
    return out;
}

// The panel of the frame 250 of the first campaign's two-player solution: one
// enemy of two left, neither player with a shield, the first at 250 armour and
// the second at 200, both on the gun. Frames are compared within a tolerance for the system font's
// rendering: every channel within 8 levels, or at most 0.5 % of the pixels off.
constexpr int GOLDEN_FRAME = 250;
constexpr int PANEL_X = 590;
constexpr int PANEL_WIDTH = 210;
constexpr int CHANNEL_TOLERANCE = 8;
constexpr double PIXELS_OFF_LIMIT = 0.005;

TEST(TwoPlayerPanel, ARunningTwoPlayerMissionDrawsThePanelOfItsGoldenFrame) {
#if !BULWARK_CONTENT_GENERATED
    GTEST_SKIP() << "the game folder is built without its generated pictures";
#endif
    const fs::path folder = fs::temp_directory_path() / ("bulwark_two_players_" + std::to_string(getpid()));
    bulwark::test::layOutGameFolder(folder, BULWARK_DIST_DIR);
    const std::map<std::string, std::string> environment = {{"SDL_VIDEODRIVER", "dummy"},
                                                            {"SDL_AUDIODRIVER", "dummy"},
                                                            {"KPLAT_AUDIO_OUTPUT", "null"},
                                                            {"KPLAT_VIRTUAL_CLOCK", "16"},
                                                            {"KPLAT_CAPTURE_FRAMES", (folder / "frames").string()},
                                                            {"KPLAT_CAPTURE_EVERY", std::to_string(GOLDEN_FRAME)},
                                                            {"PATH", "/usr/bin:/bin"}};
    const std::string replay = (SOLUTIONS / "Campaign_01" / "Level00.rpl").string();
    const pid_t pid = test::spawnProgram((folder / "bulwark").string(), {"--replay", replay, "--software"}, environment,
                                         (folder / "out.txt").string(), (folder / "err.txt").string());
    ASSERT_GT(pid, 0);
    ASSERT_EQ(test::waitForProgram(pid, 6000), 0) << "the replay ends as recorded";

    char name[32];
    std::snprintf(name, sizeof name, "frame_%06d.bmp", GOLDEN_FRAME);
    const Picture frame = test::readCapturedBmp(folder / "frames" / name);
    ASSERT_GT(frame.width, 0) << "a captured frame";
    ASSERT_EQ(frame.width, 800);
    ASSERT_EQ(frame.height, 600);
    const Picture panel = crop(frame, PANEL_X, 0, PANEL_WIDTH, 600);
    if (std::getenv("BULWARK_UPDATE_GOLDEN")) {
        ASSERT_TRUE(test::writePng(GOLDEN_PANEL, panel));
    }
    const Picture golden = test::readPng(GOLDEN_PANEL);
    ASSERT_GT(golden.width, 0) << GOLDEN_PANEL;
    ASSERT_EQ(golden.width, PANEL_WIDTH);
    ASSERT_EQ(golden.height, 600);
    std::size_t off = 0;
    for (std::size_t i = 0; i < panel.rgb.size(); i += 3) {
        bool differs = false;
        for (int c = 0; c < 3; ++c) differs |= std::abs(panel.rgb[i + c] - golden.rgb[i + c]) > CHANNEL_TOLERANCE;
        off += differs;
    }
    const std::size_t pixels = panel.rgb.size() / 3;
    EXPECT_LE(off, static_cast<std::size_t>(pixels * PIXELS_OFF_LIMIT)) << off << " of " << pixels << " pixels differ";
    fs::remove_all(folder);
}

}  // namespace
