// Campaigns: level files and sections, texts and music, the course from level to
// level, and player.sav. Maps are copies of a compiled campaign map.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "active_mission.h"
#include "best_results.h"
#include "campaign.h"
#include "campaign_progress.h"
#include "kplat/keys.h"
#include "kplat/messages.h"
#include "kplat/testing.h"
#include "main_menu.h"
#include "menu_widgets.h"
#include "mission_start.h"
#include "players_selector.h"
#include "recording_doubles.h"
#include "replay_page.h"
#include "replay_store.h"
#include "shell_globals.h"
#include "unsaved_files.h"

namespace bulwark {
namespace {

using test::recorder;

// Returns the whole map file as a byte string. Binary mode keeps the bytes exact on platforms
// whose text mode translates line ends. A file that cannot be opened gives an empty string, not an
// error, so the caller has to check for that.
std::string compiledMap() {
    std::ifstream in(std::string(BULWARK_DIST_DIR) + "/Data/Maps/Campaign_01/Level00.map", std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Shared ground for the tests here: a real map to copy into the test's project folder, and a clock
// that the test alone moves. Most tests write the files, call Open and then LoadLevel, and
// afterwards drive the global gCampaign by calling Step with a growing tick.
class CampaignTest : public test::ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        map = compiledMap();
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on to write
        // empty map files.
        ASSERT_FALSE(map.empty()) << "the content build makes Campaign_01/Level00.map";
        recorder().defaultPicture = {800, 600};  // tiles and every other picture load
    }
    void TearDown() override {
        // Held keys live in kplat, outside the fixture. Some tests end with a key still down, such
        // as L in the skip test or Escape in the resume test, and the next test would otherwise
        // start with it held.
        kplat::releaseAllKeys();
        ShellFixture::TearDown();
    }

    // Writes count copies of the map, numbered from first with two digits: a count of 1 with first
    // 10 writes only Level10.map and leaves the numbers below it absent. How many maps are there
    // matters, because a campaign ends at the first missing one.
    void addMaps(const std::string& campaign, int count, int first = 0) {
        for (int i = first; i < first + count; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "Data/Maps/%s/Level%02d.map", campaign.c_str(), i);
            writeFile(name, map);
        }
    }
    // Builds the path with backslashes, the way the shell spells it. The tests compare these paths
    // as plain strings, so rest must bring its own leading separator, and a doubled one counts as
    // a difference.
    std::string dataPath(const std::string& rest) const { return project.string() + "\\Data" + rest; }

    // One Space press seen by the campaign's poll: the screen is seen with the key
    // up, shown for its minimum time, then Space goes down.
    void pressSpace() {
        // The first Step must see the key up, or the later press would not count as fresh. The
        // second comes exactly SCREEN_MINIMUM_MS later, the earliest moment at which a screen may
        // close. The key is released without a further Step, so the campaign learns of that only
        // on its next poll.
        kplat::setKeyHeld(kplat::VK_SPACE, false);
        tick += 100;
        gCampaign.Step(tick);
        tick += SCREEN_MINIMUM_MS;
        kplat::setKeyHeld(kplat::VK_SPACE, true);
        gCampaign.Step(tick);
        kplat::setKeyHeld(kplat::VK_SPACE, false);
    }

