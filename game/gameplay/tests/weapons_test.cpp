/*
 * Checks shots, ammunition, pickups, structures and effects by exact positions, counts and draw
 * calls. A test starts a small map, then fires through the player or puts a shot straight into the
 * pool, and steps the world by hand. Results are read from the pools of shots, explosions and
 * particles and from the audio and graphics recorders. Positions are pixels in cells of 42, so 5 *
 * 42 + 21 is the middle of row 5. Directions are 0 up, 1 right, 2 down and 3 left.
 */
#include <algorithm>
#include <iterator>

#include "gameplay_fixture.h"

namespace bulwark::test {
namespace {

class WeaponsTest : public GameplayTest {
protected:
    // Overwrites a free pool slot with a new shot, going round the player's ammunition, reload and
    // sound. The pool must have a free slot, since the pointer is used at once. The reference
    // stays on the slot, so a test can read the shot's last position after the impact.
    Projectile& shoot(int32_t type, int32_t x, int32_t y, int32_t direction, int32_t owner) {
        Projectile* p = world().freeProjectile();
        *p = Projectile{type, x, y, direction, 0, owner, 1, &world()};
        return *p;
    }
    // Steps one shot until it impacts; the number of steps it flew.
    int flyUntilImpact(Projectile& p) {
        int n = 0;
        // The limit ends the loop for a shot that never impacts; the result is then 100.
        while (p.active && n < 100) {
            world().stepProjectile(p);
            ++n;
        }
        return n;
    }
    // Counts by bitmap pointer, which tells the kinds of explosion apart.
    int explosionsOf(const KlBitmap* bitmap) const {
        int n = 0;
        for (const Explosion& e : mission->world()->explosions) n += e.active && e.bitmap == bitmap;
        return n;
    }
    // A life above 0 marks a particle slot as in use.
    int liveParticles() const {
        int n = 0;
        for (const Particle& p : mission->world()->particles) n += p.life > 0;
        return n;
    }
};

// On Easy an offset of 4 or -6 pixels is pulled onto the lane at 21, while 7 is too far and gives
// 21 + 7 = 28. On the other difficulties the offset stays, 21 + 4 = 25.
TEST_F(WeaponsTest, OnEasyAShotFiredNearALaneFliesOnItAndTheOthersAsToday) {
    const struct {
        Difficulty difficulty;
        int32_t offset;  // the tank's pixels below its row
        int32_t shotY;   // across the path, relative to the row's top
    } cases[] = {
        {Difficulty::Easy, 4, 21},   {Difficulty::Easy, -6, 21}, {Difficulty::Easy, 7, 28},
        {Difficulty::Normal, 4, 25}, {Difficulty::Hard, 4, 25},  {Difficulty::Easy, 0, 21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        // Loading again for each case gives an empty pool, so the single active shot found below
        // is this case's.
        loadAndPlay(MapBuilder().start(3, 5));
        mission->difficulty = c.difficulty;
        player().y = 5 * 42 + c.offset;
        player().direction = 1;
        player().fire();
        ASSERT_EQ(activeShots(), 1);
        const Projectile& shot = *std::find_if(std::begin(world().projectiles), std::end(world().projectiles),
                                               [](const Projectile& p) { return p.active; });
        EXPECT_EQ(shot.y, 5 * 42 + c.shotY);
        // 168 is the right edge of the tank's cell, column 3.
        EXPECT_EQ(shot.x, 3 * 42 + 42);  // along the path nothing moves
    }
}

// The gun's 50 points become 25, 50 or 100. The first hit comes without a shield and is taken from
// the 300 hit points; the second finds a shield of 200.
TEST_F(WeaponsTest, ThePlayerTakesHalfDamageOnEasyAndDoubleOnHard) {
    const std::pair<Difficulty, int32_t> cases[] = {
        {Difficulty::Easy, 25}, {Difficulty::Normal, 50}, {Difficulty::Hard, 100}};
    for (auto [difficulty, lost] : cases) {
        loadAndPlay(MapBuilder().start(3, 5));
        mission->difficulty = difficulty;
        player().takeHit(Gun);
        EXPECT_EQ(player().hitPoints, 300 - lost);
        player().shield = 200;
        player().takeHit(Gun);
        EXPECT_EQ(player().shield, 200 - lost) << "the shield takes the same";
    }
}

TEST_F(WeaponsTest, WithFiftyShotsInFlightFiringStillSpendsSoundAmmunitionAndReload) {
    loadAndPlay(MapBuilder().start(5, 5));
    // Fills the whole pool, so fire() finds no slot for its shot. Everything else about firing
    // must still happen: one round spent, the reload started and the sound played.
    for (int i = 0; i < PROJECTILE_POOL; ++i) shoot(Gun, 300, 300, 0, 100);
    player().ammunition[3] = 10;
    player().selectedWeapon = 3;
    player().fire();
    EXPECT_EQ(activeShots(), 50);
    EXPECT_EQ(player().ammunition[3], 9);
    EXPECT_EQ(player().reloadTimer, 6);
    EXPECT_EQ(audio.countPlayed(BUF_BLASTER), 1);
}

TEST_F(WeaponsTest, AnEmptiedWeaponFallsBackToTheBlasterOrTheBestBelowIt) {
    // Ammunition is listed by weapon index. `reload` belongs to the weapon selected after the
    // shot, not the one fired: the last disruptor round falls back to the blaster and its 6 steps,
    // or to the missile and its 40.
    struct Case {
        int32_t weapon;
        int32_t ammo[5];
        int32_t selected, reload;
    };
    // In the fourth case the blaster fires its last round. The disruptor above it still has 3, but
    // the search goes downwards, past the empty missiles to the cannon with 7.
    const Case cases[] = {
        {4, {-1, 3, 2, 5, 1}, 3, 6},  {4, {-1, 0, 0, 0, 1}, 0, 20},
        {4, {-1, 0, 2, 0, 1}, 2, 40}, {3, {-1, 7, 0, 1, 3}, 1, 20},  // never back to the disruptor
        {2, {-1, 0, 1, 0, 0}, 0, 20}, {1, {-1, 2, 0, 0, 0}, 1, 20},  // not empty yet
    };
    loadAndPlay(MapBuilder().start(5, 5));
    for (const Case& c : cases) {
        std::copy(std::begin(c.ammo), std::end(c.ammo), player().ammunition);
        player().selectedWeapon = c.weapon;
        // A timer left over from the previous case would keep the tank from firing.
        player().reloadTimer = 0;
        player().fire();
        EXPECT_EQ(player().selectedWeapon, c.selected) << c.weapon;
        EXPECT_EQ(player().reloadTimer, c.reload) << c.weapon;
        EXPECT_EQ(player().ammunition[c.weapon], c.ammo[c.weapon] - 1) << c.weapon;
    }
    // The gun never runs out, and a reloading tank does not fire.
    player().selectedWeapon = 0;
    player().reloadTimer = 0;
    player().fire();
    // The gun's count goes down as well, from -1 to -2, but being negative it never arrives at 0,
    // the value that triggers the fallback.
    EXPECT_EQ(player().ammunition[0], -2);
    EXPECT_EQ(player().reloadTimer, 20);
    const int shots = activeShots();
    // The timer still stands at 20, so this call must add no shot.
    player().fire();
    EXPECT_EQ(activeShots(), shots);
}

// Starting from a part-filled store tells setting from adding: 30 rounds become 50, not 80, and a
// shield of 120 becomes 300, not 420.
TEST_F(WeaponsTest, PickupsSetAmmunitionAndShieldRatherThanAdding) {
    loadAndPlay(MapBuilder().start(5, 5));
    player().ammunition[3] = 30;
    player().applyItem(ITEM_BLASTER);
    EXPECT_EQ(player().ammunition[3], 50);
    const std::pair<int32_t, int32_t> weapons[] = {{ITEM_CANNON, 15}, {ITEM_MISSILE, 5}, {ITEM_DISRUPTOR, 3}};
    for (auto [kind, amount] : weapons) {
        player().applyItem(kind);
        // The weapon pickups are numbered in weapon order, 4 above the weapon's index.
        EXPECT_EQ(player().ammunition[kind - 4], amount);
        EXPECT_EQ(player().selectedWeapon, kind - 4);
    }
    player().shield = 120;
    player().applyItem(ITEM_SHIELD);
    EXPECT_EQ(player().shield, 300);
    player().applyItem(ITEM_INFOCUBE);
    player().applyItem(ITEM_CRYSTAL);
    // The disruptor, picked up last, stays selected: the shield, the infocube and the crystal do
    // not touch the choice.
    EXPECT_EQ(player().selectedWeapon, 4);
}

// The shot starts at the left edge of cell 1, so its first move would enter the border wall. It
// impacts without moving, and the blast lies 21 pixels up and left of it: 42 - 21 = 21 and 63 - 21
// = 42.
TEST_F(WeaponsTest, AShotFiredFacingAWallImpactsInItsFirstStepAtItsStartPoint) {
    loadAndPlay(MapBuilder().start(1, 1));
    player().direction = 3;
    player().fire();
    Projectile& p = world().projectiles[0];
    EXPECT_EQ(p.x, 42);
    EXPECT_EQ(p.y, 63);
    EXPECT_EQ(flyUntilImpact(p), 1);
    EXPECT_EQ(p.x, 42);
    const Explosion& blast = world().explosions[0];
    EXPECT_EQ(blast.bitmap, catalogue.expl01);
    EXPECT_EQ(blast.x, 21);
    EXPECT_EQ(blast.y, 42);
    EXPECT_EQ(blast.frameCount, 12);
    EXPECT_EQ(liveParticles(), 6);  // sparks
}

TEST_F(WeaponsTest, AcrossAFloorBorderAShotImpactsOnlyPastMinus42) {
    MapBuilder map;
    // Replaces the left border column with floor, so the shot can leave the map on that side.
    for (int i = 0; i < 14; ++i) map.tile(0, i, 0);
    loadAndPlay(map.start(1, 5));
    Projectile& p = shoot(Gun, 40, 5 * 42 + 21, 3, 0);
    flyUntilImpact(p);
    // Thirteen moves of 6 lead from 40 to -38. In integer division -38 / 42 is still 0, while -44
    // / 42 is -1.
    EXPECT_EQ(p.x, -38);  // -44 is the first next position outside cell 0
}

TEST_F(WeaponsTest, MissilesLaySmokeEveryStepIncludingTheImpact) {
    loadAndPlay(MapBuilder().start(1, 1));
    // The shot goes 63, 57, 51, 45; the fourth step would reach 39, inside the wall, so it stays
    // at 45 and still lays its smoke.
    Projectile& p = shoot(Missile, 63, 100, 3, 0);  // 21 pixels from the wall: impact in the fourth step
    EXPECT_EQ(flyUntilImpact(p), 4);
    EXPECT_EQ(explosionsOf(catalogue.missileSmoke), 4);
    // The smoke of the last step sits behind the shot's last position.
    const Explosion* last = nullptr;
    // Keeps the last match in pool order, which is the newest puff because the slots were filled
    // one after another.
    for (const Explosion& e : world().explosions) {
        if (e.active && e.bitmap == catalogue.missileSmoke) last = &e;
    }
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->x, 45 + 15 - 12);
    EXPECT_EQ(last->y, 100 - 12);
    EXPECT_TRUE(last->frameCount == 14 || last->frameCount == 15);
    EXPECT_LT(last->frame, 6);
    EXPECT_LT(last->delay, 7);
}

// The hit points go 120, 70, 20, and the third hit uses them up. Only then does the block stop
// being intact, start to fade and make its sound.
TEST_F(WeaponsTest, AStructureOf120PointsTakesThreeGunHits) {
    loadAndPlay(MapBuilder().start(1, 5).structure(2, 6, 5));
    for (int hit = 1; hit <= 2; ++hit) {
        flyUntilImpact(shoot(Gun, 100, 5 * 42 + 21, 1, 0));
        EXPECT_EQ(structure(0).hitPoints, 120 - 50 * hit);
        EXPECT_EQ(structure(0).intact, 1);
    }
    // Two hits with 12 sparks each, 6 from the block and 6 from the impact.
    EXPECT_EQ(liveParticles(), 24);  // sparks on the block and at each impact
    flyUntilImpact(shoot(Gun, 100, 5 * 42 + 21, 1, 0));
    EXPECT_EQ(structure(0).intact, 0);
    EXPECT_EQ(structure(0).fadeTimer, 6);
    EXPECT_EQ(audio.countPlayed(BUF_TANK_EXPLOSION), 1);
    bool blastAtCorner = false;
    for (const Explosion& e : world().explosions) {
        // The position is part of the test because the shots' own impacts can leave explosions
        // with the same bitmap.
        blastAtCorner |= e.active && e.bitmap == catalogue.expl01 && e.x == 6 * 42 - 21 && e.y == 5 * 42 - 21;
    }
    EXPECT_TRUE(blastAtCorner);  // the block's blast is placed at the cell's corner itself
}

TEST_F(WeaponsTest, AFadingStructureLetsShotsThrough) {
    loadAndPlay(MapBuilder().start(1, 5).structure(33, 6, 5));
    // Sets the state of a structure that is already destroyed but still fading. The shot must
    // cross column 6 and leave its 300 hit points alone.
    structure(0).intact = 0;
    structure(0).fadeTimer = 12;
    Projectile& p = shoot(Cannon, 100, 5 * 42 + 21, 1, 0);
    flyUntilImpact(p);
    EXPECT_GE(p.x, 12 * 42);  // flew on to the wall
    EXPECT_EQ(structure(0).hitPoints, 300);
}

TEST_F(WeaponsTest, EnemyShotsHitOtherEnemiesAndWakeThem) {
    loadAndPlay(MapBuilder().start(10, 10).enemy(14, 2, 5).enemy(19, 6, 5, ENEMY_DORMANT));
    // Starts at the right edge of the first enemy's cell and carries that enemy's id as owner, so
    // the first tank it can hit is the other enemy.
    Projectile& p = shoot(Cannon, 2 * 42 + 42, 5 * 42 + 21, 1, enemy(0).unitId);
    flyUntilImpact(p);
    EXPECT_EQ(enemy(1).hitPoints, 0);
    EXPECT_EQ(enemy(1).dormant, 0);
    EXPECT_EQ(enemy(1).state, Dying);
    EXPECT_EQ(explosionsOf(catalogue.expl03), 1);
    // Hit again while dying, it explodes again.
    flyUntilImpact(shoot(Gun, 2 * 42 + 42, 5 * 42 + 21, 1, enemy(0).unitId));
    EXPECT_EQ(explosionsOf(catalogue.expl03), 2);
    // A shot never hits its own tank.
    Projectile& own = shoot(Gun, 2 * 42 + 21, 5 * 42 + 21, 1, enemy(0).unitId);
    // The shot sits in the middle of its owner's tank; still being active after a step shows that
    // the owner is skipped.
    world().stepProjectile(own);
    EXPECT_EQ(own.active, 1);
}

TEST_F(WeaponsTest, ShotsAreDrawnByTypeWithShadowsFlamesAndFrames) {
    loadAndPlay(MapBuilder().start(10, 10));
    shoot(Gun, 100, 100, 1, 0);
    shoot(Missile, 200, 200, 2, 0);
    shoot(HeavyBlaster, 300, 300, 3, 0);
    shoot(Disruptor, 400, 100, 0, 0).frame = 4;
    shoot(Ripper, 100, 400, 0, 0).frame = 2;
    // The complete call list is compared below, so calls from loading have to go first.
    gfx.clear();
    world().drawProjectiles();
    // Shots are centred on their position: 100 - 9 = 91 for an 18-pixel picture. Where there is a
    // shadow, it is drawn first and 2 pixels further right and down, at 93. In weaponFx the source
    // is 1 + 20 * direction across and 1 + 20 * type down, with shadows 80 pixels to the right.
    // The disruptor and the ripper pick their column by frame: 4 * 32 = 128 and 2 * 20 = 40.
    const std::vector<DrawCall> expected = {
        {"klDrawBitmap", 93, 93, catalogue.weaponFx, 101, 1, 18, 18, 31, 1},
        {"klDrawBitmap", 91, 91, catalogue.weaponFx, 21, 1, 18, 18, 31, 1},
        {"klDrawBitmap", 193, 193, catalogue.weaponFx, 121, 41, 18, 18, 31, 1},
        {"klDrawBitmap", 191, 191, catalogue.weaponFx, 41, 41, 18, 18, 31, 1},
        {"klDrawBitmap", 192, 180, catalogue.missileFlame, 0, 0, 16, 16, KL_BLEND_ADD, 1},
        {"klDrawBitmap", 291, 291, catalogue.weaponFx, 61, 61, 18, 18, KL_BLEND_ADD, 1},
        {"klDrawBitmap", 384, 84, catalogue.weaponFxDisruptor, 128, 0, 32, 32, KL_BLEND_ADD, 1},
        {"klDrawBitmap", 92, 392, catalogue.weaponFxRipper, 40, 20, 20, 20, 31, 1},
        {"klDrawBitmap", 90, 390, catalogue.weaponFxRipper, 40, 0, 20, 20, 31, 1},
    };
    EXPECT_EQ(gfx.calls, expected);
}

// Spawns effects in the world, then repeats their random draws here from the same seed and
// compares each particle. The order of the draws counts: one effect seed per spawn, then angle,
// life and speed for each particle in turn.
TEST_F(WeaponsTest, DebrisAndSparksDrawAngleLifeAndSpeedPerParticleFromTheirOwnSeed) {
    struct Case {
        bool debris;
        int count, spread, lifeBase;
        double speedBase;
    };
    constexpr int spawns = 8;
    for (const Case& c : {Case{true, 10, 36, 15, 6.0}, Case{false, 6, 60, 5, 4.0}}) {
        loadAndPlay(MapBuilder().start(10, 10));
        uint32_t seed = gEffectSeed;
        const int32_t randomBefore = gGameRandom;
        for (int spawn = 0; spawn < spawns; ++spawn) {
            if (c.debris) {
                world().spawnDebris(200, 100, catalogue.explParticle01);
            } else {
                world().spawnSparks(200, 100, catalogue.explParticle02);
            }
        }
        // Puts the starting seed back for the repetition and keeps the seed the world ended with
        // in `seed`. Both must be equal again at the end, which shows that a spawn takes exactly
        // one effect seed.
        std::swap(seed, gEffectSeed);
        for (int spawn = 0; spawn < spawns; ++spawn) {
            int32_t state = static_cast<int32_t>(nextEffectSeed());
            for (int i = 0; i < c.count; ++i) {
                // The remainder 0 to 90 becomes a deviation of -45 to 45 degrees from the
                // particle's even place on the circle.
                const int32_t j = nextRandom(state) % 91 - 45;
                const int32_t life = nextRandom(state) % 11 + c.lifeBase;
                // One rounding to single precision, of the exact value.
                const float speed = static_cast<float>(nextRandom(state) * (1.0 / 1073741824.0) + c.speedBase);
                // Spawns fill the pool without gaps: particle 3 of the third debris spawn is in
                // slot 2 * 10 + 3 = 23.
                const Particle& p = world().particles[spawn * c.count + i];
                EXPECT_EQ(p.angle, c.spread * i + j) << i;
                EXPECT_EQ(p.life, life) << i;
                EXPECT_EQ(p.speed, speed) << i;
                EXPECT_EQ(p.x, 200.0f);
                EXPECT_EQ(p.y, 100.0f);
            }
        }
        EXPECT_EQ(gEffectSeed, seed);
        // The slot after the last expected particle, 80 for debris or 48 for sparks, must be
        // unused; otherwise a spawn made too many.
        EXPECT_EQ(world().particles[spawns * c.count].life, 0);
        EXPECT_EQ(gGameRandom, randomBefore);  // effects never touch the game's generator
    }
}

TEST_F(WeaponsTest, ParticlesAndExplosionsRunOutAndAreDrawnWhileAlive) {
    loadAndPlay(MapBuilder().start(10, 10));
    world().spawnDebris(200, 200, catalogue.explParticle01);
    world().spawnTankExplosion(100, 100);
    ASSERT_EQ(liveParticles(), 10);
    for (const Particle& p : world().particles) {
        // Unused slots have no life and would fail the range checks below.
        if (p.life == 0) continue;
        EXPECT_GE(p.life, 15);
        EXPECT_LE(p.life, 25);
        EXPECT_GE(p.speed, 6.0f);
        EXPECT_LT(p.speed, 8.0f);
    }
    gfx.clear();
    world().drawParticles();
    world().drawExplosions();
    // Ten particles and one explosion, in the order of the two draw calls, so the explosion is
    // call 10.
    ASSERT_EQ(gfx.calls.size(), 11u);
    EXPECT_EQ(gfx.calls[0],
              (DrawCall{"klDrawBitmap", 198, 198, catalogue.explParticle01, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, 31, 1}));
    EXPECT_EQ(gfx.calls[10],
              (DrawCall{"klDrawBitmap", 89, 89, catalogue.expl03, 0, 0, 64, KL_SIZE_FULL, KL_BLEND_ADD, 1}));
    // 25 is the longest life that debris can draw, so this many steps must outlast every particle.
    for (int i = 0; i < 25; ++i) {
        world().stepParticles();
        world().stepExplosions();
    }
    EXPECT_EQ(liveParticles(), 0);
    EXPECT_EQ(explosionsOf(catalogue.expl03), 0);
}

}  // namespace
}  // namespace bulwark::test
