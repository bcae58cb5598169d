#include <gtest/gtest.h>

#include "game_random.h"

namespace bulwark {
namespace {

TEST(GameRandom, StartsAt29377AndStepsAsParkMiller) {
    resetGameRandomToProgramStart();
    EXPECT_EQ(gGameRandom, 29377);
    EXPECT_EQ(gEffectSeed, 29377u);
    EXPECT_EQ(gameRandom(), 493739239);  // 29377 * 16807, below the modulus
    // Schrage's branch: the same as the exact product modulo 2^31 - 1.
    int32_t state = 493739239;
    const int64_t exact = (int64_t{493739239} * 16807) % 2147483647;
    EXPECT_EQ(nextRandom(state), exact);
    for (int i = 0; i < 1000; ++i) {
        const int64_t expected = (int64_t{state} * 16807) % 2147483647;
        ASSERT_EQ(nextRandom(state), expected);
    }
    // The largest state stays inside the range.
    state = 2147483646;
    EXPECT_EQ(nextRandom(state), (int64_t{2147483646} * 16807) % 2147483647);
}

TEST(EffectSeed, TheFirstEffectDrawsTheSecondValueAfterTheStartSeed) {
    resetGameRandomToProgramStart();
    const uint32_t second = ((29377u * 22695477u + 1u) >> 16) & 0x7FFF;
    EXPECT_EQ(nextEffectSeed(), second);
    EXPECT_NE(second, 29377u);
    EXPECT_EQ(gGameRandom, 29377);  // effects leave the game's state alone
}

}  // namespace
}  // namespace bulwark
