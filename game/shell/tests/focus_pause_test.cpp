// Losing the window's focus in a mission: a "Paused" panel, no game step while
// away, the same world afterwards as without the break, and silence when
// config.ini asks for it.
#include "focus_pause.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "active_mission.h"
#include "callbacks.h"
#include "campaign.h"
#include "game_random.h"
#include "ini_file.h"
#include "kplat/keys.h"
#include "kplat/messages.h"
#include "recording_doubles.h"
#include "shell_globals.h"

namespace bulwark {
namespace {

using test::recorder;

// Plays the first shipped level through the shell's own entry points, onFrame and onWindowMessage,
// and checks what a loss of focus does to it. play() restarts the level from saved random seeds,
// runs frames with keys held, optionally sends the focus away and back, and returns the world as a
// list of numbers. Two runs that differ just in the break must give equal lists. The second test
// needs no level running: it toggles the focus with muting off and on and counts the volume calls.
class FocusPauseTest : public test::ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        ASSERT_FALSE(installFirstShippedMap().empty());
        recorder().defaultPicture = {800, 600};
        // Kept so that play() can put both generators back; a second run would otherwise go on
        // from where the first one left them.
        randomAtStart = gGameRandom;
        seedAtStart = gEffectSeed;
    }
    void TearDown() override {
        // Held keys are global state and would reach into the next test if this one ended early.
        kplat::releaseAllKeys();
        gShell.state = ShellState::Menu;
        ShellFixture::TearDown();
    }

    // The level from its start, the player driving up and firing: `before`
    // frames, then the focus leaves for a minute when asked, then `after` frames.
    std::vector<int32_t> play(int before, int after, bool leave) {
        // Both seeds go back before the level is opened and loaded, so that anything drawn from
        // then on repeats from run to run.
        gGameRandom = randomAtStart;
        gEffectSeed = seedAtStart;
        EXPECT_EQ(gCampaign.Open("Player", "Campaign_01", 0), 1);
        EXPECT_EQ(gCampaign.LoadLevel(), 1);
        gCampaign.game->status = Playing;
        gShell.state = ShellState::Mission;
        kplat::setKeyHeld(kplat::VK_UP, true);
        kplat::setKeyHeld(kplat::VK_SPACE, true);
        // The clock is passed in, not read, so runs are repeatable: 160 frames of 16 ms take it
        // from 50000 to 52560.
        uint32_t tick = 50000;
        for (int i = 0; i < before; ++i) onFrame(tick += 16);
        if (leave) {
            // The third argument is 0 when the application loses the focus and 1 when it gets it
            // back.
            onWindowMessage(nullptr, kplat::MSG_ACTIVATEAPP, 0, 0);
            // The first frame after the return comes 60016 ms after the last one before it. If
            // that gap were played as game time, the two runs would differ.
            tick += 60000;  // no frames while away: the library's loop waits
            onWindowMessage(nullptr, kplat::MSG_ACTIVATEAPP, 1, 0);
        }
        for (int i = 0; i < after; ++i) onFrame(tick += 16);
        kplat::releaseAllKeys();
        const ActiveMission& m = *gCampaign.game;
        const PlayerTank& t = m.playerTanks[0];
        std::vector<int32_t> state = {m.status,    m.teleportIn,  gGameRandom,    static_cast<int32_t>(gEffectSeed),
                                      t.x,         t.y,           t.direction,    t.state,
                                      t.hitPoints, t.reloadTimer, t.ammunition[0]};
        // The list grows with the enemies, so a different number of them makes the comparison fail
        // as well.
        for (ListNode* n = m.world()->enemies.head; n; n = n->next) {
            const auto* e = static_cast<const EnemyTank*>(n);
            state.insert(state.end(), {e->x, e->y, e->direction, e->state, e->hitPoints});
        }
        for (const Projectile& p : m.world()->projectiles) state.insert(state.end(), {p.active, p.x, p.y});
        return state;
    }

    int32_t randomAtStart = 0;
    uint32_t seedAtStart = 0;
};

TEST_F(FocusPauseTest, LeavingAndComingBackGivesTheSameWorldAsPlayingOn) {
    const std::vector<int32_t> straight = play(160, 160, false);
    // Leaves the record to the interrupted run, so a "Paused" found below cannot come from the
    // first one.
    recorder().calls.clear();
    const std::vector<int32_t> interrupted = play(160, 160, true);
    EXPECT_EQ(interrupted, straight);
    // play(0, 0, false) gives the untouched start. Without this check, two worlds that never moved
    // would pass as equal.
    EXPECT_NE(play(0, 0, false), straight) << "the world moved while it was played";

    bool paused = false;
    for (const auto& c : recorder().named("klDrawTextGDI")) paused = paused || c.text == "Paused";
    EXPECT_TRUE(paused) << "the pause panel was drawn";
}

TEST_F(FocusPauseTest, MuteWhenInactiveSilencesUntilTheFocusReturns) {
    // The two volumes differ, so the gain checked after the return tells which of them was used.
    gSettings.soundVolume = 60;
    gSettings.musicVolume = 40;
    for (const bool mute : {false, true}) {
        writeFile("Engine/config.ini", mute ? "[Audio]\nMuteWhenInactive=True\n" : "");
        gConfig.SetPath((project / "Engine" / "config.ini").string().c_str());
        recorder().calls.clear();
        onWindowMessage(nullptr, kplat::MSG_ACTIVATEAPP, 0, 0);
        // Counted before the focus returns, to separate the silencing call from the restoring one.
        const int silenced = recorder().count("kaSetGlobalVolume");
        if (mute) {
            ASSERT_EQ(silenced, 1);
            EXPECT_EQ(recorder().named("kaSetGlobalVolume")[0].gain, 0.0f);
        }
        onWindowMessage(nullptr, kplat::MSG_ACTIVATEAPP, 1, 0);
        EXPECT_EQ(silenced, mute ? 1 : 0);
        // With muting there is one call on leaving and one on return; without it the volumes are
        // left alone.
        EXPECT_EQ(recorder().count("kaSetGlobalVolume"), mute ? 2 : 0);
        if (mute) {
            EXPECT_EQ(recorder().named("kaSetGlobalVolume")[1].gain, volumeGain(60));
        }
        EXPECT_EQ(recorder().count("kaSetStreamVolume"), mute ? 2 : 0);
    }
}

}  // namespace
}  // namespace bulwark
