// solution_search.h - a beam search for a winning replay of a level, on the real
// game step.
//
// The player's choices are held keys: nothing, one of the four arrows with or
// without Space, or Space alone, each held for `hold` game steps (with two
// players, paired with a choice of the second player's, SearchOptions::players). Every
// candidate is played from the level's start through the gameplay library (the
// mission's frame with the keys supplied by a replay), and the best `beam`
// candidates of each round, judged by how much of the objective is left and how
// far the tank is from the next place to shoot from, go on to the next round.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "headless_game.h"
#include "replay_playback.h"

namespace bulwark {

struct SearchOptions {
    int beam = 32;
    int hold = 7;  // game steps a choice is held
    uint32_t maxSteps = 8000;
    // What the judgement values per hit point: of the player's tank, and of the
    // enemy tanks left (a low tank weight makes the search fight more).
    double tankWeight = 6.0;
    double enemyWeight = 2.5;
    // Per hit point of all blocks left. The way to a target already counts the
    // blocks on it; on a level full of crates a weight here makes the search
    // shoot crates, so it is 0 unless asked for.
    double blockWeight = 0;
    // 2: a two-player mission. Each choice is then also one of the second
    // player's: the same held keys as the first player's on its own keys, nothing,
    // or its fire key alone; the judgement takes both tanks.
    int players = 1;
};

struct SearchResult {
    bool won = false;
    Replay replay;            // the winning replay, complete (its hash included)
    uint64_t candidates = 0;  // missions played
    double seconds = 0;
};

// Searches a level whose map bytes are given; start is the program-wide state the
// level begins from (the end state of the level before it in a campaign).
SearchResult searchSolution(const HeadlessGame& game, const std::string& campaign, int32_t levelIndex,
                            const std::vector<uint8_t>& map, const MissionStartState& start,
                            const SearchOptions& options);

struct PlayedReplay {
    ReplayResult result;
    MissionStartState end;  // the program-wide state after the replay
    int32_t lowestHitPoints = 0;
    int32_t maxHitPoints = 0;
};

// Plays a replay through the library (the same run as playReplay), noting the
// player tank's lowest hit points and the state the next level starts from.
PlayedReplay playSolution(const HeadlessGame& game, const Replay& replay, const std::vector<uint8_t>& map);

// The program-wide state after a level skipped at once with L (its map read and
// the mission started, nothing played): where the next level starts when this
// one has no solution.
MissionStartState skippedLevelEnd(const HeadlessGame& game, const std::vector<uint8_t>& map,
                                  const MissionStartState& start);

}  // namespace bulwark
