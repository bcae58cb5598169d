// The [Keys] section of config.ini: the player's keys drive the mission's tank
// through the shell's key seam, and a bad entry keeps the default with a log line.
#include "key_bindings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "active_mission.h"
#include "campaign.h"
#include "ini_file.h"
#include "kplat/gamepad.h"
#include "kplat/keys.h"
#include "kplat/testing.h"
#include "recording_doubles.h"
#include "shell_globals.h"

namespace bulwark {
namespace {

// Reads key bindings from a small ini file and checks what they do to tanks in a real level, from
// the keyboard and from gamepads. useKeys() writes and reads the [Keys] section and gathers the
// reader's log lines in gLogged. startLevel() then prepares a mission with the tank facing right,
// so that one game step with a key or stick held shows its effect as a changed direction.
// Directions read 0 for up, 1 for right and 2 for down. Bindings, held keys and pad settings are
// global, so they are put back after use.
std::vector<std::string> gLogged;
void logLine(const char* line) { gLogged.emplace_back(line); }

class KeyBindingsTest : public test::ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        ASSERT_FALSE(installFirstShippedMap().empty());
        test::recorder().defaultPicture = {800, 600};
        gLogged.clear();
    }
    void TearDown() override {
        kplat::releaseAllKeys();
        // Bindings outlive a test, so the defaults are restored here for the next one.
        gKeyBindings.reset();
        ShellFixture::TearDown();
    }

    // Takes the lines below the [Keys] heading, each ending in a newline. The bindings are
    // replaced at once, and complaints about bad entries are appended to gLogged.
    void useKeys(const std::string& section) {
        writeFile("Engine/keys.ini", "[Keys]\n" + section);
        IniFile config((project / "Engine" / "keys.ini").string().c_str());
        gKeyBindings.read(config, logLine);
    }

    // The level started fresh, the tank teleported in, facing right.
    ActiveMission& startLevel() {
        // Opening the campaign again gives a fresh level per call, so no turn or shot from an
        // earlier call carries over.
        EXPECT_EQ(gCampaign.Open("Player", "Campaign_01", 0), 1);
        EXPECT_EQ(gCampaign.LoadLevel(), 1);
        ActiveMission& mission = *gCampaign.game;
        mission.status = Playing;
        // These steps take the tank through its teleport; after that it answers to keys. The
        // direction is set afterwards, so it is known whatever the level starts with.
        for (int i = 0; i < 31; ++i) mission.update();
        mission.playerTanks[0].direction = 1;
        return mission;
    }

    // The direction of the player's tank, facing right after it teleported in,
    // one game step after `key` was pressed (a tank turns before it moves).
    int32_t directionAfterPressing(int key) {
        ActiveMission& mission = startLevel();
        PlayerTank& tank = mission.playerTanks[0];
        // Held for exactly one step. The result 1 means that the key did nothing, as the tank
        // faced right already.
        kplat::setKeyHeld(key, true);
        mission.update();
        kplat::releaseAllKeys();
        return tank.direction;
    }
};

TEST_F(KeyBindingsTest, AReboundKeyTurnsTheTankAndTheOldKeyNoLonger) {
    ASSERT_EQ(directionAfterPressing(kplat::VK_UP), 0) << "Up turns the tank upwards";
    ASSERT_EQ(directionAfterPressing('W'), 1) << "W does nothing by default";

    useKeys("Up=W\nFire=LCONTROL\n");
    EXPECT_TRUE(gLogged.empty());
    EXPECT_EQ(directionAfterPressing('W'), 0);
    EXPECT_EQ(directionAfterPressing(kplat::VK_UP), 1);
    EXPECT_EQ(directionAfterPressing(kplat::VK_DOWN), 2) << "unbound actions keep their keys";
    // keyFor() is asked with an action's default key and answers with the key now bound to it:
    // Space stands for Fire.
    EXPECT_EQ(gKeyBindings.keyFor(kplat::VK_SPACE), kplat::VK_LCONTROL);
}

