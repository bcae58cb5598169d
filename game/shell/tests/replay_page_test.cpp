// The menu's "Replays" page driven by keys as a player would: Tab to the command
// row, Enter opens the list, Enter plays the chosen replay to its end (or Escape
// stops it) and the menu comes back, Escape leaves the page.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "attract_mode.h"
#include "callbacks.h"
#include "kplat/keys.h"
#include "kplat/messages.h"
#include "main_menu.h"
#include "mission_start.h"
#include "recording_doubles.h"
#include "replay_page.h"
#include "replay_session.h"
#include "shell_globals.h"

namespace bulwark {
namespace {

class ReplayPageTest : public test::ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        test::recorder().defaultPicture = {800, 600};
        ASSERT_FALSE(installFirstShippedMap().empty());
        ASSERT_EQ(
            readReplayFile(std::string(BULWARK_SOURCE_DIR) + "/content/campaigns/Campaign_01/Level00.rpl", solution),
            ReplayError::None);
        gShell.state = ShellState::Menu;
        gMainMenu.Build();
    }
    void TearDown() override {
        gReplaySession.stop();
        gMainMenu.page.reset();
        gMainMenu.extras.clear();
        ShellFixture::TearDown();
    }
    void key(uint32_t vk) {
        onKey(kplat::MSG_KEYDOWN, vk);
        onKey(kplat::MSG_KEYUP, vk);
    }
    ReplayListPage* page() const { return dynamic_cast<ReplayListPage*>(gMainMenu.page.get()); }

    Replay solution;
    uint32_t tick = 20000;
};

TEST_F(ReplayPageTest, TheListPlaysTheChosenReplayAndEscapeReturns) {
    Replay older = solution;
    older.recordedAt = 1700000000;
    Replay newer = solution;
    newer.recordedAt = 1700086400;
    ASSERT_FALSE(saveReplay(older).empty());
    ASSERT_FALSE(saveReplay(newer).empty());

    key(kplat::VK_TAB);    // the setup row
    key(kplat::VK_TAB);    // the command row: Options, then Replays
    key(kplat::VK_RIGHT);  // Replays
    key(kplat::VK_RETURN);
    ASSERT_NE(page(), nullptr);
    ASSERT_EQ(page()->replays.size(), 2u);
    char row[160];
    ReplayListPage::describe(page()->replays[0], row, sizeof row);
    EXPECT_STREQ(
        row, ("Campaign_01   Level 01   2023-11-15 22:13   " + std::to_string(solution.stepCount) + " steps").c_str());

    key(kplat::VK_DOWN);
    EXPECT_EQ(page()->chosen, 1);
    key(kplat::VK_RETURN);
    ASSERT_TRUE(gReplaySession.active());
    key(kplat::VK_F1);  // the keyboard does not reach the watched mission
    for (uint32_t i = 0; i < solution.stepCount + 5 && gReplaySession.active(); ++i) onFrame(tick += 26);
    EXPECT_FALSE(gReplaySession.active());
    EXPECT_TRUE(gReplaySession.matched());
    EXPECT_EQ(gShell.state, ShellState::Menu);
    ASSERT_NE(page(), nullptr) << "back on the list";

    key(kplat::VK_RETURN);
    ASSERT_TRUE(gReplaySession.active());
    onFrame(tick += 26);
    key(kplat::VK_ESCAPE);  // stops the replay at once
    EXPECT_FALSE(gReplaySession.active());
    ASSERT_NE(page(), nullptr);
    key(kplat::VK_ESCAPE);
    EXPECT_EQ(page(), nullptr);
    EXPECT_EQ(gMainMenu.resumable, 0);
}

TEST_F(ReplayPageTest, AReplayWhoseMapChangedIsRefusedOnThePage) {
    Replay changed = solution;
    changed.mapChecksum ^= 1;
    ASSERT_FALSE(saveReplay(changed).empty());
    gMainMenu.OpenPage(std::make_unique<ReplayListPage>());
    key(kplat::VK_RETURN);
    EXPECT_FALSE(gReplaySession.active());
    EXPECT_NE(std::strstr(page()->problem, "the map has changed"), nullptr) << page()->problem;
}

}  // namespace
}  // namespace bulwark

namespace bulwark {
namespace {

TEST_F(ReplayPageTest, AnIdleMenuPlaysSolutionsUntilAKeyAndNothingChanges) {
    const std::vector<uint8_t> bytes = encodeReplay(solution);
    writeFile("Data/Maps/Campaign_01/Level00.rpl", std::string(bytes.begin(), bytes.end()));
    gMainMenu.selected = 2;
    const MissionStartState before = captureMissionStart();
    const uint32_t idleFrom = tick;
    gAttract.noteInput(idleFrom);
    while (tick - idleFrom < ATTRACT_IDLE_MS - 26) onFrame(tick += 26);
    EXPECT_FALSE(gReplaySession.active()) << "not before thirty seconds";
    for (int i = 0; i < 3; ++i) onFrame(tick += 26);
    ASSERT_TRUE(gReplaySession.attracting());
    for (int i = 0; i < 100; ++i) onFrame(tick += 26);  // the demo's mission runs
    EXPECT_NE(captureMissionStart().gameRandom, before.gameRandom);

    key(kplat::VK_DOWN);  // any key ends it, and is used up by it
    EXPECT_FALSE(gReplaySession.active());
    EXPECT_EQ(gMainMenu.selected, 2);
    EXPECT_EQ(gShell.state, ShellState::Menu);
    const MissionStartState after = captureMissionStart();
    EXPECT_EQ(after.gameRandom, before.gameRandom);
    EXPECT_EQ(after.effectSeed, before.effectSeed);
    EXPECT_EQ(after.animationCounter, before.animationCounter);

    // Idle again: a demo plays to its end, the next follows, a click ends it.
    while (!gReplaySession.active()) onFrame(tick += 26);
    for (uint32_t i = 0; i < solution.stepCount + 10; ++i) onFrame(tick += 26);
    EXPECT_TRUE(gReplaySession.attracting()) << "one demo after another";
    onMouse(kplat::MSG_LBUTTONDOWN, 1, 400, 300);
    EXPECT_FALSE(gReplaySession.active());
    EXPECT_EQ(captureMissionStart().gameRandom, before.gameRandom);
}

}  // namespace
}  // namespace bulwark
