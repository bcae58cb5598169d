#include "solution_search.h"
#include "kplat/keys.h"
#include "player_controls.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "active_mission.h"
#include "replay_playback.h"
#include "state_hash.h"
#include "units.h"

namespace bulwark {

namespace {

// One player's choices; with two players a choice is a first player's choice
// plus SINGLE_ACTIONS times one of the SECOND_PLAYER_MODES.
constexpr int SINGLE_ACTIONS = 10;
constexpr int SECOND_PLAYER_MODES = 3;  // nothing, the same as the first player, fire
constexpr int ACTION_COUNT = SINGLE_ACTIONS * SECOND_PLAYER_MODES;

int actionCount(int players) { return players == 2 ? ACTION_COUNT : SINGLE_ACTIONS; }

KeyMask playerActionKeys(const PlayerControls& keys, int action) {
    const int32_t arrows[4] = {keys.left, keys.right, keys.up, keys.down};
    const KeyMask fire = missionKeyBit(keys.fire);
    if (action == 0) return 0;
    if (action <= 4) return missionKeyBit(arrows[action - 1]);
    if (action <= 8) return static_cast<KeyMask>(missionKeyBit(arrows[action - 5]) | fire);
    return fire;
}

KeyMask actionKeys(int action) {
    const int first = action % SINGLE_ACTIONS;
    const int mode = action / SINGLE_ACTIONS;
    KeyMask keys = playerActionKeys(PLAYER_CONTROLS[0], first);
    if (mode == 1) keys |= playerActionKeys(PLAYER_CONTROLS[1], first);
    if (mode == 2) keys |= missionKeyBit(PLAYER_CONTROLS[1].fire);
    return keys;
}

// The runs of a sequence of choices, cut at steps.
std::vector<ReplayRun> runsOf(const std::vector<uint8_t>& actions, int hold, uint32_t steps) {
    std::vector<ReplayRun> runs;
    uint32_t left = steps;
    for (uint8_t a : actions) {
        if (left == 0) break;
        uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(hold), left);
        left -= n;
        const KeyMask keys = actionKeys(a);
        while (n > 0) {
            if (!runs.empty() && runs.back().keys == keys && runs.back().steps < UINT16_MAX) {
                const uint32_t add = std::min<uint32_t>(n, UINT16_MAX - runs.back().steps);
                runs.back().steps = static_cast<uint16_t>(runs.back().steps + add);
                n -= add;
            } else {
                runs.push_back({keys, 0});
            }
        }
    }
    return runs;
}

// Cells of the grid from which a shot flies to the target cell: along its row
// and column until a wall or a structure. The structure's own cell counts (the
// way there shoots it away, and every hit on it brings the goal nearer); the
// cells behind it do not, where a shot would only hit the structure.
void markFiringCells(const World& w, int32_t tx, int32_t ty, bool (&goal)[TILE_COUNT]) {
    goal[ty * GRID_SIZE + tx] = true;
    for (int d = 0; d < 4; ++d) {
        for (int32_t x = tx + DIR_DX[d], y = ty + DIR_DY[d]; !w.wallAt(x, y); x += DIR_DX[d], y += DIR_DY[d]) {
            goal[y * GRID_SIZE + x] = true;
            if (w.structureAt(x, y)) break;
        }
    }
}

// The cost of the cheapest way in cells from (sx, sy) to a goal cell: a floor
// cell costs 1, a structure in the way 1 more for every 50 hit points it has left
// (it has to be shot first, and every hit on it brings the goal nearer), walls
// stop.
// A large number when no goal can be reached.
int distanceToGoal(const World& w, int32_t sx, int32_t sy, const bool (&goal)[TILE_COUNT]) {
    constexpr int FAR = 1000;
    if (!World::insideGrid(sx, sy)) return FAR;
    int dist[TILE_COUNT];
    bool done[TILE_COUNT] = {};
    std::fill(std::begin(dist), std::end(dist), FAR);
    dist[sy * GRID_SIZE + sx] = 0;
    for (;;) {
        int c = -1;
        for (int i = 0; i < TILE_COUNT; ++i)
            if (!done[i] && dist[i] < FAR && (c < 0 || dist[i] < dist[c])) c = i;
        if (c < 0) return FAR;
        if (goal[c]) return dist[c];
        done[c] = true;
        const int32_t x = c % GRID_SIZE, y = c / GRID_SIZE;
        for (int d = 0; d < 4; ++d) {
            const int32_t nx = x + DIR_DX[d], ny = y + DIR_DY[d];
            if (w.wallAt(nx, ny)) continue;
            const int n = ny * GRID_SIZE + nx;
            const Structure* s = w.structureAt(nx, ny);
            const int cost = dist[c] + (s ? 1 + (s->hitPoints + 49) / 50 : 1);
            if (cost < dist[n]) dist[n] = cost;
        }
    }
}

struct Judgement {
    double score = 0;
    std::array<int, 5> key{};  // for keeping one candidate per situation
};

Judgement judge(const ActiveMission& m, const SearchOptions& options) {
    const World& w = *m.world();
    const PlayerTank& tank = m.playerTanks[0];
    bool goal[TILE_COUNT] = {};
    int remaining = 0, targetHitPoints = 0, enemyHitPoints = 0;
    const auto target = [&](int32_t cx, int32_t cy, int32_t hp, bool shoot) {
        ++remaining;
        targetHitPoints += hp > 0 ? hp : 0;
        if (shoot)
            markFiringCells(w, cx, cy, goal);
        else
            goal[cy * GRID_SIZE + cx] = true;
    };
    for (ListNode* n = w.enemies.head; n; n = n->next) {
        auto* e = static_cast<const EnemyTank*>(n);
        enemyHitPoints += e->hitPoints > 0 ? e->hitPoints : 0;
        if (m.objective == DestroyAllEnemies || (m.objective == DestroyMarkedEnemies && e->marked))
            target((e->x + 21) / TILE_SIZE, (e->y + 21) / TILE_SIZE, e->hitPoints, true);
    }
    // Candidates that differ only in the blocks they have shot at are told apart
    // (the beam keeps one per key), so a block half shot away on the way to a
    // target is not lost to a candidate that waited.
    int blockHitPoints = 0;
    for (ListNode* n = w.structures.head; n; n = n->next) {
        auto* s = static_cast<const Structure*>(n);
        if (s->kind == STRUCTURE_BLOCK && s->intact) blockHitPoints += s->hitPoints > 0 ? s->hitPoints : 0;
    }
    if (m.objective == DestroyAllStructures) {
        for (ListNode* n = w.structures.head; n; n = n->next) {
            auto* s = static_cast<const Structure*>(n);
            if (s->kind != STRUCTURE_BLOCK) target(s->cellX, s->cellY, s->hitPoints, true);
        }
    }
    if (m.objective == CollectAllItems) {
        for (ListNode* n = w.items.head; n; n = n->next) {
            auto* i = static_cast<const Item*>(n);
            target(i->cellX, i->cellY, 0, false);
        }
    }
    if (remaining == 0 && m.exitRequired) {
        for (ListNode* n = w.portals.head; n; n = n->next) {
            auto* p = static_cast<const Structure*>(n);
            goal[p->cellY * GRID_SIZE + p->cellX] = true;
        }
    }
    const int32_t cx = (tank.x + 21) / TILE_SIZE, cy = (tank.y + 21) / TILE_SIZE;
    int distance = distanceToGoal(w, cx, cy, goal);
    Judgement j;
    // Every enemy left is a danger to the tank, the targets most of all.
    // Ammunition is worth the damage it can do, a little (shots that miss cost).
    double firepower = 0;
    for (int32_t w = 1; w < PLAYER_WEAPON_COUNT; ++w) firepower += tank.ammunition[w] * PROJECTILE_DAMAGE[w];
    int32_t hitPoints = tank.hitPoints;
    int32_t shield = tank.shield;
    // Two players: the nearer tank counts for the way, both for their strength.
    const PlayerTank& second = m.playerTanks[1];
    const bool two = m.playerCount == 2 && second.active;
    if (two) {
        distance =
            std::min(distance, distanceToGoal(w, (second.x + 21) / TILE_SIZE, (second.y + 21) / TILE_SIZE, goal));
        for (int32_t w = 1; w < PLAYER_WEAPON_COUNT; ++w) firepower += second.ammunition[w] * PROJECTILE_DAMAGE[w];
        hitPoints += second.hitPoints;
        shield += second.shield;
    }
    j.score = -4000.0 * remaining - 4.0 * targetHitPoints - options.enemyWeight * enemyHitPoints - 40.0 * distance +
              options.tankWeight * hitPoints + 2.0 * shield + 0.3 * firepower - options.blockWeight * blockHitPoints;
    if (m.teleportOut < 31) j.score += 1e6;
    const int32_t place = two ? (tank.x / 6) * 1000 + second.x / 6 : tank.x / 6;
    const int32_t row = two ? (tank.y / 6) * 1000 + second.y / 6 : tank.y / 6;
    j.key = {place, row, tank.direction, remaining, (targetHitPoints + enemyHitPoints + blockHitPoints) / 25};
    return j;
}

struct Candidate {
    std::vector<uint8_t> actions;
    double score = 0;
};

struct Played {
    int32_t status = Playing;
    uint32_t steps = 0;
    bool alive = true;
    Judgement judgement;
};

// The keys of the step being played, set by the search.
class HeldKeys : public StepInput {
public:
    void beginStep(int32_t) override {}
    bool keyDown(int32_t virtualKey) override { return (keys & missionKeyBit(virtualKey)) != 0; }
    KeyMask keys = 0;
};

// Plays candidates on the real mission, each from the level's start: the
// mission cannot be copied, and playing a prefix again costs microseconds a step.
class Simulator {
public:
    Simulator(const HeadlessGame& game, const Replay& level, const std::vector<uint8_t>& map,
              const SearchOptions& options)
        : game_(game), level_(level), map_(map), hold_(options.hold), options_(options) {}

