#include "difficulty_measure.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "active_mission.h"
#include "kplat/keys.h"
#include "replay_playback.h"
#include "units.h"

namespace bulwark {

namespace {

// One run of the solution as a goal: its keys, how long it lasted and where the
// solution's tank stood when it ended.
struct Goal {
    KeyMask keys = 0;
    uint32_t steps = 0;
    int32_t arrow = -1;  // the direction driven (0 up, 1 right, 2 down, 3 left), -1 for none
    bool drove = false;  // whether the solution's tank moved in the run (else it is a wait)
    int32_t x = 0, y = 0;
    // Steps the solution held the keys on after its tank first stood where the run
    // ended (a drive's last cell step is finished before the next run begins).
    uint32_t slack = 0;
};

constexpr int32_t ARROW_KEYS[4] = {kplat::VK_UP, kplat::VK_RIGHT, kplat::VK_DOWN, kplat::VK_LEFT};

int32_t arrowOf(KeyMask keys) {
    for (int32_t d = 0; d < 4; ++d)
        if (keys & missionKeyBit(ARROW_KEYS[d])) return d;
    return -1;
}

// Whether a tank at (x, y) has come as far as the drive's end.
bool reached(const Goal& goal, int32_t x, int32_t y) {
    switch (goal.arrow) {
        case 0: return y <= goal.y;
        case 1: return x >= goal.x;
        case 2: return y >= goal.y;
        default: return x <= goal.x;
    }
}

// A mission stepped one game step per frame, as the replays are played.
void stepOnce(ActiveMission& mission, uint32_t& tick) {
    tick += GAME_STEP_MS + 1;
    mission.frame(tick);
}

bool playing(const ActiveMission& mission) { return mission.status == Playing || mission.status == Help; }

std::vector<Goal> goalsOf(const HeadlessGame& game, const Replay& solution, const std::vector<uint8_t>& map) {
    std::vector<Goal> goals;
    ReplayPlayback playback(solution);
    GameServices services = game.services();
    services.stepInput = &playback;
    ActiveMission mission(services);
    if (beginReplayMission(mission, solution, map.data(), map.size()) != ReplayError::None) return goals;
    uint32_t tick = 10000;
    struct Place {
        int32_t x, y, direction;
    };
    std::vector<Place> places;
    for (const ReplayRun& run : solution.runs) {
        places.clear();
        const int32_t x = mission.playerTanks[0].x, y = mission.playerTanks[0].y;
        for (uint32_t i = 0; i < run.steps && playing(mission); ++i) {
            stepOnce(mission, tick);
            const PlayerTank& tank = mission.playerTanks[0];
            places.push_back({tank.x, tank.y, tank.direction});
        }
        const PlayerTank& tank = mission.playerTanks[0];
        Goal goal{run.keys, run.steps, arrowOf(run.keys), tank.x != x || tank.y != y, tank.x, tank.y};
        for (std::size_t i = 0; i < places.size(); ++i) {
            if (places[i].direction == goal.arrow && reached(goal, places[i].x, places[i].y)) {
                goal.slack = static_cast<uint32_t>(places.size() - 1 - i);
                break;
            }
        }
        goals.push_back(goal);
        if (!playing(mission)) break;
    }
    return goals;
}

// A small generator of its own for the jitter: the game's generators stay the
// game's.
uint32_t nextJitter(uint32_t& state) {
    state = state * 1103515245u + 12345u;
    return state >> 16;
}

// Where the enemy tanks were in a past step, as the late player saw them.
struct Sighting {
    int32_t count = 0;
    int32_t x[RECORD_LIST_LIMIT] = {}, y[RECORD_LIST_LIMIT] = {};
};

// The player: follows the goals in turn, each after its reaction delay once the
// one before is met, and fights what it saw: an enemy on its lane (as it stood
// `delay` steps ago) with no wall between is turned to and shot at until it is
// gone from there; the goals wait meanwhile.
class LatePlayer : public StepInput {
public:
    LatePlayer(const std::vector<Goal>& goals, uint32_t delay, uint32_t jitter, uint32_t seed)
        : goals_(goals), delay_(delay), jitter_(jitter), seed_(seed), seen_(delay + 1) {}

    void watch(const ActiveMission* mission) { mission_ = mission; }

