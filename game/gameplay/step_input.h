// step_input.h - the keys of one game step, watched or supplied from outside.
//
// The mission reads its keys once per game step (Escape, L and F1 in every status,
// each player's keys while it plays, player_controls.h). With a StepInput in the
// GameServices every one of those reads goes through it: a recorder passes them on
// to the keyboard and notes what was held, a player answers them from a replay.
// Both keep a step's keys as a bit mask over MISSION_KEYS.
#pragma once

#include <cstdint>

#include "game_services.h"
#include "kplat/keys.h"
#include "player_controls.h"

namespace bulwark {

// The keys the mission reads, in the order of their bits in a step's key mask:
// the first player's and the mission's own keys (the first 13 are all that
// replays of format version 1 hold), Page Down and Page Up (the first player
// steps through the weapons), then the second player's keys.
inline constexpr int32_t MISSION_KEYS[] = {
    PLAYER_CONTROLS[0].left,
    PLAYER_CONTROLS[0].right,
    PLAYER_CONTROLS[0].up,
    PLAYER_CONTROLS[0].down,
    PLAYER_CONTROLS[0].fire,
    PLAYER_CONTROLS[0].weapons[0],
    PLAYER_CONTROLS[0].weapons[1],
    PLAYER_CONTROLS[0].weapons[2],
    PLAYER_CONTROLS[0].weapons[3],
    PLAYER_CONTROLS[0].weapons[4],
    kplat::VK_ESCAPE,
    'L',
    kplat::VK_F1,
    PLAYER_CONTROLS[0].nextWeapon,
    PLAYER_CONTROLS[0].previousWeapon,
    PLAYER_CONTROLS[1].left,
    PLAYER_CONTROLS[1].right,
    PLAYER_CONTROLS[1].up,
    PLAYER_CONTROLS[1].down,
    PLAYER_CONTROLS[1].fire,
    PLAYER_CONTROLS[1].fireAlternative,
    PLAYER_CONTROLS[1].weapons[0],
    PLAYER_CONTROLS[1].weapons[1],
    PLAYER_CONTROLS[1].weapons[2],
    PLAYER_CONTROLS[1].weapons[3],
    PLAYER_CONTROLS[1].weapons[4],
    PLAYER_CONTROLS[1].nextWeapon,
    PLAYER_CONTROLS[1].previousWeapon,
};
inline constexpr int32_t MISSION_KEY_COUNT = sizeof MISSION_KEYS / sizeof MISSION_KEYS[0];
using KeyMask = uint32_t;
static_assert(MISSION_KEY_COUNT <= 32, "a key mask holds a bit per mission key");
// Every bit that names a mission key.
inline constexpr KeyMask MISSION_KEY_BITS = static_cast<KeyMask>((uint64_t{1} << MISSION_KEY_COUNT) - 1);
// The bits of the keys replays of format version 1 hold (up to F1).
inline constexpr KeyMask MISSION_KEY_BITS_V1 = static_cast<KeyMask>((1u << 13) - 1);

// The bit of a mission key in a key mask; 0 for any other key.
constexpr KeyMask missionKeyBit(int32_t virtualKey) {
    for (int32_t i = 0; i < MISSION_KEY_COUNT; ++i)
        if (MISSION_KEYS[i] == virtualKey && virtualKey != 0) return static_cast<KeyMask>(1u << i);
    return 0;
}

class StepInput {
public:
    virtual ~StepInput() = default;
    // A game step begins; status is the mission's status before its keys are read.
    virtual void beginStep(int32_t status) = 0;
    // Whether the key is held in the current step.
    virtual bool keyDown(int32_t virtualKey) = 0;
};

// The one way the mission asks for a key: through the StepInput when there is
// one, else through the key seam (false when there is neither).
bool missionKeyDown(const GameServices& services, int32_t virtualKey);

}  // namespace bulwark
