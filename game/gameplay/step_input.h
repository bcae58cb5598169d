// step_input.h - the keys of one game step, watched or supplied from outside.
//
// The mission reads its keys once per game step (Escape, L and F1 in every status,
// the arrows, 1 to 5 and Space while it plays). With a StepInput in the
// GameServices every one of those reads goes through it: a recorder passes them on
// to the keyboard and notes what was held, a player answers them from a replay.
// Both keep a step's keys as a bit mask over MISSION_KEYS.
#pragma once

#include <cstdint>

#include "game_services.h"
#include "kplat/keys.h"

namespace bulwark {

// The keys the mission reads, in the order of their bits in a step's key mask
// (Page Down and Page Up step through the weapons).
inline constexpr int32_t MISSION_KEYS[] = {
    kplat::VK_LEFT, kplat::VK_RIGHT,  kplat::VK_UP, kplat::VK_DOWN, kplat::VK_SPACE, '1', '1' + 1, '1' + 2, '1' + 3,
    '1' + 4,        kplat::VK_ESCAPE, 'L',          kplat::VK_F1,
};
inline constexpr int32_t MISSION_KEY_COUNT = sizeof MISSION_KEYS / sizeof MISSION_KEYS[0];
using KeyMask = uint16_t;
// Every bit that names a mission key.
inline constexpr KeyMask MISSION_KEY_BITS = static_cast<KeyMask>((1u << MISSION_KEY_COUNT) - 1);

// The bit of a mission key in a key mask; 0 for any other key.
constexpr KeyMask missionKeyBit(int32_t virtualKey) {
    for (int32_t i = 0; i < MISSION_KEY_COUNT; ++i)
        if (MISSION_KEYS[i] == virtualKey) return static_cast<KeyMask>(1u << i);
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