// Projectiles keep their place in the world's container when not in flight, so the active flag is
// counted and not the size.
int activeShots(const ActiveMission& mission) {
    int n = 0;
    for (const Projectile& p : mission.world()->projectiles) n += p.active ? 1 : 0;
    return n;
}

TEST_F(KeyBindingsTest, APadDrivesAndFiresAlsoWithReboundKeys) {
    useKeys("Up=W\nFire=LCONTROL\n");
    // The pad mode is global; the test ends by setting it back to Menu.
    kplat::setGamepadMode(kplat::PadMode::Mission);
    ActiveMission& mission = startLevel();
    const PlayerTank& tank = mission.playerTanks[0];
    kplat::pressPadInput(kplat::PadInput::StickUp, true);
    mission.update();
    // Let go before the next step, so that the stick plays no part in the firing check.
    kplat::pressPadInput(kplat::PadInput::StickUp, false);
    EXPECT_EQ(tank.direction, 0) << "the stick turned the tank up";

    // Starting from zero shots ties the one counted below to the A button.
    ASSERT_EQ(activeShots(mission), 0);
    kplat::pressPadInput(kplat::PadInput::A, true);
    mission.update();
    kplat::pressPadInput(kplat::PadInput::A, false);
    EXPECT_EQ(activeShots(mission), 1) << "A fired";

    // The right shoulder steps to the next weapon with ammunition.
    PlayerTank& armed = mission.playerTanks[0];
    // With ammunition put in index 2 and the selection on 0, the step is expected to land on 2,
    // passing over index 1.
    armed.ammunition[2] = 3;
    armed.selectedWeapon = 0;
    kplat::pressPadInput(kplat::PadInput::RightShoulder, true);
    mission.update();
    mission.update();
    kplat::pressPadInput(kplat::PadInput::RightShoulder, false);
    EXPECT_EQ(armed.selectedWeapon, 2);
    kplat::setGamepadMode(kplat::PadMode::Menu);
}

TEST_F(KeyBindingsTest, APadPressIsNoKeyboardPressOfTheSameKey) {
    // Fire on the keyboard's Up arrow: the pad's Up presses that arrow too,
    // which must drive, not fire.
    useKeys("Up=W\nFire=UP\n");
    kplat::setGamepadMode(kplat::PadMode::Mission);
    kplat::pressPadInput(kplat::PadInput::DpadUp, true);
    // boundKeyDown() also takes the default key of an action. VK_UP asks whether "drive up" is
    // pressed, and VK_SPACE asks for Fire, whatever keys they are bound to.
    EXPECT_TRUE(boundKeyDown(kplat::VK_UP));
    EXPECT_FALSE(boundKeyDown(kplat::VK_SPACE));
    kplat::pressPadInput(kplat::PadInput::DpadUp, false);
    // The same arrow, now from the keyboard, follows the bindings: it is Fire's key, and driving
    // up has moved to W. TearDown() lets it go.
    kplat::setKeyHeld(kplat::VK_UP, true);
    EXPECT_TRUE(boundKeyDown(kplat::VK_SPACE)) << "the keyboard's arrow fires";
    EXPECT_FALSE(boundKeyDown(kplat::VK_UP));
    kplat::setGamepadMode(kplat::PadMode::Menu);
}

TEST_F(KeyBindingsTest, TheScreenshotKeyFollowsItsBinding) {
    EXPECT_TRUE(screenshotKey(kplat::VK_F9));
    useKeys("Screenshot=P\n");
    EXPECT_TRUE(screenshotKey('P'));
    EXPECT_FALSE(screenshotKey(kplat::VK_F9));
}

