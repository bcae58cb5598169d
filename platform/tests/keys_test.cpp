// Key state and the translation of SDL keys and key names to virtual-key codes.
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "../src/keymap.h"
#include "kplat/keys.h"

namespace {

using namespace kplat;

// The key functions take no state object, so a key held by one test would still be down in the
// next. Releasing on both sides of each test keeps them independent of the order they run in.
class KeyState : public ::testing::Test {
protected:
    void SetUp() override { releaseAllKeys(); }
    void TearDown() override { releaseAllKeys(); }
};

// The two readers report a held key differently: asyncKeyState returns 0x8000 for one code, while
// keyboardState stores 0x80 in that code's byte.
TEST_F(KeyState, HeldKeySetsTheHighBitInBothForms) {
    setKeyHeld('A', true);
    setKeyHeld(VK_LBUTTON, true);
    EXPECT_EQ(asyncKeyState('A'), 0x8000);
    EXPECT_EQ(asyncKeyState(VK_LBUTTON), 0x8000);
    EXPECT_EQ(asyncKeyState('B'), 0);
    uint8_t keys[256];
    keyboardState(keys);
    // The buffer starts uninitialised, so keyboardState has to write all 256 bytes, the zeros for
    // released keys included.
    for (int vk = 0; vk < 256; ++vk) EXPECT_EQ(keys[vk], (vk == 'A' || vk == VK_LBUTTON) ? 0x80 : 0) << vk;
    setKeyHeld('A', false);
    EXPECT_EQ(asyncKeyState('A'), 0);
}

TEST_F(KeyState, OutOfRangeCodesAreIgnoredAndReadAsReleased) {
    // Valid codes run from 1 to 255. 256 is one past the end and -1 lies before the start; 0 would
    // fit a table of 256 entries but stands for no key, so setting it must have no effect either.
    setKeyHeld(256, true);
    setKeyHeld(-1, true);
    setKeyHeld(0, true);
    EXPECT_EQ(asyncKeyState(256), 0);
    EXPECT_EQ(asyncKeyState(-1), 0);
    EXPECT_EQ(asyncKeyState(0), 0);
    EXPECT_EQ(asyncKeyState(0x100 + 'A'), 0);  // must not alias 'A'
}

// Only left and right codes are set here; the generic code has to follow from them.
TEST_F(KeyState, GenericModifierStaysHeldWhileEitherSideIs) {
    setKeyHeld(VK_LSHIFT, true);
    setKeyHeld(VK_RSHIFT, true);
    EXPECT_EQ(asyncKeyState(VK_SHIFT), 0x8000);
    // The right key is still down, so the generic code must stay held. A single flag cleared by
    // either release would fail at the next check.
    setKeyHeld(VK_LSHIFT, false);
    EXPECT_EQ(asyncKeyState(VK_SHIFT), 0x8000);
    setKeyHeld(VK_RSHIFT, false);
    EXPECT_EQ(asyncKeyState(VK_SHIFT), 0);

    setKeyHeld(VK_RCONTROL, true);
    EXPECT_EQ(asyncKeyState(VK_CONTROL), 0x8000);
    setKeyHeld(VK_LMENU, true);
    EXPECT_EQ(asyncKeyState(VK_MENU), 0x8000);
    // No release is sent for the individual keys, so this one call has to clear the sided codes
    // and the generic ones together.
    releaseAllKeys();
    EXPECT_EQ(asyncKeyState(VK_CONTROL), 0);
    EXPECT_EQ(asyncKeyState(VK_MENU), 0);
}

TEST(KeyNames, NamesAndNumbersGiveTheirCodes) {
    struct Case {
        const char* name;
        int vk;
    } cases[] = {
        {"ESCAPE", 27}, {"escape", 27}, {"RETURN", 13}, {"Enter", 13}, {"SPACE", 32}, {"LEFT", 37},  {"UP", 38},
        {"RIGHT", 39},  {"DOWN", 40},   {"F1", 112},    {"F12", 123},  {"a", 65},     {"Z", 90},     {"0", 48},
        {"9", 57},      {"SHIFT", 16},  {"CTRL", 17},   {"ALT", 18},   {"0x41", 65},  {"0xff", 255}, {"F13", 0},
        {"F0", 0},      {"F1x", 0},     {"0x", 0},      {"0x100", 0},  {"", 0},       {"NOSUCH", 0}, {"?", 0},
    };
    // Names match in any case, function keys count up from F1 (F12 is 112 + 11 = 123), and
    // hexadecimal numbers are accepted up to 0xff. Everything else gives 0: F0 and F13 on either
    // side of the range, trailing characters, a bare 0x, and 0x100, which is one too large.
    for (const Case& c : cases) EXPECT_EQ(keyFromName(c.name), c.vk) << c.name;
    EXPECT_EQ(keyFromName(nullptr), 0);
}

TEST(KeyNames, EveryCodesNameGivesItBack) {
    // Codes without a word of their own are named in hexadecimal, such as 0xBA, so the round trip
    // covers each code from 1 to 255. Two codes sharing one name would break it. 0 is left out
    // because its name is empty.
    for (int vk = 1; vk <= 255; ++vk) EXPECT_EQ(keyFromName(keyName(vk).c_str()), vk) << keyName(vk);
    EXPECT_EQ(keyName(VK_SPACE), "SPACE");
    EXPECT_EQ(keyName(VK_NEXT), "PAGEDOWN");
    EXPECT_EQ(keyName(VK_F10), "F10");
    EXPECT_EQ(keyName('Q'), "Q");
    EXPECT_EQ(keyName(VK_OEM_1), "0xBA");
    EXPECT_EQ(keyName(0), "");
    EXPECT_EQ(keyName(256), "");
}

TEST(SdlKeyMap, KeysMapToTheirVirtualKeys) {
    // Both Enter keys give 13, so the mapping can't be reversed. Shift, Ctrl and Alt give their
    // sided codes, not the generic ones.
    struct Case {
        SDL_Keycode key;
        SDL_Scancode scan;
        int vk;
    } cases[] = {
        {SDLK_RETURN, SDL_SCANCODE_RETURN, 13},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 13},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, 32},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, 37},
        {SDLK_UP, SDL_SCANCODE_UP, 38},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 39},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, 40},
        {SDLK_0, SDL_SCANCODE_0, 48},
        {SDLK_1, SDL_SCANCODE_1, 49},
        {SDLK_9, SDL_SCANCODE_9, 57},
        {SDLK_a, SDL_SCANCODE_A, 65},
        {SDLK_z, SDL_SCANCODE_Z, 90},
        {SDLK_F1, SDL_SCANCODE_F1, 112},
        {SDLK_F11, SDL_SCANCODE_F11, 122},
        {SDLK_F12, SDL_SCANCODE_F12, 123},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, VK_LSHIFT},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, VK_RCONTROL},
        {SDLK_LALT, SDL_SCANCODE_LALT, VK_LMENU},
        {SDLK_KP_0, SDL_SCANCODE_KP_0, VK_NUMPAD0},
        {SDLK_KP_9, SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9},
        {SDLK_TAB, SDL_SCANCODE_TAB, 9},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 8},
        {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, VK_PRIOR},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, VK_DELETE},
        {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(virtualKeyFromSdl(c.key, c.scan), c.vk) << c.vk;
}

TEST(SdlKeyMap, LettersFollowTheLayoutAndDigitsTheirPosition) {
    // An AZERTY keyboard: the key at the position of Q types 'a'; the digit row
    // types '&' unshifted but is still the digit 1.
    EXPECT_EQ(virtualKeyFromSdl(SDLK_a, SDL_SCANCODE_Q), 'A');
    EXPECT_EQ(virtualKeyFromSdl(SDLK_AMPERSAND, SDL_SCANCODE_1), '1');
    // A non-Latin layout: the letter key falls back to its position.
    EXPECT_EQ(virtualKeyFromSdl(0x43F, SDL_SCANCODE_G), 'G');
    // A letter is settled by its keycode alone, so an invalid scancode does no harm here.
    EXPECT_EQ(virtualKeyFromSdl(SDLK_a, static_cast<SDL_Scancode>(-1)), 'A');
    // With no usable keycode the position decides, and SDL_NUM_SCANCODES is one past the last
    // scancode. It must be refused before it indexes anything.
    EXPECT_EQ(virtualKeyFromSdl(SDLK_UNKNOWN, static_cast<SDL_Scancode>(SDL_NUM_SCANCODES)), 0);
}

}  // namespace
