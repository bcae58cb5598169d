// player_controls.h - the keys each player's tank reads, by their default codes.
//
// The mission reads a player's keys through the key seam by these codes; the
// shell's key bindings map each code to the key the player chose (they are the
// `Keys` entries' defaults), and a pad presses them as a keyboard would. The
// first player drives with the arrows, fires with Space and picks weapons with
// 1 to 5, Page Down and Page Up; the second drives with W, A, S, D, fires with
// Left Ctrl or Tab, picks the gun with F4 and the four weapons that take
// ammunition with F5 to F8, and steps through them with E and Q.
#pragma once

#include <cstdint>

#include "gameplay_tables.h"
#include "kplat/keys.h"

namespace bulwark {

// The most players a mission takes.
inline constexpr int32_t MAX_PLAYERS = 2;

struct PlayerControls {
    int32_t left, right, up, down;
    int32_t fire;
    int32_t fireAlternative;  // a second fire key, 0 for none
    int32_t weapons[PLAYER_WEAPON_COUNT];
    int32_t nextWeapon, previousWeapon;
};

inline constexpr PlayerControls PLAYER_CONTROLS[MAX_PLAYERS] = {
    {kplat::VK_LEFT,
     kplat::VK_RIGHT,
     kplat::VK_UP,
     kplat::VK_DOWN,
     kplat::VK_SPACE,
     0,
     {'1', '2', '3', '4', '5'},
     kplat::VK_NEXT,
     kplat::VK_PRIOR},
    {'A',
     'D',
     'W',
     'S',
     kplat::VK_LCONTROL,
     kplat::VK_TAB,
     {kplat::VK_F4, kplat::VK_F5, kplat::VK_F5 + 1, kplat::VK_F5 + 2, kplat::VK_F8},
     'E',
     'Q'},
};

}  // namespace bulwark
