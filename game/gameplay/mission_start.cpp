/*
 * Copies the three globals out as one value and writes such a value back unchanged.
 */
#include "mission_start.h"

#include "game_random.h"
#include "world.h"

namespace bulwark {

// The initialisers go by position and must follow the field order of MissionStartState.
MissionStartState captureMissionStart() { return {gGameRandom, gEffectSeed, gWorldAnimationCounter}; }

void restoreMissionStart(const MissionStartState& state) {
    gGameRandom = state.gameRandom;
    gEffectSeed = state.effectSeed;
    gWorldAnimationCounter = state.animationCounter;
}

}  // namespace bulwark