    std::array<Played, ACTION_COUNT> playChildren(const std::vector<uint8_t>& parent) {
        std::array<Played, ACTION_COUNT> out{};
        for (int a = 0; a < actionCount(options_.players); ++a) out[static_cast<std::size_t>(a)] = play(parent, a);
        return out;
    }

private:
    Played play(const std::vector<uint8_t>& parent, int last) {
        Played played;
        played.alive = false;
        HeldKeys held;
        GameServices services = game_.services();
        services.stepInput = &held;
        ActiveMission mission(services);
        if (beginReplayMission(mission, level_, map_.data(), map_.size()) != ReplayError::None) return played;
        tick_ = 10000;
        uint32_t steps = 0;
        for (std::size_t i = 0; i <= parent.size() && mission.status == Playing; ++i) {
            held.keys = actionKeys(i < parent.size() ? parent[i] : last);
            for (int h = 0; h < hold_ && mission.status == Playing; ++h) step(mission, steps);
        }
        played.status = mission.status;
        played.steps = steps;
        const PlayerTank& tank = mission.playerTanks[0];
        played.alive = mission.status != Failed && tank.active && tank.hitPoints > 0;
        // Two players finish together: a candidate that loses a tank is dropped.
        const PlayerTank& second = mission.playerTanks[1];
        if (mission.playerCount == 2) played.alive = played.alive && second.active && second.hitPoints > 0;
        if (played.alive) played.judgement = judge(mission, options_);
        return played;
    }