TEST_F(KeyBindingsTest, TheSecondPlayersKeysAndPadDriveTheSecondTank) {
    // Needed just while the level is started; the mission then has its own playerCount, so the
    // setting can go back to 1 at once for later tests.
    gSettings.players = 2;
    ActiveMission& mission = startLevel();
    gSettings.players = 1;
    // playerTanks[1] is used from here on, so a mission with one player has to end the test.
    ASSERT_EQ(mission.playerCount, 2);
    PlayerTank& first = mission.playerTanks[0];
    PlayerTank& second = mission.playerTanks[1];
    // Turns both tanks right, presses, runs one step and releases. The pair is first tank, second
    // tank: (1, 0) means that the first kept its direction and the second turned up.
    const auto turnsAfter = [&](const std::function<void(bool)>& press) {
        first.direction = second.direction = 1;
        press(true);
        mission.update();
        press(false);
        return std::pair{first.direction, second.direction};
    };
    // Wraps a key in the press and release form that turnsAfter() calls, so keys and pads go
    // through the same steps.
    const auto key = [](int vk) { return [vk](bool down) { kplat::setKeyHeld(vk, down); }; };
    EXPECT_EQ(turnsAfter(key('W')), std::pair(1, 0)) << "W turns the second tank up";
    useKeys("Player2Up=I\n");
    EXPECT_TRUE(gLogged.empty());
    EXPECT_EQ(turnsAfter(key('I')), std::pair(1, 0));
    EXPECT_EQ(turnsAfter(key('W')), std::pair(1, 1)) << "W is free again";

    // With two players the second pad drives the second tank, the first pad the first.
    kplat::setGamepadMode(kplat::PadMode::Mission);
    kplat::setGamepadPlayers(2);
    // The two pads have separate press functions of the same shape, so the function is the
    // parameter and the stick movement stays fixed.
    const auto pad = [](void (*input)(kplat::PadInput, bool)) {
        return [input](bool down) { input(kplat::PadInput::StickUp, down); };
    };
    EXPECT_EQ(turnsAfter(pad(kplat::pressSecondPadInput)), std::pair(1, 0));
    EXPECT_EQ(turnsAfter(pad(kplat::pressPadInput)), std::pair(0, 1));
    kplat::setGamepadPlayers(1);
    // The mission still has two tanks here. The changed player count alone moves the second pad
    // over to the first tank.
    EXPECT_EQ(turnsAfter(pad(kplat::pressSecondPadInput)), std::pair(0, 1)) << "one player: every pad is the first";
    kplat::setGamepadMode(kplat::PadMode::Menu);
}

TEST_F(KeyBindingsTest, BadEntriesKeepTheDefaultWithALogLine) {
    // One good entry among bad ones: Up=W must still take effect. The unknown action leaves no log
    // line.
    useKeys("Up=W\nFire=BANANA\nLeft=\nRight=0x1FF\nUnknownAction=SPACE\n");
    EXPECT_EQ(gKeyBindings.keyFor(kplat::VK_UP), 'W');
    EXPECT_EQ(gKeyBindings.keyFor(kplat::VK_SPACE), kplat::VK_SPACE);
    EXPECT_EQ(gKeyBindings.keyFor(kplat::VK_LEFT), kplat::VK_LEFT);
    EXPECT_EQ(gKeyBindings.keyFor(kplat::VK_RIGHT), kplat::VK_RIGHT);
    // The log lines come as Left, Right, Fire although the file has Fire first, so they do not
    // follow the order of the entries.
    EXPECT_EQ(gLogged, (std::vector<std::string>{"Keys : Left = '' is no key name, Left stays on LEFT",
                                                 "Keys : Right = '0x1FF' is no key name, Right stays on RIGHT",
                                                 "Keys : Fire = 'BANANA' is no key name, Fire stays on SPACE"}));
    // Reading again starts from the defaults: an entry taken out is gone.
    useKeys("");
    EXPECT_EQ(gKeyBindings.keyFor(kplat::VK_UP), kplat::VK_UP);
    // Numbers that are no action's default key come back unchanged, including a negative one and
    // one far above the key codes.
    EXPECT_EQ(gKeyBindings.keyFor(-1), -1);
    EXPECT_EQ(gKeyBindings.keyFor(4096), 4096);
}

}  // namespace
}  // namespace bulwark
