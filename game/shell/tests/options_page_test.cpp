// The menu's "Options" page driven as a player would (keys through the menu,
// pad presses through kplat's script pad): rebinding keys and pad buttons
// with swaps, "Defaults", the stick's feel and the Display keys the start-up
// dialog shares, each read back from config.ini.
#include "options_page.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

#include "active_mission.h"
#include "campaign.h"
#include "ini_file.h"
#include "key_bindings.h"
#include "kplat/clock.h"
#include "kplat/gamepad.h"
#include "kplat/keys.h"
#include "kplat/messages.h"
#include "kplat/testing.h"
#include "kplat/window.h"
#include "main_menu.h"
#include "options_widgets.h"
#include "pad_bindings.h"
#include "recording_doubles.h"
#include "shell_globals.h"
#include "startup_dialog.h"

namespace bulwark {
namespace {

class OptionsPageTest : public test::ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        test::recorder().defaultPicture = {520, 70};
        // The bindings are globals too. reset restores the defaults in the object, and apply is
        // what hands the pad's table on to kplat.
        gKeyBindings.reset();
        gPadBindings.reset();
        gPadBindings.apply();
        gShell.state = ShellState::Menu;
        gMainMenu.Build();
        // Discards a pad press still waiting from before, which a page could otherwise take for
        // the button to bind.
        kplat::takeGamepadPress(nullptr);
    }
    void TearDown() override {
        for (int i = 0; i < kplat::PAD_INPUT_COUNT; ++i) kplat::pressPadInput(static_cast<kplat::PadInput>(i), false);
        kplat::releaseAllKeys();
        gMainMenu.page.reset();
        gMainMenu.extras.clear();
        gKeyBindings.reset();
        gPadBindings.reset();
        gPadBindings.apply();
        // The pad test switches to mission mode. Left like that, the pad's buttons would no longer
        // act as menu keys in the next test.
        kplat::setGamepadMode(kplat::PadMode::Menu);
        ShellFixture::TearDown();
    }

    void key(uint32_t vk) {
        // The held state changes before each message goes out, so code that polls the keys and
        // code that reads messages see the same thing.
        kplat::setKeyHeld(static_cast<int>(vk), true);
        gMainMenu.OnKey(kplat::MSG_KEYDOWN, vk);
        kplat::setKeyHeld(static_cast<int>(vk), false);
        gMainMenu.OnKey(kplat::MSG_KEYUP, vk);
    }
    // A pad button as the pad sends it in the menu: the press (seen by the
    // page), its menu key's messages, then the page's update.
    void pad(kplat::PadInput button) {
        kplat::pressPadInput(button, true);
        // 0 means that the button has no menu key. The left shoulder is such a button, and the
        // page then learns of it only from the press itself.
        const int menuKey = kplat::gamepadKey(kplat::PadMode::Menu, button);
        if (menuKey) gMainMenu.OnKey(kplat::MSG_KEYDOWN, static_cast<uint32_t>(menuKey));
        kplat::pressPadInput(button, false);
        if (menuKey) gMainMenu.OnKey(kplat::MSG_KEYUP, static_cast<uint32_t>(menuKey));
        gMainMenu.Update();
    }
    // Tab, Tab, Enter: the command row's first item, Options.
    OptionsPage& openOptions() {
        key(kplat::VK_TAB);
        key(kplat::VK_TAB);
        key(kplat::VK_RETURN);
        auto* page = dynamic_cast<OptionsPage*>(gMainMenu.page.get());
        EXPECT_NE(page, nullptr);
        return *page;
    }
    OptionsPage* options() const { return dynamic_cast<OptionsPage*>(gMainMenu.page.get()); }
    // Down until the row of the action is focused.
    void chooseAction(OptionsPage& page, const char* name) {
        // At most one full round through the items. Items that are not an ActionRow, such as
        // buttons, give a null row and are stepped over.
        for (int i = 0; i < page.itemCount(); ++i) {
            auto* row = dynamic_cast<ActionRow*>(page.item(page.focusedItem()));
            if (row && std::string(row->action().name) == name) return;
            key(kplat::VK_DOWN);
        }
        ADD_FAILURE() << "no row for " << name;
    }
    std::string keysEntry(const char* name) const {
        char value[INI_VALUE_SIZE] = {};
        // A missing entry and an empty one both come back as an empty string, so comparing with ""
        // means that nothing was written.
        return gConfig.ReadString("Keys", name, value, sizeof value) ? value : "";
    }
    // Every action has a key, and no two share one.
    void expectEveryActionOnItsOwnKey() const {
        std::set<int32_t> keys;
        for (const KeyAction& action : KEY_ACTIONS) {
            const int32_t k = gKeyBindings.keyFor(action.gameKey);
            EXPECT_GT(k, 0) << action.name;
            // insert reports false in `second` when the key is already in the set, which is how a
            // shared key is noticed.
            EXPECT_TRUE(keys.insert(k).second) << action.name << " shares " << kplat::keyName(k);
        }
    }
};