    void step(ActiveMission& mission, uint32_t& steps) {
        tick_ += GAME_STEP_MS + 1;
        mission.frame(tick_);
        ++steps;
    }

    const HeadlessGame& game_;
    const Replay& level_;
    const std::vector<uint8_t>& map_;
    int hold_;
    const SearchOptions& options_;
    uint32_t tick_ = 10000;
};

// Prints where the best candidate of a lost search stands (SOLVER_TRACE).
void describeEnd(const HeadlessGame& game, const Replay& level, const std::vector<uint8_t>& map,
                 const std::vector<uint8_t>& actions, int hold) {
    HeldKeys held;
    GameServices services = game.services();
    services.stepInput = &held;
    ActiveMission mission(services);
    if (beginReplayMission(mission, level, map.data(), map.size()) != ReplayError::None) return;
    uint32_t tick = 10000;
    for (uint8_t a : actions) {
        held.keys = actionKeys(a);
        for (int h = 0; h < hold && mission.status == Playing; ++h) mission.frame(tick += GAME_STEP_MS + 1);
    }
    const World& w = *mission.world();
    const PlayerTank& t = mission.playerTanks[0];
    std::fprintf(stderr, "tank at (%d, %d) hp %d shield %d weapon %d status %d\n", t.x, t.y, t.hitPoints, t.shield,
                 t.selectedWeapon, mission.status);
    for (ListNode* n = w.structures.head; n; n = n->next) {
        auto* st = static_cast<const Structure*>(n);
        std::fprintf(stderr, "structure %d at (%d, %d) hp %d intact %d\n", st->kind, st->cellX, st->cellY,
                     st->hitPoints, st->intact);
    }
    for (ListNode* n = w.enemies.head; n; n = n->next) {
        auto* e = static_cast<const EnemyTank*>(n);
        std::fprintf(stderr, "enemy %d at (%d, %d) hp %d marked %d\n", e->kind, e->x, e->y, e->hitPoints, e->marked);
    }
    for (ListNode* n = w.items.head; n; n = n->next) {
        auto* i = static_cast<const Item*>(n);
        std::fprintf(stderr, "item %d at (%d, %d)\n", i->kind, i->cellX, i->cellY);
    }
}

}  // namespace