    void beginStep(int32_t) override {
        keys_ = 0;
        if (!mission_) return;
        const PlayerTank& tank = mission_->playerTanks[0];
        note(*mission_->world());
        const int32_t enemy = enemyOnLane(*mission_->world(), tank);
        keys_ = planKeys(tank);
        // Driving it shoots at an enemy ahead and drives on; standing (where the
        // solution stood too) it turns to an enemy it saw on its lane and shoots.
        const KeyMask fire = missionKeyBit(kplat::VK_SPACE);
        if (enemy >= 0 && enemy == tank.direction) keys_ |= fire;
        const bool standing = goal_ >= goals_.size() || !goals_[goal_].drove;
        if (enemy >= 0 && standing)
            keys_ = tank.direction == enemy || tank.state == Moving ? fire : missionKeyBit(ARROW_KEYS[enemy]);
    }

    bool keyDown(int32_t virtualKey) override { return (keys_ & missionKeyBit(virtualKey)) != 0; }

private:
    // The keys of the goal at hand, after moving on to the next goal when this one
    // was met the reaction delay ago.
    KeyMask planKeys(const PlayerTank& tank) {
        if (goal_ >= goals_.size()) return 0;
        if (waiting_ == 0 && met(goals_[goal_], tank)) {
            const Goal& goal = goals_[goal_];
            waiting_ = 1 + (goal.drove ? goal.slack : 0) + delay_ + (jitter_ ? nextJitter(seed_) % (jitter_ + 1) : 0);
        }
        if (waiting_ > 0 && --waiting_ == 0) {
            ++goal_;
            inGoal_ = 0;
            stuck_ = 0;
            if (goal_ >= goals_.size()) return 0;
        }
        ++inGoal_;
        stuck_ = tank.x == lastX_ && tank.y == lastY_ ? stuck_ + 1 : 0;
        lastX_ = tank.x;
        lastY_ = tank.y;
        return goals_[goal_].keys;
    }

    void note(const World& world) {
        Sighting& now = seen_[step_++ % seen_.size()];
        now.count = 0;
        for (ListNode* n = world.enemies.head; n && now.count < RECORD_LIST_LIMIT; n = n->next) {
            auto* e = static_cast<const EnemyTank*>(n);
            if (!e->active) continue;
            now.x[now.count] = e->x;
            now.y[now.count] = e->y;
            ++now.count;
        }
    }

    // The direction of the nearest enemy seen on the tank's lane with no wall or
    // structure between, -1 for none. Seen `delay` steps ago (nothing before that).
    int32_t enemyOnLane(const World& world, const PlayerTank& tank) const {
        if (step_ <= delay_) return -1;
        const Sighting& then = seen_[(step_ - 1 - delay_) % seen_.size()];
        int32_t best = -1, bestDistance = 0;
        for (int32_t i = 0; i < then.count; ++i) {
            const int32_t dx = then.x[i] - tank.x, dy = then.y[i] - tank.y;
            int32_t d = -1;
            if (dy > -TILE_SIZE / 2 && dy < TILE_SIZE / 2 && dx != 0) d = dx > 0 ? 1 : 3;
            if (dx > -TILE_SIZE / 2 && dx < TILE_SIZE / 2 && dy != 0) d = dy > 0 ? 2 : 0;
            if (d < 0) continue;
            const int32_t distance = dx < 0 ? -dx : dx > 0 ? dx : dy < 0 ? -dy : dy;
            if (blockedBetween(world, tank.x + 21, tank.y + 21, then.x[i] + 21, then.y[i] + 21)) continue;
            if (best < 0 || distance < bestDistance) {
                best = d;
                bestDistance = distance;
            }
        }
        return best;
    }

    static bool blockedBetween(const World& world, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        const int32_t steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) / 6;
        for (int32_t i = 1; i < steps; ++i) {
            const int32_t px = x0 + (x1 - x0) * i / steps, py = y0 + (y1 - y0) * i / steps;
            const int32_t cx = px / TILE_SIZE, cy = py / TILE_SIZE;
            if (world.wallAt(cx, cy) || world.structureAt(cx, cy)) return true;
        }
        return false;
    }