TEST_F(OptionsPageTest, AKeyPressedForAnActionBindsItSwapsWithItsOwnerAndTheNewKeyDrivesTheTank) {
    ASSERT_FALSE(installFirstShippedMap().empty());
    OptionsPage& page = openOptions();
    EXPECT_EQ(page.tab(), OptionsTab::Controls);
    chooseAction(page, "Up");
    key(kplat::VK_RETURN);
    // capturing names the action by its fixed game key, not by the key bound to it at the moment;
    // 0 means that the page is not waiting for a key.
    EXPECT_EQ(page.capturing(), kplat::VK_UP);
    key('W');
    EXPECT_EQ(page.capturing(), 0);
    EXPECT_EQ(gKeyBindings.keyFor(kplat::VK_UP), 'W');
    EXPECT_EQ(keysEntry("Up"), "W") << "written at once";

    // W belongs to Up now: Up takes Fire's Space, nothing is left unbound.
    chooseAction(page, "Fire");
    key(kplat::VK_RETURN);
    key('W');
    EXPECT_EQ(gKeyBindings.keyFor(kplat::VK_SPACE), 'W');
    EXPECT_EQ(gKeyBindings.keyFor(kplat::VK_UP), kplat::VK_SPACE);
    // The note also names the action that lost its key, so that the player sees the swap.
    EXPECT_EQ(page.note(), "Fire is on W; Up takes SPACE");
    expectEveryActionOnItsOwnKey();
    // What the page wrote is what the game reads at its next start.
    KeyBindings reread;
    reread.read(gConfig, nullptr);
    for (const KeyAction& action : KEY_ACTIONS)
        EXPECT_EQ(reread.keyFor(action.gameKey), gKeyBindings.keyFor(action.gameKey)) << action.name;

    // The new key drives the tank; the mission keeps its old key codes.
    EXPECT_EQ(gCampaign.Open("Player", "Campaign_01", 0), 1);
    EXPECT_EQ(gCampaign.LoadLevel(), 1);
    ActiveMission& mission = *gCampaign.game;
    mission.status = Playing;
    for (int i = 0; i < 31; ++i) mission.update();
    // Any direction but 0, which is up, so that a turn caused by the bound key can be seen.
    mission.playerTanks[0].direction = 1;
    kplat::setKeyHeld(kplat::VK_UP, true);
    mission.update();
    kplat::releaseAllKeys();
    EXPECT_EQ(mission.playerTanks[0].direction, 1) << "the arrow no longer drives";
    kplat::setKeyHeld(kplat::VK_SPACE, true);
    mission.update();
    kplat::releaseAllKeys();
    EXPECT_EQ(mission.playerTanks[0].direction, 0) << "Space drives up now";
}