PlayedReplay playSolution(const HeadlessGame& game, const Replay& replay, const std::vector<uint8_t>& map) {
    ReplayPlayback playback(replay);
    GameServices services = game.services();
    services.stepInput = &playback;
    ActiveMission mission(services);
    PlayedReplay out;
    out.result.error = beginReplayMission(mission, replay, map.data(), map.size());
    if (out.result.error != ReplayError::None) return out;
    out.maxHitPoints = mission.playerTanks[0].maxHitPoints();
    out.lowestHitPoints = mission.playerTanks[0].hitPoints;
    uint32_t tick = 10000;
    while (!playback.done() && (mission.status == Playing || mission.status == Help)) {
        tick += GAME_STEP_MS + 1;
        if (mission.frame(tick) == SKIP_MISSION) break;
        out.lowestHitPoints = std::min(out.lowestHitPoints, mission.playerTanks[0].hitPoints);
    }
    out.result = replayResultOf(mission, replay, playback.stepsPlayed());
    out.end = captureMissionStart();
    return out;
}

MissionStartState skippedLevelEnd(const HeadlessGame& game, const std::vector<uint8_t>& map,
                                  const MissionStartState& start) {
    restoreMissionStart(start);
    ActiveMission mission(game.services());
    if (mission.loadMapData(map.data(), map.size())) mission.start();
    return captureMissionStart();
}

SearchResult searchSolution(const HeadlessGame& game, const std::string& campaign, int32_t levelIndex,
                            const std::vector<uint8_t>& map, const MissionStartState& start,
                            const SearchOptions& options) {
    const auto began = std::chrono::steady_clock::now();
    SearchResult result;
    Replay level;
    level.campaign = campaign;
    level.levelIndex = levelIndex;
    level.start = start;
    level.outcome = Victory;
    level.playerCount = static_cast<uint8_t>(options.players == 2 ? 2 : 1);
    {
        ActiveMission probe(game.services());
        probe.loadMapData(map.data(), map.size());
        level.mapChecksum = probe.mapChecksum;
    }
    Simulator simulator(game, level, map, options);

    std::vector<Candidate> beam{Candidate{}};
    // A search that has not found a better candidate for this many rounds is lost.
    constexpr std::size_t PATIENCE = 100;
    double bestScore = -1e18;
    std::size_t bestRound = 0;
    const std::size_t rounds = options.maxSteps / static_cast<uint32_t>(options.hold);
    for (std::size_t round = 0; round < rounds && !beam.empty(); ++round) {
        std::vector<Candidate> next;
        std::map<std::array<int, 5>, std::size_t> seen;
        const Candidate* best = nullptr;
        uint32_t bestSteps = UINT32_MAX;
        std::vector<Candidate> winners;
        for (const Candidate& parent : beam) {
            const std::array<Played, ACTION_COUNT> children = simulator.playChildren(parent.actions);
            for (int a = 0; a < actionCount(options.players); ++a) {
                Candidate child{parent.actions, 0};
                child.actions.push_back(static_cast<uint8_t>(a));
                const Played& played = children[static_cast<std::size_t>(a)];
                ++result.candidates;
                if (played.status == Victory) {
                    if (played.steps < bestSteps) {
                        bestSteps = played.steps;
                        winners.assign(1, child);
                    }
                    continue;
                }
                if (!played.alive) continue;
                child.score = played.judgement.score;
                auto [at, added] = seen.try_emplace(played.judgement.key, next.size());
                if (added)
                    next.push_back(std::move(child));
                else if (next[at->second].score < child.score)
                    next[at->second] = std::move(child);
            }
        }
        if (!winners.empty()) best = &winners.front();
        if (best) {
            level.stepCount = bestSteps;
            level.runs = runsOf(best->actions, options.hold, bestSteps);
            const PlayedReplay check = playSolution(game, level, map);
            level.finalStateHash = check.result.finalStateHash;
            result.won = check.result.outcome == Victory && check.result.steps == bestSteps;
            result.replay = level;
            break;
        }
        std::sort(next.begin(), next.end(), [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
        if (next.size() > static_cast<std::size_t>(options.beam)) next.resize(static_cast<std::size_t>(options.beam));
        if (!next.empty() && next.front().score > bestScore) {
            bestScore = next.front().score;
            bestRound = round;
        }
        if (std::getenv("SOLVER_TRACE") && round % 25 == 0 && !next.empty())
            std::fprintf(stderr, "round %zu: %zu candidates, best score %.0f\n", round, next.size(),
                         next.front().score);
        beam = std::move(next);
        if (round - bestRound > PATIENCE) break;
    }
    // Where a lost search ended, out of patience or of steps.
    if (!result.won && std::getenv("SOLVER_TRACE") && !beam.empty())
        describeEnd(game, level, map, beam.front().actions, options.hold);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return result;
}

}  // namespace bulwark