    bool met(const Goal& goal, const PlayerTank& tank) const {
        if (goal.arrow < 0 || !goal.drove) return inGoal_ >= goal.steps;
        // A drive that cannot go on (a block not yet shot away, a tank in the way)
        // or takes far longer than the solution's is given up.
        if (inGoal_ > 2 * goal.steps + 30 || (inGoal_ > 3 && stuck_ >= 8)) return true;
        return tank.direction == goal.arrow && reached(goal, tank.x, tank.y);
    }

    const std::vector<Goal>& goals_;
    const uint32_t delay_, jitter_;
    uint32_t seed_;
    std::vector<Sighting> seen_;  // the last delay + 1 steps, a ring
    uint32_t step_ = 0;
    const ActiveMission* mission_ = nullptr;
    std::size_t goal_ = 0;
    uint32_t inGoal_ = 0, waiting_ = 0, stuck_ = 0;
    int32_t lastX_ = -1, lastY_ = -1;
    KeyMask keys_ = 0;
};

struct Trial {
    bool won = false;
    bool killed = false;
    uint32_t steps = 0;
    int32_t lowestHitPoints = 0;
};

Trial playLate(const HeadlessGame& game, const Replay& solution, const std::vector<uint8_t>& map,
               const std::vector<Goal>& goals, uint32_t delay, uint32_t jitter, uint32_t seed) {
    LatePlayer player(goals, delay, jitter, seed);
    GameServices services = game.services();
    services.stepInput = &player;
    ActiveMission mission(services);
    Trial trial;
    if (beginReplayMission(mission, solution, map.data(), map.size()) != ReplayError::None) return trial;
    player.watch(&mission);
    // Time enough for every goal's delays and a portal's teleport, no more.
    const uint32_t limit = solution.stepCount * 2 + static_cast<uint32_t>(goals.size()) * (delay + jitter) + 300;
    uint32_t tick = 10000;
    trial.lowestHitPoints = mission.playerTanks[0].hitPoints;
    while (playing(mission) && trial.steps < limit) {
        stepOnce(mission, tick);
        ++trial.steps;
        trial.lowestHitPoints = std::min(trial.lowestHitPoints, mission.playerTanks[0].hitPoints);
    }
    trial.won = mission.status == Victory;
    trial.killed = mission.status == Failed || mission.playerTanks[0].hitPoints <= 0;
    if (trial.killed) trial.lowestHitPoints = 0;
    return trial;
}

}  // namespace

LevelDifficulty measureDifficulty(const HeadlessGame& game, const Replay& solution, const std::vector<uint8_t>& map,
                                  const MeasureOptions& options) {
    LevelDifficulty out;
    const std::vector<Goal> goals = goalsOf(game, solution, map);
    if (goals.empty()) return out;
    int32_t maxHitPoints = 0;
    {
        ActiveMission probe(game.services());
        if (beginReplayMission(probe, solution, map.data(), map.size()) != ReplayError::None) return out;
        maxHitPoints = std::max(1, probe.playerTanks[0].maxHitPoints());
    }
    double hitPoints = 0, steps = 0, survived = 0;
    for (uint32_t delay : options.delays) {
        for (uint32_t t = 0; t < options.trialsPerDelay; ++t) {
            const Trial trial = playLate(game, solution, map, goals, delay, options.jitter, 7919u * (t + 1) + delay);
            ++out.trials;
            if (std::getenv("SOLVER_TRACE"))
                std::fprintf(stderr, "delay %u trial %u: %s after %u steps, lowest hit points %d\n", delay, t,
                             trial.won ? "won" : "lost", trial.steps, trial.lowestHitPoints);
            hitPoints += trial.lowestHitPoints > 0 ? trial.lowestHitPoints : 0;
            out.killed += trial.killed;
            survived +=
                trial.killed ? std::min(1.0, static_cast<double>(trial.steps) / std::max(1u, solution.stepCount)) : 1.0;
            if (trial.won) {
                ++out.wins;
                steps += trial.steps;
            }
        }
    }
    if (out.trials > 0) out.hitPointsLeftPercent = 100.0 * hitPoints / (out.trials * maxHitPoints);
    if (out.trials > 0) out.survivedPercent = 100.0 * survived / out.trials;
    if (out.wins > 0) out.winSteps = steps / out.wins;
    return out;
}

}  // namespace bulwark
