/*
 * Advances two separate integer states, one for the game and one for effect seeds. Start-up and
 * reset share one path: the seed goes back to its constant, is drawn once, and that draw becomes
 * the game state.
 */
#include "game_random.h"

namespace bulwark {

namespace {

// The global set-up draws the first effect seed and starts GameRandom at it.
int32_t programStartRandom() {
    gEffectSeed = EFFECT_SEED_START;
    return static_cast<int32_t>(nextEffectSeed());
}

}  // namespace

uint32_t gEffectSeed = EFFECT_SEED_START;
int32_t gGameRandom = programStartRandom();

int32_t nextRandom(int32_t& state) {
    constexpr int32_t multiplier = 16807;
    constexpr int32_t modulus = 2147483647;
    constexpr int32_t quotient = 127773;  // modulus / multiplier
    constexpr int32_t remainder = 2836;   // modulus % multiplier
    if (state <= quotient) {
        state = static_cast<int32_t>((static_cast<int64_t>(state) * multiplier) % modulus);
    } else {
        // Splitting the state keeps the products within 32 bits: 127774 gives hi 1 and lo 1, so t
        // = 16807 - 2836 = 13971.
        const int32_t hi = state / quotient;
        const int32_t lo = state % quotient;
        int32_t t = multiplier * lo - remainder * hi;
        if (t <= 0) t += modulus;
        state = t;
    }
    return state;
}

uint32_t nextEffectSeed() {
    gEffectSeed = ((gEffectSeed * 22695477u + 1u) >> 16) & 0x7FFFu;
    return gEffectSeed;
}

void resetGameRandomToProgramStart() { gGameRandom = programStartRandom(); }

}  // namespace bulwark