    std::string map;
    // The time handed to Step, in milliseconds. Tests only ever add to it, so that the intervals
    // measured by the campaign never run backwards.
    uint32_t tick = 50000;
};

TEST_F(CampaignTest, OpenReadsTheLevelCountAndLogsTheCampaign) {
    // No map is written here: Open works from the ini file alone, and maps matter only once
    // LoadLevel runs.
    writeFile("Data/Maps/Campaign_03/campaign.ini", "[Campaign]\nLevels=7\n");
    EXPECT_EQ(gCampaign.Open("Player", "Campaign_03", 2), 1);
    EXPECT_EQ(gCampaign.levelCount, 7);
    EXPECT_EQ(gCampaign.levelIndex, 0);
    EXPECT_EQ(gCampaign.campaignIndex, 2);
    EXPECT_EQ(std::string(gCampaign.campaignDir), dataPath("\\Maps\\Campaign_03"));
    EXPECT_EQ(recorder().named("klWriteLog").back().text,
              "Create New Campaign :\tPlayer : 'Player'\tName : 'Campaign_03'\tLevels : 7");
    EXPECT_EQ(gCampaign.Open(nullptr, "Campaign_03", 2), 0);
    // The refused open still closed the campaign before it: nothing of it is left.
    EXPECT_EQ(gCampaign.levelCount, 0);
    EXPECT_EQ(gCampaign.campaignIndex, 0);
    EXPECT_STREQ(gCampaign.playerName, "");
    EXPECT_STREQ(gCampaign.campaignName, "");
    EXPECT_STREQ(gCampaign.campaignDir, "");
    EXPECT_EQ(gCampaign.Open("Player", nullptr, 2), 0);
}

TEST_F(CampaignTest, FirstLevelIsLevel00WithSectionLevel01AndTheEleventhLevel10WithLevel11) {
    // File names count from zero and ini sections from one: levelIndex 0 takes Level00.map with
    // [Level_01], and levelIndex 10 takes Level10.map with [Level_11]. The two-digit case would
    // expose a number that is padded or shifted wrongly.
    writeFile("Data/Maps/Campaign_01/campaign.ini",
              "[Level_01]\nName=First\nObjective1=Destroy all\nObjective2=Mind the mines\nMusic=one.km\n"
              "[Level_11]\nName=Eleventh\nObjective1=Survive\nMusic=eleven.km\n");
    addMaps("Campaign_01", 1);
    addMaps("Campaign_01", 1, 10);
    ASSERT_EQ(gCampaign.Open("Player", "Campaign_01", 0), 1);
    ASSERT_EQ(gCampaign.LoadLevel(), 1);
    EXPECT_STREQ(gCampaign.game->name, "First");
    EXPECT_STREQ(gCampaign.game->objectiveLine1, "- Destroy all");
    EXPECT_STREQ(gCampaign.game->objectiveLine2, "- Mind the mines");
    EXPECT_EQ(gCampaign.game->status, Briefing);
    EXPECT_EQ(recorder().named("kaCreateStream").back().text, dataPath("\\music\\one.km"));
    EXPECT_EQ(recorder().named("kaExecuteStream").back().args, (std::vector<int64_t>{0, 1}));
    EXPECT_EQ(recorder().named("kaGetStreamStatus").back().args, (std::vector<int64_t>{0, 0}));

    recorder().streamStatus = 1;  // music is playing: switched, not created
    // Jumping by hand works because LoadLevel goes by levelIndex alone; levels 1 to 9 have no map
    // in this test.
    gCampaign.levelIndex = 10;
    ASSERT_EQ(gCampaign.LoadLevel(), 1);
    EXPECT_STREQ(gCampaign.game->name, "Eleventh");
    EXPECT_EQ(gCampaign.game->levelIndex, 10);
    EXPECT_EQ(recorder().named("kaSwitchStream").back().text, dataPath("\\music\\eleven.km"));
    bool loadedEleventh = false;
    for (const auto& c : recorder().named("klDrawTextGDI")) loadedEleventh = loadedEleventh || c.text == "Loading...";
    EXPECT_TRUE(loadedEleventh);
}

TEST_F(CampaignTest, AbsentKeysGiveTheSentinelTextsAndTheDefaultMusic) {
    // A key that is absent and a key that is present but empty differ. In the first case
    // Objective2= gives an empty line, while the absent Objective1 gives "- def_template". For
    // music, the sentinel written out in the file counts the same as no key, and both fall back to
    // main_theme.km.
    const struct {
        const char* section;
        const char* name;
        const char* objective1;
        const char* objective2;
        const char* music;
    } cases[] = {
        {"[Level_01]\nMusic=def_template\nObjective2=\n", "def_template", "- def_template", "", "main_theme.km"},
        {"[Level_01]\nName=Named\nObjective1=\n", "Named", "", "- def_template", "main_theme.km"},
        {"[Other]\n", "def_template", "- def_template", "- def_template", "main_theme.km"},
        // A music name that would leave the music folder is not followed.
        {"[Level_01]\nName=N\nMusic=..\\..\\Engine\\x.km\n", "N", "- def_template", "- def_template", "main_theme.km"},
        {"[Level_01]\nName=N\nMusic=sub/x.km\n", "N", "- def_template", "- def_template", "main_theme.km"},
    };
    addMaps("Campaign_01", 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        // Each round replaces the ini file and opens the campaign again, so the texts of the round
        // before cannot carry over.
        writeFile("Data/Maps/Campaign_01/campaign.ini", c.section);
        ASSERT_EQ(gCampaign.Open("Player", "Campaign_01", 0), 1);
        ASSERT_EQ(gCampaign.LoadLevel(), 1);
        EXPECT_STREQ(gCampaign.game->name, c.name);
        EXPECT_STREQ(gCampaign.game->objectiveLine1, c.objective1);
        EXPECT_STREQ(gCampaign.game->objectiveLine2, c.objective2);
        EXPECT_EQ(recorder().named("kaCreateStream").back().text, dataPath(std::string("\\music\\") + c.music));
    }
}

// Without the file the texts are empty, unlike a file that lacks the section, which gives the
// sentinel texts. A levelCount of 0 does not keep LoadLevel from loading the map.
TEST_F(CampaignTest, WithoutCampaignIniTextsStayEmptyAndTheTitleThemePlays) {
    addMaps("Campaign_01", 1);
    ASSERT_EQ(gCampaign.Open("Player", "Campaign_01", 0), 1);
    EXPECT_EQ(gCampaign.levelCount, 0);
    ASSERT_EQ(gCampaign.LoadLevel(), 1);
    EXPECT_STREQ(gCampaign.game->name, "");
    EXPECT_STREQ(gCampaign.game->objectiveLine1, "");
    EXPECT_EQ(recorder().named("kaCreateStream").back().text, dataPath("\\music\\main_theme.km"));
}

TEST_F(CampaignTest, MissingFirstMapFailsAndKeepsTheUnloadedMission) {
    // Open succeeds although the campaign has neither folder nor maps; the absence only shows in
    // LoadLevel. That fails before any music is created and leaves a mission object behind, which
    // stays until Close.
    ASSERT_EQ(gCampaign.Open("Player", "Campaign_05", 4), 1);
    EXPECT_EQ(gCampaign.LoadLevel(), 0);
    EXPECT_NE(gCampaign.game, nullptr);
    EXPECT_EQ(recorder().count("kaCreateStream"), 0);
    gCampaign.Close();
    EXPECT_EQ(gCampaign.game, nullptr);
}

// The program's mission services read maps as the gameplay tests' do: a folder in
// the map's place cannot be opened, exactly like a missing map.
TEST_F(CampaignTest, AFolderAsTheMapReportsThatTheMapCannotBeOpened) {
    // Campaign_02 gets a folder named like the map and Campaign_05 gets nothing at all. Both must
    // end in the same log line.
    std::filesystem::create_directories(project / "Data/Maps/Campaign_02/Level00.map");
    for (const char* campaign : {"Campaign_02", "Campaign_05"}) {
        ASSERT_EQ(gCampaign.Open("Player", campaign, 1), 1) << campaign;
        EXPECT_EQ(gCampaign.LoadLevel(), 0) << campaign;
        EXPECT_EQ(recorder().named("klWriteLog").back().text, "ERROR: Can't open map file") << campaign;
    }
}

TEST_F(CampaignTest, OverlongCampaignFolderFailsLikeAMissingMap) {
    // A name this long leaves campaignDir empty instead of cut short, so no shortened path can
    // point at some other folder. Open still returns 1, and the failure comes from LoadLevel.
    const std::string name(250, 'c');
    ASSERT_EQ(gCampaign.Open("Player", name.c_str(), 0), 1);
    EXPECT_EQ(gCampaign.campaignDir[0], '\0');
    EXPECT_EQ(gCampaign.LoadLevel(), 0);
}

TEST_F(CampaignTest, BriefingThenFailedThenReplayOfTheSameMap) {
    // The second map is there so that a wrong step forward after the defeat would show as
    // levelIndex 1, not as a campaign that has run out of maps.
    addMaps("Campaign_01", 2);
    ASSERT_EQ(gCampaign.Open("Player", "Campaign_01", 0), 1);
    ASSERT_EQ(gCampaign.LoadLevel(), 1);
    gShell.state = ShellState::Mission;

    // No Space: the poll only notes the time.
    tick += 100;
    gCampaign.Step(tick);
    EXPECT_EQ(gCampaign.lastKeyPoll, tick);
    EXPECT_EQ(gCampaign.game->status, Briefing);

    pressSpace();
    EXPECT_EQ(gCampaign.game->status, Playing);

    // This pointer serves only to set the status. After the press the test reads gCampaign.game
    // afresh, since the level has been loaded again.
    ActiveMission* lost = gCampaign.game;
    lost->status = Failed;
    pressSpace();
    EXPECT_NE(gCampaign.game, nullptr);
    EXPECT_EQ(gCampaign.levelIndex, 0);
    EXPECT_EQ(gCampaign.game->status, Briefing) << "the same map again, with its briefing";
    EXPECT_EQ(gCampaign.game->levelIndex, 0);
}

TEST_F(CampaignTest, SpaceIsPolledOnlyAfterTwentyMilliseconds) {
    addMaps("Campaign_01", 1);
    ASSERT_EQ(gCampaign.Open("Player", "Campaign_01", 0), 1);
    ASSERT_EQ(gCampaign.LoadLevel(), 1);
    gCampaign.Step(tick);  // the briefing appears with Space up
    tick += SCREEN_MINIMUM_MS;
    // The interval is measured from lastKeyPoll, so setting it makes the edge exact: a difference
    // of 20 is still too early and 21 is polled. The screen's minimum time has already passed,
    // which leaves the poll interval as the only thing holding Space back.
    gCampaign.lastKeyPoll = tick;
    kplat::setKeyHeld(kplat::VK_SPACE, true);
    gCampaign.Step(tick + 20);
    EXPECT_EQ(gCampaign.game->status, Briefing);
    gCampaign.Step(tick + 21);
    EXPECT_EQ(gCampaign.game->status, Playing);
}

TEST_F(CampaignTest, AResultScreenClosesOnlyOnAFreshPressAfterASecond) {
    addMaps("Campaign_01", 3);
    // releasedFirst says whether the first poll of the result screen sees Space up. pressAfterMs
    // is how long polling goes on with the key down before the result is checked.
    struct Case {
        const char* what;
        bool releasedFirst;
        uint32_t pressAfterMs;
        bool closes;
    };
    const Case cases[] = {
        {"fire held since before the screen appeared", false, 5000, false},
        {"a fresh press within the first second", true, SCREEN_MINIMUM_MS - 100, false},
        {"a fresh press after a second", true, SCREEN_MINIMUM_MS, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(gCampaign.Open("Player", "Campaign_01", 0), 1);
        ASSERT_EQ(gCampaign.LoadLevel(), 1);
        gShell.state = ShellState::Mission;
        gCampaign.game->status = Victory;
        // The key state at the first poll decides whether the later press is fresh: with
        // releasedFirst false, Space is already down when the screen appears and stays down, so
        // even five seconds do not close it.
        kplat::setKeyHeld(kplat::VK_SPACE, !c.releasedFirst);
        tick += 100;
        const uint32_t shown = tick;
        gCampaign.Step(tick);
        // From here Space stays down in each case, so a press that began early and is still held
        // closes the screen once the minimum time is over.
        kplat::setKeyHeld(kplat::VK_SPACE, true);
        // Steps of 30 ms are wider than the poll interval of 20, so no Step is lost to it. The
        // loop stops before the first tick that reaches the limit, and the line below polls at
        // that tick: for 5000 ms this is 5010 ms after the screen appeared.
        for (tick += 30; tick - shown < c.pressAfterMs; tick += 30) gCampaign.Step(tick);
        gCampaign.Step(tick);  // the first poll at or after pressAfterMs
        EXPECT_EQ(gCampaign.levelIndex, c.closes ? 1 : 0);
        EXPECT_EQ(gCampaign.game->status, c.closes ? Briefing : Victory);
        kplat::setKeyHeld(kplat::VK_SPACE, false);
    }
}

// Space both closes the briefing and fires in the mission. The mission therefore has to treat the
// press that closed the briefing as used up when play begins.
TEST_F(CampaignTest, TheSpaceThatClosesTheBriefingDoesNotFire) {
    addMaps("Campaign_01", 1);
    ASSERT_EQ(gCampaign.Open("Player", "Campaign_01", 0), 1);
    ASSERT_EQ(gCampaign.LoadLevel(), 1);
    gShell.state = ShellState::Mission;
    pressSpace();
    ASSERT_EQ(gCampaign.game->status, Playing);
    EXPECT_TRUE(gCampaign.game->swallowed(kplat::VK_SPACE));
}

TEST_F(CampaignTest, TheDifficultyChosenInTheSetupRowIsStoredAndRulesTheNextCampaign) {
    addMaps("Campaign_01", 2);
    gShell.state = ShellState::Menu;
    gMainMenu.Build();
    // The cast is unchecked: it relies on the difficulty selector being the first widget of the
    // setup row. A new widget put in front of it would break this test.
    auto* selector = static_cast<Selector*>(gMainMenu.extras.setupRow.head);
    ASSERT_NE(selector, nullptr);
    selector->Draw();
    EXPECT_STREQ(selector->label, "Difficulty: Normal");
    // Tab moves the focus from the map to the setup row, and Enter then steps the selector from
    // Normal to Hard. The choice goes to config.ini at once, without waiting for a campaign to
    // start.
    gMainMenu.OnKey(kplat::MSG_KEYDOWN, kplat::VK_TAB);
    gMainMenu.OnKey(kplat::MSG_KEYDOWN, kplat::VK_RETURN);
    EXPECT_EQ(gSettings.difficulty, Difficulty::Hard);
    EXPECT_NE(readFile("Engine/config.ini").find("Difficulty=Hard"), std::string::npos);

    ASSERT_EQ(gCampaign.Open("Player", "Campaign_01", 0), 1);
    ASSERT_EQ(gCampaign.LoadLevel(), 1);
    EXPECT_EQ(gCampaign.game->difficulty, Difficulty::Hard);
    // A change meanwhile waits for the next campaign start.
    gSettings.difficulty = Difficulty::Easy;
    // Loading the next level of the same campaign keeps Hard although gSettings now says Easy, so
    // the levels of one campaign are all played at the difficulty it was started with.
    gCampaign.levelIndex = 1;
    ASSERT_EQ(gCampaign.LoadLevel(), 1);
    EXPECT_EQ(gCampaign.game->difficulty, Difficulty::Hard);
    selector->Draw();
    EXPECT_STREQ(selector->label, "Difficulty: Easy");
    // gSettings is global, so the usual value is put back.
    gSettings.difficulty = Difficulty::Normal;
}

TEST_F(CampaignTest, TheProgressFileReadsOnlyItsOwnForm) {
    // The form is a header line and then one number for each of the five campaigns, giving the
    // zero-based level reached. From "2 0 5 0 1", reached(0) is 2, reached(2) is 5 and reached(4)
    // is 1. Values run from 0 to 99, as level files have two digits, and one bad value refuses the
    // whole file.
    const struct {
        const char* what;
        std::string bytes;
        bool ok;
        int32_t first, last;
    } cases[] = {
        {"well formed", "BulwarkProgress 1\n2 0 5 0 1\n", true, 2, 1},
        {"without the last line break", "BulwarkProgress 1\n3 0 5 0 4", true, 3, 4},
        {"cut short", "BulwarkProgress 1\n2 0", false, 0, 0},
        {"another header", "BulwarkProgress 2\n2 0 5 0 1\n", false, 0, 0},
        {"a level beyond Level99", "BulwarkProgress 1\n100 0 0 0 0\n", false, 0, 0},
        {"a sign", "BulwarkProgress 1\n-1 0 0 0 0\n", false, 0, 0},
        {"empty", "", false, 0, 0},
        {"binary", std::string(300, '\xff'), false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("Data/progress.sav", c.bytes);
        CampaignProgress progress;
        // The 9 stands for older progress. After a refused file reached(2) must be 0, neither the
        // 9 nor a number taken from the part that could be read.
        progress.levels[2] = 9;  // a failed read forgets what was there
        EXPECT_EQ(progress.load(dataPath("\\progress.sav").c_str()), c.ok);
        EXPECT_EQ(progress.reached(0), c.first);
        EXPECT_EQ(progress.reached(4), c.last);
        EXPECT_EQ(progress.reached(2), c.ok ? 5 : 0);
    }
    CampaignProgress missing;
    EXPECT_FALSE(missing.load(dataPath("\\nothing.sav").c_str()));
    // Indexes just outside the campaigns, on both sides, count as nothing reached.
    EXPECT_EQ(missing.reached(-1), 0);
    EXPECT_EQ(missing.reached(CAMPAIGN_COUNT), 0);
}

TEST_F(CampaignTest, StartCampaignOffersToContinueFromTheLevelReachedAndAsksBeforeAbandoning) {
    addMaps("Campaign_01", 3);
    gShell.state = ShellState::Menu;
    gMainMenu.Build();
    // gCampaign is global and the first start below must find no progress, since that alone
    // decides whether a question is asked.
    gCampaign.progress = CampaignProgress{};
    auto key = [](uint32_t vk) {
        gMainMenu.OnKey(kplat::MSG_KEYDOWN, vk);
        gMainMenu.OnKey(kplat::MSG_KEYUP, vk);
    };
    // Goes through the menu's own command for the Start widget, so the questions and their order
    // are tested together with the start itself.
    auto start = [] { gMainMenu.Command(gMainMenu.widgetWithId(MENU_START), 0, 0, 0); };

    // Nothing reached yet: the first level starts without a question.
    start();
    ASSERT_EQ(gShell.state, ShellState::Mission);
    EXPECT_EQ(gMainMenu.prompt, nullptr);
    gCampaign.game->status = Victory;
    pressSpace();
    ASSERT_EQ(gCampaign.levelIndex, 1);
    // The number is the zero-based index of the level reached: after the win of Level00 it is 1.
    // It is written when the next level is reached, not when the campaign ends.
    EXPECT_EQ(readFile("Data/progress.sav"), "BulwarkProgress 1\n1 0 0 0 0\n");
    EXPECT_EQ(readFile("Data/player.sav").size(), 0u) << "player.sav keeps only won campaigns";

    // A later sitting reads the file; Escape left a mission that Start would throw away.
    gCampaign.progress = CampaignProgress{};
    // Emptying the progress in memory first proves that the level offered below comes from the
    // file.
    ASSERT_TRUE(gCampaign.progress.load(dataPath("\\progress.sav").c_str()));
    gMainMenu.SetResumable(1);
    gShell.state = ShellState::Menu;
    start();
    ASSERT_NE(gMainMenu.prompt, nullptr);
    // Yes is the answer selected when the question opens, so Enter alone abandons the mission and
    // one Down comes first for No.
    key(kplat::VK_DOWN);
    key(kplat::VK_RETURN);  // No: the mission stays resumable
    EXPECT_EQ(gMainMenu.prompt, nullptr);
    EXPECT_EQ(gMainMenu.resumable, 1);
    EXPECT_EQ(gShell.state, ShellState::Menu);

    start();
    key(kplat::VK_RETURN);  // Yes, abandon it
    ASSERT_NE(gMainMenu.prompt, nullptr) << "then the question of where to start";
    std::vector<std::string> texts;
    // The prompt's words reach the recorder only when it is drawn, so it has to be drawn before
    // they are looked up. The text counts from one: levelIndex 1 is offered as level 2.
    gMainMenu.prompt->Draw();
    for (const auto& c : recorder().named("klDrawTextGDI")) texts.push_back(c.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Continue from level 2"), texts.end());
    key(kplat::VK_RETURN);
    EXPECT_EQ(gShell.state, ShellState::Mission);
    EXPECT_EQ(gCampaign.levelIndex, 1);
    EXPECT_EQ(gMainMenu.resumable, 0);

    // Each pair holds how often Down is pressed and the level expected, with -1 for a cancelled
    // start. The second round still gets its question, so starting over from level 1 has not
    // thrown away the progress reached.
    const std::pair<int, int32_t> answers[] = {{1, 0}, {2, -1}};  // start from level 1; cancel
    for (auto [downs, level] : answers) {
        gShell.state = ShellState::Menu;
        // 7 is neither of the levels on offer, so it shows whether the answer touched levelIndex:
        // starting over sets it to 0, and cancelling leaves the 7.
        gCampaign.levelIndex = 7;
        start();
        for (int i = 0; i < downs; ++i) key(kplat::VK_DOWN);
        key(kplat::VK_RETURN);
        EXPECT_EQ(gMainMenu.prompt, nullptr);
        EXPECT_EQ(gShell.state, level < 0 ? ShellState::Menu : ShellState::Mission);
        EXPECT_EQ(gCampaign.levelIndex, level < 0 ? 7 : level);
    }
}

TEST_F(CampaignTest, LevelsThreeWithFiveMapsPlaysFiveLevelsThenSavesTheWin) {
    // The ini file claims three levels but five maps exist. The end is found by the missing sixth
    // map; levelCount does not limit the course.
    writeFile("Data/Maps/Campaign_04/campaign.ini", "[Campaign]\nLevels=3\n");
    addMaps("Campaign_04", 5);
    // An earlier win in another campaign has to survive the save, which writes all the flags
    // together.
    gMainMenu.completed[0] = 1;
    ASSERT_EQ(gCampaign.Open("Player", "Campaign_04", 3), 1);
    EXPECT_EQ(gCampaign.levelCount, 3);
    ASSERT_EQ(gCampaign.LoadLevel(), 1);
    gShell.state = ShellState::Mission;
    int played = 0;
    for (int level = 0; level < 5; ++level) {
        ASSERT_EQ(gCampaign.levelIndex, level);
        ASSERT_EQ(gShell.state, ShellState::Mission);
        ++played;
        // Setting the status stands in for winning the mission. The press then closes the result
        // screen and loads the next level, except in the last round, where no Level05.map is found
        // and the campaign's own screen comes up.
        gCampaign.game->status = Victory;
        pressSpace();
    }
    EXPECT_EQ(played, 5);
    // The campaign's own screen, then the menu on a fresh Space.
    EXPECT_TRUE(gCampaign.wonScreen);
    ASSERT_EQ(gShell.state, ShellState::Mission);
    pressSpace();
    std::vector<std::string> wonTexts;
    for (const auto& c : recorder().named("klDrawTextGDI")) wonTexts.push_back(c.text);
    EXPECT_NE(std::find(wonTexts.begin(), wonTexts.end(), "Campaign_04: all 5 levels won"), wonTexts.end());
    EXPECT_FALSE(gCampaign.wonScreen);
    EXPECT_EQ(gShell.state, ShellState::Menu);
    EXPECT_EQ(gMainMenu.completed[3], 1);
    const std::string save = readFile("Data/player.sav");
    ASSERT_EQ(save.size(), 20u);
    // Five flags of four bytes, low byte first. The 1 at byte 0 is campaign 0, won before, and the
    // 1 at byte 12 is campaign 12 / 4 = 3, won just now.
    EXPECT_EQ(save, std::string("\1\0\0\0\0\0\0\0\0\0\0\0\1\0\0\0\0\0\0\0", 20));
    // One music call for each of the five levels and one more after the last win. Created and
    // switched streams are added up because either kind can start a piece.
    EXPECT_EQ(recorder().named("kaSwitchStream").size() + recorder().named("kaCreateStream").size(), 6u);
    const auto lastCreate = recorder().named("kaCreateStream").back();
    EXPECT_EQ(lastCreate.text, dataPath("\\\\music\\main_theme.km"));
    EXPECT_NE(gCampaign.game, nullptr) << "the campaign stays open until the next one";
}

TEST_F(CampaignTest, TheSkipKeyMovesToTheNextLevelAtOnce) {
    addMaps("Campaign_02", 2);
    ASSERT_EQ(gCampaign.Open("Player", "Campaign_02", 1), 1);
    ASSERT_EQ(gCampaign.LoadLevel(), 1);
    gShell.state = ShellState::Mission;
    // L stays down through both Steps, and each of them skips a level: unlike Space on a screen,
    // the skip key needs no fresh press. It also works straight from the briefing.
    kplat::setKeyHeld('L', true);
    tick += 100;
    gCampaign.Step(tick);
    EXPECT_EQ(gCampaign.levelIndex, 1);
    EXPECT_EQ(gShell.state, ShellState::Mission);
    tick += 100;
    gCampaign.Step(tick);
    // Running out of maps by skipping counts as a win like any other, and the flag is already set
    // while the campaign's screen is showing.
    EXPECT_TRUE(gCampaign.wonScreen) << "no third map: the campaign is won";
    EXPECT_EQ(gMainMenu.completed[1], 1);
}

TEST_F(CampaignTest, ANextLevelThatIsThereButRefusedEndsTheCampaignUnwonWithTheLoadersLine) {
    // Reached by a victory and by the skip key; only a missing file is the end.
    const struct {
        const char* what;
        std::string levelFile;
        bool skip;
    } cases[] = {
        {"not a map, after a victory", "not a map", false},
        {"cut short, skipped to", map.substr(0, 100), true},
    };
    for (const auto& c : cases) {
        std::vector<kplat::MessageBoxCall> boxes;
        // The hook catches the error box so that the test can check it and no real box waits for
        // an answer. It refers to the vector of this round and must be removed before that goes
        // out of scope.
        kplat::setMessageBoxHook([&](const kplat::MessageBoxCall& call) {
            boxes.push_back(call);
            return 1;
        });
        addMaps("Campaign_03", 1);
        writeFile("Data/Maps/Campaign_03/Level01.map", c.levelFile);
        // A save of zeros and a cleared flag are the starting point, so a win credited by mistake
        // would show both in memory and on disk.
        writeFile("Data/player.sav", std::string(20, '\0'));
        gMainMenu.completed[2] = 0;
        ASSERT_EQ(gCampaign.Open("Player", "Campaign_03", 2), 1);
        ASSERT_EQ(gCampaign.LoadLevel(), 1);
        gShell.state = ShellState::Mission;
        if (c.skip) {
            kplat::setKeyHeld('L', true);
            tick += 100;
            gCampaign.Step(tick);
            kplat::setKeyHeld('L', false);
        } else {
            gCampaign.game->status = Victory;
            pressSpace();
        }
        kplat::setMessageBoxHook({});
        EXPECT_EQ(gShell.state, ShellState::Menu) << c.what;
        EXPECT_EQ(gMainMenu.completed[2], 0) << c.what;
        EXPECT_EQ(readFile("Data/player.sav"), std::string(20, '\0')) << c.what;
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes[0].caption, "Error...");
        EXPECT_EQ(boxes[0].text, "ERROR: Invalid map file or unsupported version") << c.what;
        EXPECT_EQ(boxes[0].icon, kplat::MessageBoxIcon::Error);
    }
}

TEST_F(CampaignTest, EscapeLeavesTheMissionResumableAndTheMenuResumesIt) {
    addMaps("Campaign_01", 1);
    ASSERT_EQ(gCampaign.Open("Player", "Campaign_01", 0), 1);
    ASSERT_EQ(gCampaign.LoadLevel(), 1);
    // Kept to compare at the end: resuming has to return to this very object, with its play so
    // far, and not to a newly loaded mission.
    ActiveMission* mission = gCampaign.game;
    mission->status = Playing;
    gShell.state = ShellState::Mission;
    kplat::setKeyHeld(kplat::VK_ESCAPE, true);
    tick += 100;
    gCampaign.Step(tick);
    EXPECT_EQ(gShell.state, ShellState::Menu);
    EXPECT_EQ(gMainMenu.resumable, 1);
    // The menu's update sees Escape still held and goes back to the same mission.
    gMainMenu.Update();
    EXPECT_EQ(gShell.state, ShellState::Mission);
    EXPECT_EQ(gMainMenu.resumable, 0);
    EXPECT_EQ(gCampaign.game, mission);
}

TEST_F(CampaignTest, PlayerSaveOfAnyLengthSetsTheFlagsItHoldsBytesFor) {
    // Each flag takes four bytes and is overwritten only as far as the file reaches. With 6 bytes
    // the first flag is read whole, the second gets its two low bytes and turns from 7 into 1, and
    // the last three keep their 7. Bytes after the twentieth are ignored.
    const struct {
        std::string bytes;
        int32_t expected[CAMPAIGN_COUNT];
    } cases[] = {
        {std::string("\1\0\0\0\0\0\0\0\1\0\0\0\0\0\0\0\1\0\0\0", 20), {1, 0, 1, 0, 1}},
        {std::string("\1\0\0\0\1\0", 6), {1, 1, 7, 7, 7}},
        {std::string("\1\0\0\0\0\0\0\0\1\0\0\0\0\0\0\0\1\0\0\0 trailing", 29), {1, 0, 1, 0, 1}},
        {std::string(), {7, 7, 7, 7, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        for (int32_t& flag : gMainMenu.completed) flag = 7;
        writeFile("Data/player.sav", c.bytes);
        // An empty file counts as read although it sets no flag. Only a file that cannot be opened
        // gives false, and that leaves the flags alone as well.
        EXPECT_TRUE(gMainMenu.LoadProgress(dataPath("\\player.sav").c_str()));
        for (int i = 0; i < CAMPAIGN_COUNT; ++i) EXPECT_EQ(gMainMenu.completed[i], c.expected[i]) << i;
    }
    for (int32_t& flag : gMainMenu.completed) flag = 7;
    EXPECT_FALSE(gMainMenu.LoadProgress(dataPath("\\absent.sav").c_str()));
    EXPECT_EQ(gMainMenu.completed[0], 7);
}

TEST_F(CampaignTest, ASaveThatCannotBeReadOrIsNotTwentyBytesIsNeverReplaced) {
    // A full save of 20 bytes with 6 more behind it. Its flags can be read, but writing the usual
    // 20 bytes would lose the rest.
    const std::string won(std::string("\1\0\0\0\0\0\0\0\1\0\0\0\0\0\0\0\1\0\0\0 extra", 26));
    const struct {
        const char* name;
        std::string bytes;  // empty: a folder in its place, which no process can read
        const char* problem;
    } cases[] = {
        {"short", std::string("\1\0\0\0\1\0", 6), "player.sav is 6 bytes long, not 20"},
        {"long", won, "player.sav is longer than 20 bytes"},
        {"unreadable", std::string(), "player.sav is a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The path is a file in some rounds and a folder in another, so whatever the round before
        // left there has to go first.
        std::filesystem::remove_all(project / "Data/player.sav");
        if (c.bytes.empty()) {
            std::filesystem::create_directory(project / "Data/player.sav");
        } else {
            writeFile("Data/player.sav", c.bytes);
        }
        gMainMenu.LoadProgress(dataPath("\\player.sav").c_str());
        EXPECT_TRUE(gMainMenu.progressLocked);
        EXPECT_STREQ(gMainMenu.progressProblem, c.problem);
        // Changes a flag so that a save that went through would alter the file; the comparison
        // below would then fail.
        gMainMenu.completed[4] = 1;
        EXPECT_FALSE(gMainMenu.SaveProgress(dataPath("\\player.sav").c_str()));
        if (c.bytes.empty()) {
            EXPECT_TRUE(std::filesystem::is_directory(project / "Data/player.sav"));
        } else {
            EXPECT_EQ(readFile("Data/player.sav"), c.bytes);
        }
    }
    std::filesystem::remove_all(project / "Data/player.sav");
    // A missing file also gives false, but it releases the lock left by the last round. The return
    // value alone therefore does not tell whether saving is allowed; progressLocked does.
    EXPECT_FALSE(gMainMenu.LoadProgress(dataPath("\\player.sav").c_str()));
    EXPECT_FALSE(gMainMenu.progressLocked) << "no save yet: the next win makes one";
    EXPECT_TRUE(gMainMenu.SaveProgress(dataPath("\\player.sav").c_str()));
    EXPECT_EQ(readFile("Data/player.sav").size(), 20u);
}

TEST_F(CampaignTest, ADroppedSaveIsLoggedAndNoticedOnce) {
    std::filesystem::create_directory(project / "Data/player.sav");
    // Nothing was loaded beforehand, so the save itself has to discover the folder. Both calls
    // fail, but the second adds no log line because the reason has not changed.
    EXPECT_FALSE(gMainMenu.SaveProgress(dataPath("\\player.sav").c_str()));
    EXPECT_FALSE(gMainMenu.SaveProgress(dataPath("\\player.sav").c_str()));
    EXPECT_STREQ(unsavedNotice(), "Progress cannot be saved: a folder is in the place of player.sav");
    const auto logs = recorder().named("klWriteLog");
    ASSERT_EQ(logs.size(), 1u) << "the same reason is logged once";
    EXPECT_EQ(logs.back().text, "Not saved: a folder is in the place of player.sav");
    gMainMenu.Draw();
    int drawn = 0;
    for (const auto& text : recorder().named("klDrawTextGDI"))
        drawn += text.text == "Progress cannot be saved: a folder is in the place of player.sav";
    EXPECT_EQ(drawn, 2) << "the notice and its shadow";
}

TEST_F(CampaignTest, WonCampaignsBlinkAGreenMarkerOnTheMap) {
    recorder().pictures["\\green_marker.bmp"] = {320, 20};
    // The recorder only compares the handle, so any address that no other picture uses will do. It
    // does not point at a bitmap, which is why the test clears it again at the end.
    gCatalogue.greenMarker = reinterpret_cast<KlBitmap*>(&gMainMenu);  // any handle the draw names
    gMainMenu.completed[2] = 1;
    // The marker picture is a strip of 20-pixel frames, 320 / 20 = 16 of them. Frame 3 therefore
    // starts at source x 3 * 20 = 60, the third value expected below.
    gMainMenu.markerFrame = 3;
    gMainMenu.Draw();
    const auto draws = recorder().named("klDrawBitmap");
    int markers = 0;
    for (const auto& c : draws) {
        if (c.handle != gCatalogue.greenMarker) continue;
        ++markers;
        // Campaign_03: 140 + 115 / 2 + 50, 150 + 115 / 2 + 25; frame 3 of 20 pixels.
        EXPECT_EQ(c.args, (std::vector<int64_t>{247, 232, 60, 0, 20, 20, KL_BLEND_ADD, 1}));
    }
    EXPECT_EQ(markers, 1);
    gCatalogue.greenMarker = nullptr;
}

}  // namespace
}  // namespace bulwark

namespace bulwark {
namespace {

// Adds the playing of a recorded solution through the same Step calls that the shell makes, for
// tests that need a mission that is really won rather than a status set by hand.
class CampaignReplayTest : public CampaignTest {
protected:
    // Plays a won mission as the player would, step by step with the keys of the
    // first level's solution held in kplat's key state.
    Replay playTheFirstLevelsSolution(const std::string& file = std::string(BULWARK_SOURCE_DIR) +
                                                                "/content/campaigns/Campaign_01/Level00.rpl") {
        Replay solution;
        // EXPECT is used throughout because gtest's ASSERT macros only compile in functions that
        // return void. A failure here does not stop the helper, so callers check the mission's
        // status themselves.
        EXPECT_EQ(readReplayFile(file, solution), ReplayError::None);
        addMaps("Campaign_01", 2);
        EXPECT_EQ(gCampaign.Open("Player", "Campaign_01", 0), 1);
        // Has to come before LoadLevel, so that the mission is built from the start the solution
        // was recorded with. From another start the same keys could lead to a different course,
        // and the final hash would not match.
        restoreMissionStart(solution.start);
        EXPECT_EQ(gCampaign.LoadLevel(), 1);
        gShell.state = ShellState::Mission;
        pressSpace();
        forEachReplayStep(solution, [this](KeyMask keys) {
            // Bit i of the mask belongs to MISSION_KEYS[i]. A mask of 5, binary 101, holds keys 0
            // and 2 and releases the others, so nothing stays down from the step before.
            for (int32_t i = 0; i < MISSION_KEY_COUNT; ++i) kplat::setKeyHeld(MISSION_KEYS[i], (keys >> i) & 1);
            // One Step for each recorded step. The tests compare the step count with the
            // solution's, so a tick that made the campaign play no step or two would be noticed.
            tick += 26;
            gCampaign.Step(tick);
        });
        // The keys of the last step must not stay down on the result screen, where the tests go on
        // to press keys of their own.
        kplat::releaseAllKeys();
        return solution;
    }
};

TEST_F(CampaignReplayTest, AWonMissionIsSavedAsAReplayThatKIsKeeping) {
    const Replay solution = playTheFirstLevelsSolution();
    ASSERT_EQ(gCampaign.game->status, Victory);
    // Copied before K is pressed, because keeping the replay renames the file and the checks below
    // need the old name.
    const std::string saved = gCampaign.lastReplayPath;
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(std::filesystem::path(saved).parent_path(), std::filesystem::path(replayFolder()));
    Replay replay;
    ASSERT_EQ(readReplayFile(saved, replay), ReplayError::None);
    EXPECT_EQ(replay.campaign, "Campaign_01");
    EXPECT_EQ(replay.levelIndex, 0);
    EXPECT_EQ(replay.stepCount, solution.stepCount);
    // The same hash after the same number of steps means that the mission played through the shell
    // ended in the very state of the recorded solution.
    EXPECT_EQ(replay.finalStateHash, solution.finalStateHash);
    EXPECT_EQ(encodeReplay(Replay{replay}).size(), encodeReplay(solution).size());
    EXPECT_STREQ(gCampaign.game->resultNote, "K - keep the replay of this mission");

    kplat::setKeyHeld('K', true);
    tick += 100;
    gCampaign.Step(tick);
    kplat::setKeyHeld('K', false);
    EXPECT_FALSE(std::filesystem::exists(saved));
    const std::filesystem::path kept =
        std::filesystem::path(saved).parent_path() / ("kept-" + std::filesystem::path(saved).filename().string());
    EXPECT_TRUE(std::filesystem::exists(kept));
    EXPECT_STREQ(gCampaign.game->resultNote, "The replay is kept in Replays");

    // The win is the level's best result, kept beside the save and shown in the
    // next briefing of the level.
    EXPECT_EQ(gBestResults.best("Campaign_01", 0), solution.stepCount);
    BestResults reread;
    ASSERT_TRUE(reread.load());
    EXPECT_EQ(reread.best("Campaign_01", 0), solution.stepCount);
    // Fewer steps are better, so one step more is refused and the stored result stays.
    EXPECT_FALSE(gBestResults.record("Campaign_01", 0, solution.stepCount + 1)) << "not better";
    ASSERT_EQ(gCampaign.LoadLevel(), 1);
    EXPECT_EQ(std::string(gCampaign.game->resultNote),
              "Best result: won in " + std::to_string(solution.stepCount) + " game steps");
    // gBestResults is global, and the two-player test expects to find no result for this same
    // level.
    gBestResults.results.clear();
}

TEST(BestResultsFile, DamagedFilesReadAsNoResults) {
    const std::vector<uint8_t> good = BestResults::encode({{"Campaign_01", 2, 700}, {"Campaign_05", 5, 70000}});
    std::vector<BestResult> out;
    ASSERT_TRUE(BestResults::decode(good.data(), good.size(), out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].steps, 70000u);
    // Tries every shorter length, from nothing up to one byte less than the whole, so a file cut
    // at any point is refused.
    for (std::size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(BestResults::decode(good.data(), n, out)) << n;
    std::vector<uint8_t> bad = good;
    bad[9] = '/';  // a separator in a folder name
    EXPECT_FALSE(BestResults::decode(bad.data(), bad.size(), out));
    bad = good;
    // Surplus bytes are refused too: the data has to end exactly where the last result does.
    bad.push_back(0);
    EXPECT_FALSE(BestResults::decode(bad.data(), bad.size(), out));
}

TEST_F(CampaignReplayTest, OnlyTheNewestUnkeptReplaysStay) {
    Replay replay;
    replay.campaign = "Campaign_02";
    replay.start = {29377, 29377, 0};
    replay.outcome = Victory;
    replay.stepCount = 1;
    replay.runs = {{0, 1}};
    std::vector<std::string> paths;
    for (int i = 0; i < int(REPLAYS_KEPT) + 5; ++i) {
        // The times lie an hour apart, which gives a clear order from oldest to newest.
        replay.recordedAt = 1700000000 + 3600 * i;
        paths.push_back(saveReplay(replay));
        ASSERT_FALSE(paths.back().empty());
        // The oldest replay is kept at once, before the rotation could remove it. Keeping changes
        // the name, so the path is replaced by the one returned.
        if (i == 0) paths[0] = keepReplay(paths[0]);
    }
    const std::vector<SavedReplay> list = listSavedReplays();
    // REPLAYS_KEPT + 5 are saved and one of them is kept, which leaves REPLAYS_KEPT + 4 in the
    // rotation. The four oldest of these go, paths 1 to 4, and paths[5] is the first to stay. The
    // kept one adds 1 to the list.
    ASSERT_EQ(list.size(), REPLAYS_KEPT + 1);
    EXPECT_EQ(list.front().replay.recordedAt, 1700000000 + 3600 * (int(REPLAYS_KEPT) + 4)) << "newest first";
    EXPECT_TRUE(list.back().kept) << "the kept one outlives the rotation";
    EXPECT_FALSE(std::filesystem::exists(paths[1]));
    EXPECT_FALSE(std::filesystem::exists(paths[4]));
    EXPECT_TRUE(std::filesystem::exists(paths[5]));
}

TEST_F(CampaignReplayTest, TwoPlayersChosenInTheSetupRowPlayTheCampaignAndTheirWinIsAReplayOfBoth) {
    gShell.state = ShellState::Menu;
    gMainMenu.Build();
    Widget* row[8];
    // The row holds the difficulty selector and then the players selector; the cast below relies
    // on that order, and so does the single Right press that moves the focus across.
    ASSERT_EQ(gMainMenu.extras.items(MenuFocus::SetupRow, row), 2);
    auto* players = static_cast<Selector*>(row[1]);
    players->Draw();
    EXPECT_STREQ(players->label, "Players: 1");
    gMainMenu.OnKey(kplat::MSG_KEYDOWN, kplat::VK_TAB);
    gMainMenu.OnKey(kplat::MSG_KEYDOWN, kplat::VK_RIGHT);
    gMainMenu.OnKey(kplat::MSG_KEYDOWN, kplat::VK_RETURN);
    EXPECT_EQ(gSettings.players, 2);
    EXPECT_NE(readFile("Engine/config.ini").find("Players=2"), std::string::npos);
    players->Draw();
    EXPECT_STREQ(players->label, "Players: 2");

    // A solution recorded for two players. The setting has to be 2 before the helper opens the
    // campaign, since the mission's player count is checked against it right after.
    const Replay solution = playTheFirstLevelsSolution(std::string(BULWARK_SOURCE_DIR) +
                                                       "/tests/two_players/solutions/Campaign_01/Level00.rpl");
    ASSERT_EQ(solution.playerCount, 2);
    ASSERT_EQ(gCampaign.game->playerCount, 2);
    EXPECT_EQ(gCampaign.game->playerTanks[1].active, 1);
    ASSERT_EQ(gCampaign.game->status, Victory);
    Replay replay;
    ASSERT_EQ(readReplayFile(gCampaign.lastReplayPath, replay), ReplayError::None);
    EXPECT_EQ(replay.version, 2);
    EXPECT_EQ(replay.playerCount, 2);
    EXPECT_EQ(replay.rules, 0);
    EXPECT_EQ(replay.stepCount, solution.stepCount);
    EXPECT_EQ(replay.finalStateHash, solution.finalStateHash);
    // 0 means that no result is stored: a win by two players is saved as a replay but does not
    // enter the best results.
    EXPECT_EQ(gBestResults.best("Campaign_01", 0), 0u) << "best results are one player's";
    char listed[160];
    ReplayListPage::describe(SavedReplay{gCampaign.lastReplayPath, replay, false}, listed, sizeof listed);
    EXPECT_NE(std::string(listed).find("   (2 players)"), std::string::npos) << listed;
    // Puts the setting back to one player through the function that also writes config.ini, so
    // memory and file agree again.
    choosePlayers(1);
    EXPECT_NE(readFile("Engine/config.ini").find("Players=1"), std::string::npos);
}

}  // namespace
}  // namespace bulwark
