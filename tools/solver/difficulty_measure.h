// difficulty_measure.h - how hard a level is for a player who reacts late.
//
// A solution replay wins a level with perfect timing. The measure plays the
// solution's intent instead: the replay cut into its runs of held keys, each run
// a goal (a drive ends where the solution's tank was at the run's end, facing the
// same way; a wait or a shot lasts as long as it did), and the next run begun
// only some steps after the goal is met: the player's reaction delay, with a
// random jitter on top. Where the enemies punish slowness the late player loses
// or comes home with few hit points; where they do not it wins as the solution
// did. Every trial is a real mission on the gameplay library.
#pragma once

#include <cstdint>
#include <vector>

#include "headless_game.h"
#include "replay_file.h"

namespace bulwark {

struct MeasureOptions {
    // The reaction delays tried, in game steps (a game step is 26 ms).
    std::vector<uint32_t> delays{2, 4, 6, 8};
    uint32_t jitter = 2;          // up to this many more steps, drawn anew for every run
    uint32_t trialsPerDelay = 5;  // each with its own jitter draws
};

struct LevelDifficulty {
    uint32_t trials = 0;
    uint32_t wins = 0;
    uint32_t killed = 0;  // trials in which the tank was destroyed
    // Of all trials, the mean of the lowest hit points the tank had (0 for a
    // destroyed tank), in per cent of its full hit points. A trial that comes to
    // the end of the goals alive but without the victory (a shot that missed
    // left an enemy) counts with what it kept: the measure is of the danger.
    double hitPointsLeftPercent = 0;
    // Of all trials, the mean share of the solution's steps a destroyed tank lived
    // through (a tank not destroyed counts 100), in per cent.
    double survivedPercent = 0;
    // Mean game steps of the won trials (0 when none was won).
    double winSteps = 0;

    // One figure, 0 (nothing hurts a late player) to 100 (it dies at once): 100
    // less the mean of the hit points left and the share survived.
    double difficulty() const { return 100.0 - (hitPointsLeftPercent + survivedPercent) / 2; }
};

// Plays the solution's intent late, `options` trials; map is the level's map.
// The program-wide start state is put back before every trial (from the replay).
LevelDifficulty measureDifficulty(const HeadlessGame& game, const Replay& solution, const std::vector<uint8_t>& map,
                                  const MeasureOptions& options);

}  // namespace bulwark
