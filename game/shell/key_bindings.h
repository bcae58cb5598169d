// key_bindings.h - the keys the player chose for the mission's actions.
//
// The mission reads its keys by their default codes (the arrows, Space, 1 to 5,
// Page Down and Page Up, F1, Escape, L, and the second player's W, A, S, D, Left
// Ctrl, Tab, F4 to F8, E and Q, player_controls.h) through the key seam of
// GameServices. The shell's seam,
// boundKeyDown, looks up the key the player bound to that action in the [Keys]
// section of config.ini and reads that key instead:
//
//   [Keys]
//   Up=W
//   Fire=CONTROL
//
// Values are key names as the input script takes them (kplat::keyFromName:
// "UP", "SPACE", "A", "7", "F3", "LSHIFT", "0x41", ...). An absent entry keeps
// the default; an entry that names no key keeps it too, with a line in the log.
// Anything that records or replays the mission's keys sits above this seam and
// so sees the actions, not the keys that were pressed.
#pragma once

#include <array>
#include <cstdint>

#include "kplat/keys.h"
#include "player_controls.h"

namespace bulwark {

class IniFile;

struct KeyAction {
    const char* name;        // the key of the [Keys] section
    int32_t gameKey;         // the code the mission reads
    const char* defaultKey;  // its name, for the log
};

inline constexpr KeyAction KEY_ACTIONS[] = {
    {"Up", kplat::VK_UP, "UP"},
    {"Down", kplat::VK_DOWN, "DOWN"},
    {"Left", kplat::VK_LEFT, "LEFT"},
    {"Right", kplat::VK_RIGHT, "RIGHT"},
    {"Fire", kplat::VK_SPACE, "SPACE"},
    {"Weapon1", '1', "1"},
    {"Weapon2", '2', "2"},
    {"Weapon3", '3', "3"},
    {"Weapon4", '4', "4"},
    {"Weapon5", '5', "5"},
    {"Help", kplat::VK_F1, "F1"},
    {"Menu", kplat::VK_ESCAPE, "ESCAPE"},
    {"SkipLevel", 'L', "L"},
    {"NextWeapon", kplat::VK_NEXT, "PAGEDOWN"},
    {"PreviousWeapon", kplat::VK_PRIOR, "PAGEUP"},
    {"Screenshot", kplat::VK_F9, "F9"},  // read by the shell, in every screen (screenshotKey)
    // The second player's tank (read only in a two-player mission).
    {"Player2Up", PLAYER_CONTROLS[1].up, "W"},
    {"Player2Down", PLAYER_CONTROLS[1].down, "S"},
    {"Player2Left", PLAYER_CONTROLS[1].left, "A"},
    {"Player2Right", PLAYER_CONTROLS[1].right, "D"},
    {"Player2Fire", PLAYER_CONTROLS[1].fire, "LCONTROL"},
    {"Player2FireAlternative", PLAYER_CONTROLS[1].fireAlternative, "TAB"},
    {"Player2Weapon1", PLAYER_CONTROLS[1].weapons[0], "F4"},
    {"Player2Weapon2", PLAYER_CONTROLS[1].weapons[1], "F5"},
    {"Player2Weapon3", PLAYER_CONTROLS[1].weapons[2], "F6"},
    {"Player2Weapon4", PLAYER_CONTROLS[1].weapons[3], "F7"},
    {"Player2Weapon5", PLAYER_CONTROLS[1].weapons[4], "F8"},
    {"Player2NextWeapon", PLAYER_CONTROLS[1].nextWeapon, "E"},
    {"Player2PreviousWeapon", PLAYER_CONTROLS[1].previousWeapon, "Q"},
};

class KeyBindings {
public:
    KeyBindings() { reset(); }

    // Every action on its default key.
    void reset();

    // Resets, then takes the [Keys] entries of config; each bad entry is reported
    // through log (one line, may be null).
    void read(IniFile& config, void (*log)(const char* line));

    // The key bound to the action the mission reads as gameKey; a code that is
    // no action's stays itself.
    int32_t keyFor(int32_t gameKey) const;

    // Binds the action of gameKey to key (1..255). An action that had key
    // before swaps: it takes gameKey's old key, so no key drives two actions
    // and none is left without one. Returns that action's game key, 0 when no
    // other action had key, -1 (nothing changed) for a gameKey that is no
    // action or a key out of range.
    int32_t bind(int32_t gameKey, int32_t key);

private:
    std::array<uint8_t, 256> keys_{};
};

// The action of a game key (KEY_ACTIONS' entry), or null.
const KeyAction* keyActionOf(int32_t gameKey);

// The bindings the program's missions use (read at start-up).
extern KeyBindings gKeyBindings;

// The mission's key seam: whether the key bound to gameKey is held now.
bool boundKeyDown(int32_t gameKey);

// Whether a key message's key takes a screenshot: the key bound to Screenshot,
// or F9 pressed by a pad button bound to it.
bool screenshotKey(uint32_t key);

}  // namespace bulwark
