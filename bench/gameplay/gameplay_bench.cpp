// Cost of one game step and one mission frame in a busy world: 20 enemy tanks,
// 50 shots in flight and full particle and explosion pools, drawn into the
// recording graphics double; with one player tank and with two. The pools are restored before every iteration; the
// restore alone is measured as the baseline.
#include <benchmark/benchmark.h>

#include <memory>

#include "active_mission.h"
#include "game_random.h"
#include "gameplay_fixture.h"

namespace bulwark::test {
namespace {

// These constant services keep input, waiting and the clock out of the timings, so a step neither
// blocks nor depends on when it runs.
bool noKeys(int32_t) { return false; }
void noSleep(uint32_t) {}
uint32_t zeroTime() { return 0; }

// A mission built once per benchmark and then rewound by restorePools before each iteration. Only
// the pools, teleportOut and the recorded calls and sounds are rewound; tanks and the rest of the
// world carry on from the previous iteration.
class BusyMission : public RecordingMissionHost {
public:
    explicit BusyMission(int32_t players = 1) {
        services.keyDown = noKeys;
        services.sleep = noSleep;
        services.idle = noSleep;
        services.multimediaTime = zeroTime;

        // Reset before the map is loaded, so that every benchmark starts from the same game random
        // state, whichever ran before it.
        resetGameRandomToProgramStart();
        MapBuilder map;
        map.start(6, 6).start(7, 8).structure(2, 3, 9).structure(33, 9, 3).item(ITEM_SHIELD, 2, 11);
        // Spreads the enemies over a grid of five columns and four rows: i = 7 gives 21, 5 and 4
        // as the first three arguments. Every third one, seven in all, is stationary.
        for (int i = 0; i < 20; ++i)
            map.enemy(14 + i % 19, 1 + (i % 5) * 2, 1 + (i / 5) * 3, i % 3 == 0 ? ENEMY_STATIONARY : 0);
        const auto bytes = map.bytes();
        mission = std::make_unique<ActiveMission>(services);
        mission->loadMapData(bytes.data(), bytes.size());
        // The player count has to be in place before start() is called.
        mission->playerCount = players;
        mission->start();
        mission->status = Playing;
        // These steps run before the pools are filled, so anything they leave in the pools is
        // overwritten below.
        for (int i = 0; i < TELEPORT_STEPS; ++i) mission->update();
        World& w = *mission->world();
        // Hit points are not part of the restored state, so they are made large enough to outlast
        // the many iterations; otherwise tanks could die and the load would shrink as the
        // benchmark runs.
        for (PlayerTank& tank : mission->playerTanks) tank.hitPoints = 1 << 30;
        for (ListNode* n = w.enemies.head; n; n = n->next) static_cast<EnemyTank*>(n)->hitPoints = 1 << 30;

        // A fixed seed of its own gives the same pool contents in every run. Braced initialisers
        // are evaluated left to right, so the order of the draws is fixed too; reordering fields
        // or loops changes the scene.
        int32_t state = 12345;
        for (Projectile& p : w.projectiles) {
            p = Projectile{nextRandom(state) % PROJECTILE_TYPE_COUNT,
                           60 + nextRandom(state) % 460,
                           60 + nextRandom(state) % 460,
                           nextRandom(state) & 3,
                           0,
                           100,
                           1,
                           &w};
        }
        for (Particle& p : w.particles) {
            p = Particle{float(nextRandom(state) % 580), float(nextRandom(state) % 580), 6.0f, 30,
                         nextRandom(state) % 360,        catalogue.explParticle01};
        }
        for (Explosion& e : w.explosions) {
            e = Explosion{catalogue.expl03,
                          KL_BLEND_ADD,
                          22,
                          64,
                          nextRandom(state) % 500,
                          nextRandom(state) % 500,
                          0,
                          nextRandom(state) % 5,
                          1};
        }
        // The snapshot is taken after all three pools are filled and before any measured step, so
        // it holds the full load.
        savedProjectiles = std::make_unique<Projectile[]>(PROJECTILE_POOL);
        savedParticles = std::make_unique<Particle[]>(PARTICLE_POOL);
        savedExplosions = std::make_unique<Explosion[]>(EXPLOSION_POOL);
        std::copy(w.projectiles, w.projectiles + PROJECTILE_POOL, savedProjectiles.get());
        std::copy(w.particles, w.particles + PARTICLE_POOL, savedParticles.get());
        std::copy(w.explosions, w.explosions + EXPLOSION_POOL, savedExplosions.get());
        // Room made up front keeps growth of the call list out of the first timed frames.
        gfx.calls.reserve(4096);
    }

    // Must run before each measured step or frame, which would otherwise start from pools the last
    // one had partly used up. Its own cost is inside those timings; subtract
    // BM_RestorePoolsBaseline to get the step alone.
    void restorePools() {
        World& w = *mission->world();
        std::copy(savedProjectiles.get(), savedProjectiles.get() + PROJECTILE_POOL, w.projectiles);
        std::copy(savedParticles.get(), savedParticles.get() + PARTICLE_POOL, w.particles);
        std::copy(savedExplosions.get(), savedExplosions.get() + EXPLOSION_POOL, w.explosions);
        mission->teleportOut = TELEPORT_STEPS;
        // Without clearing, the records would grow with the iteration count, and the draw call
        // counters would report a total instead of one frame.
        gfx.calls.clear();
        audio.played.clear();
    }

    std::unique_ptr<ActiveMission> mission;
    std::unique_ptr<Projectile[]> savedProjectiles;
    std::unique_ptr<Particle[]> savedParticles;
    std::unique_ptr<Explosion[]> savedExplosions;
};

void BM_RestorePoolsBaseline(benchmark::State& state) {
    BusyMission busy;
    for (auto _ : state) {
        busy.restorePools();
        benchmark::DoNotOptimize(busy.mission->world()->projectiles[0].x);
    }
}
BENCHMARK(BM_RestorePoolsBaseline);

void BM_GameStep(benchmark::State& state) {
    BusyMission busy;
    for (auto _ : state) {
        busy.restorePools();
        benchmark::DoNotOptimize(busy.mission->update());
    }
}
BENCHMARK(BM_GameStep);

void BM_GameStepTwoPlayers(benchmark::State& state) {
    BusyMission busy(2);
    for (auto _ : state) {
        busy.restorePools();
        benchmark::DoNotOptimize(busy.mission->update());
    }
}
BENCHMARK(BM_GameStepTwoPlayers);

void BM_MissionFrame(benchmark::State& state) {
    BusyMission busy;
    uint32_t tick = 1000;
    for (auto _ : state) {
        busy.restorePools();
        // The time passed to frame() moves on by 26 each iteration, 1026, 1052 and so on, so no
        // two successive frames see the same tick.
        tick += 26;
        benchmark::DoNotOptimize(busy.mission->frame(tick));
    }
    // restorePools empties the list before each frame, so this is the count of the last frame
    // alone.
    state.counters["draw calls"] = static_cast<double>(busy.gfx.calls.size());
}
BENCHMARK(BM_MissionFrame);

void BM_MissionFrameTwoPlayers(benchmark::State& state) {
    BusyMission busy(2);
    uint32_t tick = 1000;
    for (auto _ : state) {
        busy.restorePools();
        tick += 26;
        benchmark::DoNotOptimize(busy.mission->frame(tick));
    }
    state.counters["draw calls"] = static_cast<double>(busy.gfx.calls.size());
}
BENCHMARK(BM_MissionFrameTwoPlayers);

}  // namespace
}  // namespace bulwark::test

BENCHMARK_MAIN();