TEST_F(OptionsPageTest, EverySwapLeavesEachActionOnAKeyOfItsOwn) {
    // Each action in turn takes the key of the action after it (a swap), then
    // a key nobody had.
    const std::size_t n = std::size(KEY_ACTIONS);
    for (std::size_t i = 0; i < n; ++i) {
        const int32_t gameKey = KEY_ACTIONS[i].gameKey;
        // The modulo lets the last action take the key of the first, so each action plays both
        // parts in a swap.
        const int32_t wanted = gKeyBindings.keyFor(KEY_ACTIONS[(i + 1) % n].gameKey);
        const int32_t old = gKeyBindings.keyFor(gameKey);
        // bind returns the game key of the action that had to give up its key, 0 if the key was
        // free and -1 if it refused.
        EXPECT_EQ(gKeyBindings.bind(gameKey, wanted), KEY_ACTIONS[(i + 1) % n].gameKey);
        EXPECT_EQ(gKeyBindings.keyFor(KEY_ACTIONS[(i + 1) % n].gameKey), old);
        expectEveryActionOnItsOwnKey();
        EXPECT_EQ(gKeyBindings.bind(gameKey, kplat::VK_F10), 0) << "a free key";
        expectEveryActionOnItsOwnKey();
        // Back to the defaults for the next round; otherwise F10 would still belong to this action
        // and would not be free.
        gKeyBindings.reset();
    }
    EXPECT_EQ(gKeyBindings.bind(0x99, 'Q'), -1) << "no action";
    // Key codes run from 1 to 255, so the values on either side are refused.
    EXPECT_EQ(gKeyBindings.bind(kplat::VK_UP, 0), -1);
    EXPECT_EQ(gKeyBindings.bind(kplat::VK_UP, 256), -1);
}

TEST_F(OptionsPageTest, EscapeCancelsACaptureReservedKeysAreRefusedAndTheKeyThatChoseTheRowIsNoBinding) {
    OptionsPage& page = openOptions();
    chooseAction(page, "Fire");
    // Return stays held over both messages. The first starts the capture and the second reaches it
    // as a repeat, which must not bind Return to Fire.
    kplat::setKeyHeld(kplat::VK_RETURN, true);
    gMainMenu.OnKey(kplat::MSG_KEYDOWN, kplat::VK_RETURN);
    gMainMenu.OnKey(kplat::MSG_KEYDOWN, kplat::VK_RETURN);  // the key repeating
    EXPECT_EQ(page.capturing(), kplat::VK_SPACE);
    kplat::setKeyHeld(kplat::VK_RETURN, false);
    gMainMenu.OnKey(kplat::MSG_KEYUP, kplat::VK_RETURN);
    key(kplat::VK_F12);
    EXPECT_EQ(page.capturing(), kplat::VK_SPACE) << "F12 is refused and the page goes on waiting";
    key(kplat::VK_ESCAPE);
    EXPECT_EQ(page.capturing(), 0);
    EXPECT_EQ(options(), &page) << "the Escape cancelled the capture, not the page";
    EXPECT_EQ(gKeyBindings.keyFor(kplat::VK_SPACE), kplat::VK_SPACE);
    EXPECT_EQ(keysEntry("Fire"), "") << "nothing written";
    // Five seconds without a press cancel too.
    key(kplat::VK_RETURN);
    ASSERT_EQ(page.capturing(), kplat::VK_SPACE);
    // The capture is timed by kplat's clock, so moving it 1 ms past the limit replaces the wait.
    // The page notices only at the next Update.
    kplat::setVirtualTime(kplat::tickCount() + OPTIONS_CAPTURE_MS + 1);
    gMainMenu.Update();
    EXPECT_EQ(page.capturing(), 0);
    EXPECT_EQ(page.note(), "Nothing pressed: nothing changed");
    // With no capture running, the same key now closes the page.
    key(kplat::VK_ESCAPE);
    EXPECT_EQ(options(), nullptr);
}

