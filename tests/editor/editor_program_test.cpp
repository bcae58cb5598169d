// The level editor as a player uses it, in the real program run headless from a
// private copy of the game folder, with the player's files in a folder of the
// test's own (XDG). The input script plays the player.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "active_mission.h"
#include "fnv_hash.h"
#include "map_binary.h"
#include "program_run.h"
#include "replay_file.h"

namespace {

namespace fs = std::filesystem;
using namespace bulwark;

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Places on the 800 x 600 screen (the editor's layout, editor_layout.h).
// Menu: the Construct button. Construct page: its rows. Editor: the palette's
// tabs and tools, the Level page's settings, the commands.
constexpr const char* BUILD_AND_TEST =
    "frame 30 click 716 513\n"  // Construct
    "frame 40 click 400 103\n"  // row 0: a new level in a new campaign
    "frame 50 click 619 33\n"   // Tiles
    "frame 52 click 619 167\n"  // wall 0 (tool 8)
    "frame 54 click 231 231\n"  // walls at (5, 5), (6, 5), (7, 5)
    "frame 56 click 273 231\n"
    "frame 58 click 315 231\n"
    "frame 60 click 670 33\n"   // Things
    "frame 62 click 763 119\n"  // crystal (tool 7)
    "frame 64 click 147 63\n"   // at (3, 1), two cells right of the start
    "frame 66 click 771 33\n"   // Level
    "frame 68 click 695 161\n"  // objective: buildings
    "frame 70 click 695 161\n"  // objective: items
    "frame 72 click 695 225\n"  // tank model 2
    "frame 74 click 695 65\n"   // the level's name: typed, Shift for capitals
    "frame 75 keydown SHIFT\n"
    "frame 76 key D\n"
    "frame 77 keyup SHIFT\n"
    "frame 78 key U\nframe 79 key N\nframe 80 key E\nframe 81 key RETURN\n"
    "frame 90 click 627 581\n"   // Test
    "frame 300 keydown SPACE\n"  // the briefing
    "frame 310 keyup SPACE\n"
    "frame 330 keydown RIGHT\n"  // drive over the crystal: won
    "frame 450 keyup RIGHT\n"
    "frame 700 keydown SPACE\n"  // the victory screen: back to the editor
    "frame 710 keyup SPACE\n"
    "frame 760 click 696 581\n"  // Save
    "frame 780 key F12\n";

// The level opened again from the Construct page and saved unchanged, then the
// campaign played from the page and won with the same keys.
constexpr const char* RELOAD_AND_PLAY =
    "frame 30 click 716 513\n"  // Construct
    "frame 40 click 400 163\n"  // row 2: Custom 01's level 01
    "frame 50 click 696 581\n"  // Save
    "frame 60 key ESCAPE\n"     // back to the page, nothing unsaved
    "frame 70 click 400 133\n"  // row 1: play Custom 01
    "frame 290 keydown SPACE\n"
    "frame 300 keyup SPACE\n"
    "frame 320 keydown RIGHT\n"
    "frame 440 keyup RIGHT\n"
    "frame 700 key F12\n";

class EditorProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
#if !BULWARK_CONTENT_GENERATED
        GTEST_SKIP() << "the game folder is built without its generated pictures";
#endif
        folder = fs::temp_directory_path() / ("bulwark_editor_program_" + std::to_string(getpid()));
        fs::remove_all(folder);
        bulwark::test::layOutGameFolder(folder / "game", BULWARK_DIST_DIR);
        environment = {{"SDL_VIDEODRIVER", "dummy"},
                       {"SDL_AUDIODRIVER", "dummy"},
                       {"KPLAT_AUDIO_OUTPUT", "null"},
                       {"KPLAT_VIRTUAL_CLOCK", "16"},
                       {"KPLAT_USER_FILES", "xdg"},
                       {"XDG_DATA_HOME", (folder / "data").string()},
                       {"XDG_CONFIG_HOME", (folder / "config").string()},
                       {"XDG_STATE_HOME", (folder / "state").string()},
                       {"KPLAT_MESSAGE_LOG", (folder / "boxes.txt").string()},
                       {"PATH", "/usr/bin:/bin"}};
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    int run(const std::string& script, std::vector<std::string> args = {"--no-dialog", "--window", "--software"}) {
        std::ofstream(folder / "script.txt") << script;
        environment["KPLAT_INPUT_SCRIPT"] = (folder / "script.txt").string();
        const pid_t pid = test::spawnProgram((folder / "game" / "bulwark").string(), std::move(args), environment,
                                             (folder / "stdout.txt").string(), (folder / "stderr.txt").string());
        return pid < 0 ? -1000 : test::waitForProgram(pid, 6000);
    }
    std::string log() const { return slurp(folder / "stderr.txt") + slurp(folder / "boxes.txt"); }
    fs::path campaign() const { return folder / "data" / "bulwark" / "Campaigns" / "Custom_01"; }

    fs::path folder;
    std::map<std::string, std::string> environment;
};

TEST_F(EditorProgramTest, ALevelBuiltByClicksIsWonSavedReloadedCompiledAndPlayed) {
    ASSERT_EQ(run(BUILD_AND_TEST), 0) << log();
    const std::string map = slurp(campaign() / "Level00.map");
    ASSERT_FALSE(map.empty()) << log();

    // The map holds what the clicks built.
    mapdata::MapData level;
    std::string error;
    ASSERT_TRUE(mapdata::decodeMap({reinterpret_cast<const uint8_t*>(map.data()), map.size()}, level, error)) << error;
    EXPECT_EQ(level.objective, CollectAllItems);
    EXPECT_EQ(level.tankModel, 1);
    EXPECT_EQ(level.tileset, "desert");
    for (int x : {5, 6, 7}) EXPECT_EQ(tileKindOf(level.tileAt(x, 5)), TILE_WALL) << x;
    ASSERT_EQ(level.items.size(), 1u);
    EXPECT_EQ(level.items[0], (mapdata::ItemRecord{ITEM_CRYSTAL, 3, 1, 0, 0}));
    ASSERT_EQ(level.starts.size(), 1u);
    const std::string ini = slurp(campaign() / "campaign.ini");
    EXPECT_NE(ini.find("Levels=1"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Objective1=Collect every item"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Name=Dune\n"), std::string::npos) << ini;

    // The won test play is the level's solution, and plays back to its end.
    Replay solution;
    ASSERT_EQ(readReplayFile((campaign() / "Level00.rpl").string(), solution), ReplayError::None);
    EXPECT_EQ(solution.outcome, Victory);
    EXPECT_EQ(solution.campaign, "Custom_01");
    Fnv64 checksum;
    checksum.addBytes(map.data(), map.size());
    EXPECT_EQ(solution.mapChecksum, checksum.value());
    EXPECT_EQ(run("", {"--replay", (campaign() / "Level00.rpl").string(), "--software"}), 0) << log();

    // mapc compiles the text form beside the map to the same bytes.
    const fs::path compiled = folder / "compiled.map";
    const std::string command =
        std::string(MAPC_PATH) + " compile '" + (campaign() / "Level00.txt").string() + "' '" + compiled.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(slurp(compiled), map);

    // Opened again and saved: the same bytes (the text form, removed first,
    // shows that it was saved again); then the campaign plays from the page and
    // its won mission leaves a replay, as a shipped campaign's does.
    fs::remove(campaign() / "Level00.txt");
    ASSERT_EQ(run(RELOAD_AND_PLAY), 0) << log();
    EXPECT_TRUE(fs::exists(campaign() / "Level00.txt"));
    EXPECT_EQ(slurp(campaign() / "Level00.map"), map);
    bool replayed = false;
    std::error_code none;
    for (const auto& entry : fs::directory_iterator(folder / "data" / "bulwark" / "Replays", none))
        replayed = replayed || entry.path().filename().string().rfind("Custom_01_Level00_", 0) == 0;
    EXPECT_TRUE(replayed) << "no replay of the won mission of the player's campaign";
}

TEST_F(EditorProgramTest, EditOpensAMapFromAnywhereOrNamesWhyItCannot) {
    const std::string shipped = slurp(fs::path(BULWARK_DIST_DIR) / "Data/Maps/Campaign_01/Level00.map");
    ASSERT_GT(shipped.size(), 100u);
    std::ofstream(folder / "cut.map", std::ios::binary) << shipped.substr(0, 100);
    EXPECT_EQ(run("frame 30 key F12\n", {"--no-dialog", "--software", "--edit", (folder / "cut.map").string()}), 0);
    EXPECT_NE(log().find("cannot edit " + (folder / "cut.map").string() + ": cut.map: file ends inside the tile grid"),
              std::string::npos)
        << log();
    EXPECT_FALSE(fs::exists(campaign()));

    // A good one is saved, byte for byte, as the first level of a new campaign.
    std::ofstream(folder / "good.map", std::ios::binary) << shipped;
    EXPECT_EQ(run("frame 30 click 696 581\nframe 40 key F12\n",
                  {"--no-dialog", "--software", "--edit", (folder / "good.map").string()}),
              0)
        << log();
    EXPECT_EQ(slurp(campaign() / "Level00.map"), shipped);
}

}  // namespace
