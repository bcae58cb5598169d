// game_random.h - the gameplay's two random generators.
//
// GameRandom is the one Park-Miller state of the whole game: it starts at 29377
// and is never reseeded, so the same calls replay the same mission. EffectSeed is a
// linear congruential state from which each visual effect takes the seed of a local
// Park-Miller state, so effects never disturb GameRandom.
#pragma once

#include <cstdint>

namespace bulwark {

// The game's random state (29377 at program start).
extern int32_t gGameRandom;
// The effects' seed state (29377 at program start, after the first draw).
extern uint32_t gEffectSeed;

inline constexpr int32_t GAME_RANDOM_START = 29377;
inline constexpr uint32_t EFFECT_SEED_START = 1376312589u;

// Advances a Park-Miller minimal standard state (multiplier 16807, modulus 2^31 - 1,
// Schrage's decomposition) and returns the new state.
int32_t nextRandom(int32_t& state);

// Advances gEffectSeed: ((seed * 22695477 + 1) mod 2^32 >> 16) & 0x7FFF.
uint32_t nextEffectSeed();

// One value drawn from gGameRandom.
inline int32_t gameRandom() { return nextRandom(gGameRandom); }

// Puts both generators back to their program-start values (as after the global
// set-up: EffectSeed drawn once from 1376312589, GameRandom set to that value).
void resetGameRandomToProgramStart();

}  // namespace bulwark