TEST_F(OptionsPageTest, APadAloneRebindsAButtonWhichThenFiresAndDefaultsRestoreTheSection) {
    // Y is Tab in the menu, A is Enter: the pad reaches Options by itself.
    pad(kplat::PadInput::Y);
    pad(kplat::PadInput::Y);
    pad(kplat::PadInput::A);
    OptionsPage* page = options();
    ASSERT_NE(page, nullptr);
    for (int i = 0; i < 4; ++i) pad(kplat::PadInput::DpadDown);  // Up, Down, Left, Right, Fire
    pad(kplat::PadInput::A);
    // A's own press is still there when pad calls Update after opening the capture, and it must
    // not be taken as the answer.
    ASSERT_EQ(page->capturing(), kplat::VK_SPACE) << "A chose the row and is no binding itself";
    pad(kplat::PadInput::X);
    EXPECT_EQ(page->capturing(), 0);
    EXPECT_EQ(keysEntry("PadFire"), "x");
    // The left shoulder presses no menu key: the page sees the press itself.
    for (int i = 0; i < 9; ++i) pad(kplat::PadInput::DpadDown);  // Next weapon
    pad(kplat::PadInput::A);
    ASSERT_EQ(page->capturing(), kplat::VK_NEXT);
    // The left shoulder belonged to the previous weapon, so that action receives the right one in
    // exchange and neither is left without a button.
    pad(kplat::PadInput::LeftShoulder);
    EXPECT_EQ(keysEntry("PadNextWeapon"), "leftshoulder");
    EXPECT_EQ(keysEntry("PadPreviousWeapon"), "rightshoulder") << "the shoulders swapped";

    // In the mission X presses Fire's key, A nothing any more.
    kplat::setGamepadMode(kplat::PadMode::Mission);
    kplat::pressPadInput(kplat::PadInput::X, true);
    // boundKeyDown is asked for the game key and finds the pad button that is bound to it now.
    EXPECT_TRUE(boundKeyDown(kplat::VK_SPACE));
    kplat::pressPadInput(kplat::PadInput::X, false);
    kplat::pressPadInput(kplat::PadInput::A, true);
    EXPECT_FALSE(boundKeyDown(kplat::VK_SPACE));
    kplat::pressPadInput(kplat::PadInput::A, false);
    kplat::setGamepadMode(kplat::PadMode::Menu);

    // Defaults: the whole section back to what a fresh game reads.
    key(kplat::VK_TAB);  // Display, then back to Controls with Shift+Tab
    kplat::setKeyHeld(kplat::VK_SHIFT, true);
    key(kplat::VK_TAB);
    kplat::setKeyHeld(kplat::VK_SHIFT, false);
    ASSERT_EQ(page->tab(), OptionsTab::Controls);
    // Looks for the button by its label, for one round at most, so the test does not depend on its
    // place in the list.
    for (int i = 0; i < page->itemCount(); ++i) {
        auto* button = dynamic_cast<TextButton*>(page->item(page->focusedItem()));
        if (button && std::string(button->label) == "Defaults") break;
        key(kplat::VK_DOWN);
    }
    key(kplat::VK_RETURN);
    KeyBindings keys;
    keys.read(gConfig, nullptr);
    PadBindings buttons;
    buttons.read(gConfig, nullptr);
    // A newly constructed object holds the defaults and serves as the measure for what was read
    // back.
    const PadBindings fresh;
    for (const KeyAction& action : KEY_ACTIONS) {
        EXPECT_EQ(keys.keyFor(action.gameKey), action.gameKey) << action.name;
        kplat::PadInput a{}, b{};
        const bool hasA = buttons.buttonFor(action.gameKey, &a), hasB = fresh.buttonFor(action.gameKey, &b);
        EXPECT_EQ(hasA, hasB) << action.name;
        // Some actions have no pad button. Then both objects must agree on that, and there is
        // nothing to compare in a and b.
        if (hasA && hasB) {
            EXPECT_EQ(a, b) << action.name;
        }
    }
    EXPECT_EQ(kplat::gamepadKey(kplat::PadMode::Mission, kplat::PadInput::A), kplat::VK_SPACE) << "applied at once";
}

