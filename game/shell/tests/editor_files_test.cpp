// The level editor's files and pages in the shell: levels saved into the
// player's campaigns (a shipped one through the player's copy), solutions kept
// only for the bytes they were won on, hostile map files refused with their
// reason, and the editor page's commands.
#include <gtest/gtest.h>

#include "construct_page.h"
#include "editor_level_files.h"
#include "editor_page.h"
#include "kplat/ini.h"
#include "kplat/keys.h"
#include "kplat/messages.h"
#include "main_menu.h"
#include "map_binary.h"
#include "map_text.h"
#include "recording_doubles.h"
#include "shell_globals.h"
#include "user_campaigns.h"

namespace bulwark {
namespace {

class EditorFilesTest : public test::ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        test::recorder().defaultPicture = {336, 42};  // eight tile pictures side by side
        gShell.state = ShellState::Menu;
        gMainMenu.Build();
    }
    void TearDown() override {
        gMainMenu.page.reset();
        gMainMenu.prompt.reset();
        gMainMenu.extras.clear();
        ShellFixture::TearDown();
    }
    // A level that lints clean: a marked enemy to destroy.
    static mapdata::MapData playable() {
        editor::LevelEdit level("desert");
        level.apply({editor::ToolKind::Enemy, 20, ENEMY_MARKED}, 6, 6);
        return level.map();
    }
    ConstructPage* constructPage() const { return dynamic_cast<ConstructPage*>(gMainMenu.page.get()); }
    EditorPage* editorPage() const { return dynamic_cast<EditorPage*>(gMainMenu.page.get()); }
    void key(uint32_t vk) {
        gMainMenu.OnKey(kplat::MSG_KEYDOWN, vk);
        gMainMenu.OnKey(kplat::MSG_KEYUP, vk);
    }
};

TEST_F(EditorFilesTest, LevelsGoIntoANewCampaignOfThePlayersWithTheirTextAndIni) {
    const std::string folder = newUserCampaignFolder();
    EXPECT_EQ(folder, "Custom_01");
    LevelPlace place{folder, 0, ""};
    std::string why;
    mapdata::MapData map = playable();
    ASSERT_TRUE(saveLevel(place, map, nullptr, {}, why)) << why;
    map.objective = DestroyMarkedEnemies;
    place.level = 1;
    ASSERT_TRUE(saveLevel(place, map, nullptr, {"Dunes of Doom", "My Tanks"}, why)) << why;

    const std::string base = "Data/Campaigns/Custom_01/";
    const std::string bytes = readFile(base + "Level01.map");
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), mapBytesOf(map));
    mapdata::MapData fromText;
    std::vector<mapdata::Diagnostic> errors;
    ASSERT_TRUE(mapdata::parseMapText(readFile(base + "Level01.txt"), fromText, errors));
    EXPECT_EQ(fromText, map);
    EXPECT_EQ(readFile(base + "campaign.ini"),
              "[Campaign]\nName=My Tanks\nLevels=2\n[Level_01]\nName=Level 01\nObjective1=Destroy all enemy "
              "tanks\n[Level_02]\nName=Dunes of Doom\nObjective1=Destroy the marked tanks\n");

    // The campaign is listed and found by name, as a shipped one.
    EXPECT_EQ(newUserCampaignFolder(), "Custom_02");
    const std::vector<CampaignEntry> own = listUserCampaigns();
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].name, "My Tanks");
    EXPECT_EQ(own[0].levels, 2);
    char path[GAME_PATH_SIZE];
    ASSERT_TRUE(campaignFolderPath(path, "Custom_01"));
    EXPECT_EQ(std::string(path), own[0].path);
    EXPECT_FALSE(campaignFolderPath(path, "../Custom_01"));

    // A line of the player's stays; the editor's own line follows the objective.
    kplat::writeIniString((project / base / "campaign.ini").string(), "Level_02", "Objective1", "Hunt them down");
    map.objective = CollectAllItems;
    ASSERT_TRUE(saveLevel(place, map, nullptr, {}, why)) << why;
    EXPECT_NE(readFile(base + "campaign.ini").find("Objective1=Hunt them down"), std::string::npos);
}

TEST_F(EditorFilesTest, AShippedLevelIsSavedIntoThePlayersCopyAndTheShippedFilesStay) {
    const std::string shipped = installFirstShippedMap();
    ASSERT_FALSE(shipped.empty());
    writeFile("Data/Maps/Campaign_01/campaign.ini", "[Campaign]\nName=Dune Sea\nLevels=1\n");
    LevelPlace place = placeForShippedLevel("Campaign_01", 0);
    EXPECT_EQ(place.campaign, "Campaign_01_Copy");
    EXPECT_EQ(place.copyFrom, "Campaign_01");
    std::string why;
    mapdata::MapData map;
    ASSERT_TRUE(readLevelFile((project / "Data/Maps/Campaign_01/Level00.map").string(), map, why)) << why;
    map.tankModel = 4;
    ASSERT_TRUE(saveLevel(place, map, nullptr, {}, why)) << why;
    EXPECT_TRUE(place.copyFrom.empty());

    EXPECT_EQ(readFile("Data/Maps/Campaign_01/Level00.map"), shipped);
    EXPECT_NE(readFile("Data/Campaigns/Campaign_01_Copy/Level00.map"), shipped);
    EXPECT_NE(readFile("Data/Campaigns/Campaign_01_Copy/campaign.ini").find("Name=Dune Sea (your copy)"),
              std::string::npos);
    // Once made, the copy is edited as it is, also from the shipped campaign's row.
    EXPECT_TRUE(placeForShippedLevel("Campaign_01", 0).copyFrom.empty());
    gMainMenu.OpenPage(makeConstructPage(gMainMenu));
    ASSERT_EQ(constructPage()->rows[5].text, "Level 01");  // the shipped Dune Sea's
    constructPage()->activate(5);
    gMainMenu.Update();
    ASSERT_NE(editorPage(), nullptr);
    EXPECT_EQ(editorPage()->level().map().tankModel, 4);
    // No folder of the player's can stand for a shipped campaign.
    std::filesystem::create_directories(project / "Data/Campaigns/Campaign_02");
    for (const CampaignEntry& e : listUserCampaigns()) EXPECT_NE(e.folder, "Campaign_02");
}