TEST_F(OptionsPageTest, PadBindingsReadTheirEntriesAndSwapWithoutLosingAButton) {
    writeFile("Engine/config.ini",
              "[Keys]\nPadFire=b\nPadWeapon1=A\nPadHelp=none\nPadMenu=stickup\nStickDeadZone=400\nStickSnap=true\n");
    std::vector<std::string> logged;
    // Static so that the lambda can use it without capturing; only a lambda without captures
    // converts to a plain function pointer. It is set anew in each run, as it points to a local.
    static std::vector<std::string>* sink;
    sink = &logged;
    PadBindings pad;
    pad.read(gConfig, [](const char* line) { sink->emplace_back(line); });
    kplat::PadInput button{};
    ASSERT_TRUE(pad.buttonFor(kplat::VK_SPACE, &button));
    EXPECT_EQ(button, kplat::PadInput::B) << "Fire's entry takes A away from it";
    ASSERT_TRUE(pad.buttonFor('1', &button));
    // The entry is written as a capital A, so button names are read without regard to case.
    EXPECT_EQ(button, kplat::PadInput::A);
    // "none" takes the button away from an action on purpose and is not logged, unlike a name that
    // is no button.
    EXPECT_FALSE(pad.buttonFor(kplat::VK_F1, &button));
    ASSERT_TRUE(pad.buttonFor(kplat::VK_ESCAPE, &button)) << "the stick is no button: Menu keeps Start";
    EXPECT_EQ(button, kplat::PadInput::Start);
    EXPECT_EQ(logged, (std::vector<std::string>{"Keys : PadMenu = 'stickup' is no pad button, the default stays"}));
    // The 400 from the file is above the limit and is cut to it.
    EXPECT_EQ(pad.deadZone, STICK_DEAD_ZONE_MAX);
    EXPECT_TRUE(pad.snap);

    // Swaps: with a button on each side, and onto a free one.
    EXPECT_EQ(pad.bind(kplat::VK_SPACE, kplat::PadInput::A), '1');
    ASSERT_TRUE(pad.buttonFor('1', &button));
    EXPECT_EQ(button, kplat::PadInput::B);
    // Y belonged to nobody, so the result is 0 and no other action changes.
    EXPECT_EQ(pad.bind(kplat::VK_SPACE, kplat::PadInput::Y), 0);
    EXPECT_FALSE(pad.buttonFor(kplat::VK_SPACE, &button) && button == kplat::PadInput::A);
    EXPECT_EQ(pad.bind(kplat::VK_SPACE, kplat::PadInput::StickUp), -1);
    EXPECT_EQ(pad.bind(0x99, kplat::PadInput::X), -1) << "no action";
}

TEST_F(OptionsPageTest, DisplayChoicesWriteTheStartupDialogsKeysAndTheSoundPageUsesTheMenusSliders) {
    // All three entries start as False, so a True read later can only come from the page, and the
    // two it does not show can be seen to stay.
    writeFile("Engine/config.ini", "[Display]\nUse32Bit=False\nFullscreen=False\nEnableVSync=False\n");
    OptionsPage& page = openOptions();
    key(kplat::VK_TAB);
    ASSERT_EQ(page.tab(), OptionsTab::Display);
    key(kplat::VK_DOWN);  // Scaling
    key(kplat::VK_RIGHT);
    EXPECT_EQ(kplat::pictureScaling(), kplat::PictureScaling::Integer) << "at once";
    key(kplat::VK_DOWN);  // Vsync
    key(kplat::VK_RETURN);
    key(kplat::VK_DOWN);  // Graphics
    key(kplat::VK_LEFT);
    // Read through the start-up dialog's own function, which proves that both use the same keys.
    const DisplayOptions read = readDisplayOptions(gConfig);
    EXPECT_TRUE(read.vsync);
    EXPECT_TRUE(read.openGl);
    EXPECT_FALSE(read.use32Bit) << "the keys the page does not show stay";
    EXPECT_FALSE(read.fullscreen);
    char scaling[16] = {};
    gConfig.ReadString("Display", "Scaling", scaling, sizeof scaling);
    EXPECT_STREQ(scaling, "integer");
    // The scaling is kplat's own state, which TearDown does not restore, so it is put back here.
    kplat::setPictureScaling(kplat::PictureScaling::Fit);

    key(kplat::VK_TAB);
    ASSERT_EQ(page.tab(), OptionsTab::Sound);
    auto* sound = dynamic_cast<Slider*>(page.item(page.focusedItem()));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->id, MENU_SOUND);
    key(kplat::VK_LEFT);
    // One step of 5 down from 80, as with the slider in the main menu.
    EXPECT_EQ(gSettings.soundVolume, 75);
    EXPECT_EQ(gConfig.ReadInt("Audio", "SoundVol", 0), 75) << "the menu's own key";
    key(kplat::VK_DOWN);
    key(kplat::VK_DOWN);  // Mute when inactive
    key(kplat::VK_RETURN);
    EXPECT_TRUE(gConfig.ReadBool("Audio", "MuteWhenInactive", false));
}

// A capital or a digit starts a new word and later words lose their capital, but the leading "P2"
// stays together.
TEST(ActionLabel, NamesBecomeWords) {
    EXPECT_EQ(actionLabel("Up"), "Up");
    EXPECT_EQ(actionLabel("NextWeapon"), "Next weapon");
    EXPECT_EQ(actionLabel("Weapon1"), "Weapon 1");
    EXPECT_EQ(actionLabel("P2Fire"), "P2 fire");
}

}  // namespace
}  // namespace bulwark