TEST_F(EditorFilesTest, ASolutionIsSavedOnlyForTheBytesItWasWonOn) {
    LevelPlace place{"Custom_01", 0, ""};
    mapdata::MapData map = playable();
    Replay solution;
    solution.campaign = "Custom_01";
    solution.outcome = 1;
    solution.stepCount = 3;
    solution.runs = {{0, 3}};
    solution.start.gameRandom = 1;
    solution.mapChecksum = mapChecksumOf(mapBytesOf(map)) ^ 1;  // won on other bytes
    std::string why;
    ASSERT_TRUE(saveLevel(place, map, &solution, {}, why)) << why;
    EXPECT_TRUE(readFile("Data/Campaigns/Custom_01/Level00.rpl").empty());
    solution.mapChecksum ^= 1;
    ASSERT_TRUE(saveLevel(place, map, &solution, {}, why)) << why;
    Replay back;
    EXPECT_EQ(readReplayFile((project / "Data/Campaigns/Custom_01/Level00.rpl").string(), back), ReplayError::None);
    EXPECT_EQ(back.mapChecksum, solution.mapChecksum);
}

TEST_F(EditorFilesTest, MapsTheLoaderRefusesAreNamedWithTheirReasonAndNothingOpens) {
    const std::string good(reinterpret_cast<const char*>(mapBytesOf(playable()).data()), mapBytesOf(playable()).size());
    // No campaign.ini: the maps put into the folder are the levels.
    writeFile("Data/Campaigns/Custom_01/Level00.map", "SPMB");
    writeFile("Data/Campaigns/Custom_01/Level01.map", good.substr(0, good.size() - 3));
    std::filesystem::create_directories(project / "Data/Campaigns/Custom_01/Level02.map");
    writeFile("Data/Campaigns/Custom_01/Level03.map", good + "x");
    // Without campaign.ini the maps in the folder count, up to the first missing
    // one (a folder is no map); the ini's count stands when it says more.
    ASSERT_EQ(listUserCampaigns().size(), 1u);
    EXPECT_EQ(listUserCampaigns()[0].levels, 2);
    EXPECT_EQ(listUserCampaigns()[0].name, "Custom_01");
    writeFile("Data/Campaigns/Custom_01/campaign.ini", "[Campaign]\nLevels=4\n");
    gMainMenu.OpenPage(makeConstructPage(gMainMenu));
    ASSERT_NE(constructPage(), nullptr);
    const struct {
        int32_t row;
        const char* problem;
    } cases[] = {
        {2, "Cannot edit it: Level00.map: not a map file (the magic \"SPMA\" is missing)"},
        {3, "Cannot edit it: Level01.map: file ends inside the enemy records"},
        {4, "Cannot edit it: Level02.map cannot be read (Is a directory)"},
        {5, "Cannot edit it: Level03.map: 1 unexpected bytes after the enemy records"},
    };
    for (const auto& c : cases) {
        constructPage()->activate(c.row);
        EXPECT_EQ(constructPage()->problem, c.problem) << c.row;
        EXPECT_FALSE(constructPage()->finished);
    }
    // A good one opens in the editor.
    writeFile("Data/Campaigns/Custom_01/Level00.map", good);
    constructPage()->activate(2);
    gMainMenu.Update();
    ASSERT_NE(editorPage(), nullptr);
    EXPECT_EQ(editorPage()->level().map(), playable());
    EXPECT_FALSE(editorPage()->level().modified());
}

TEST_F(EditorFilesTest, TheEditorTestsOnlyPlayableLevelsAndAsksBeforeLosingEdits) {
    gMainMenu.OpenPage(std::make_unique<EditorPage>(gMainMenu, nullptr, LevelPlace{"Custom_01", 0, ""}, ""));
    EditorPage& page = *editorPage();
    ASSERT_EQ(page.findings().size(), 1u);  // no enemies to destroy
    page.Draw();
    page.test();
    EXPECT_EQ(page.message(), "The level has errors (see the panel): fix them to test it");
    EXPECT_EQ(gShell.state, ShellState::Menu);

    // Escape with unsaved edits asks; "Cancel" stays, "Leave without saving" leaves.
    page.OnMouse(kplat::MSG_LBUTTONDOWN, 0, 100, 100);
    page.OnMouse(kplat::MSG_LBUTTONUP, 0, 100, 100);
    ASSERT_TRUE(page.level().modified());
    key(kplat::VK_ESCAPE);
    ASSERT_NE(gMainMenu.prompt, nullptr);
    key(kplat::VK_ESCAPE);  // cancels the question
    EXPECT_EQ(gMainMenu.prompt, nullptr);
    ASSERT_NE(editorPage(), nullptr);
    key(kplat::VK_ESCAPE);
    key(kplat::VK_DOWN);
    key(kplat::VK_RETURN);  // "Leave without saving"
    EXPECT_NE(constructPage(), nullptr);
    EXPECT_TRUE(listUserCampaigns().empty());
}

}  // namespace
}  // namespace bulwark
