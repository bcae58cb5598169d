/*
 * Each test builds a small map, lets the fixture's loadAndPlay run it through the arrival, then
 * sets up the scene by hand and reads the fields of the enemy tanks. The first group advances the
 * mission with steps() and watches when a tank wakes, turns, drives, fires or goes. The second
 * group mostly calls probe, look, lineOfFire and tryMove directly, to pin the rules that the
 * stepped behaviour rests on. Enemies get unit ids from 100 in map order, so shotsBy(100) follows
 * the first one. Directions are 0 up, 1 right, 2 down and 3 left, and a cell is 42 pixels wide.
 */
#include "gameplay_fixture.h"

namespace bulwark::test {
namespace {

class EnemyTest : public GameplayTest {
protected:
    // The tank keeps its pixel position and its cell in separate fields, so a jump has to set
    // both. Cell (8, 5) becomes pixel (336, 210), its top left corner. Call it after loadAndPlay,
    // which makes a new mission with the player at its start point.
    void placePlayer(int cx, int cy) {
        player().x = cx * 42;
        player().y = cy * 42;
        player().cellX = cx;
        player().cellY = cy;
    }
    // Counts the shots still in flight; one that has ended is inactive and drops out. A test that
    // asks whether a tank has fired at all has to look after every step and remember the answer.
    int shotsBy(int32_t unitId) const {
        int n = 0;
        for (const Projectile& p : mission->world()->projectiles) n += p.active && p.ownerId == unitId;
        return n;
    }
};

// The player at (6, 6) shares neither row nor column with the tank, so nothing wakes it in the
// first 40 steps. The random state is shared by the whole game, so a sleeping tank that drew from
// it would shift the draws of others.
TEST_F(EnemyTest, ADormantTankWaitsUntilItSeesAPlayerOrIsHit) {
    loadAndPlay(MapBuilder().start(6, 6).enemy(14, 5, 5, ENEMY_DORMANT));
    const int32_t direction = enemy(0).direction;
    const int32_t random = gGameRandom;
    steps(40);
    EXPECT_EQ(enemy(0).dormant, 1);
    EXPECT_EQ(enemy(0).cellX, 5);
    EXPECT_EQ(enemy(0).direction, direction);
    EXPECT_EQ(gGameRandom, random);  // it drew nothing

    // A shot going down the middle of column 5 (x = 231) from the top of row 3 reaches the tank
    // two rows below. It is stepped through the world alone, without a mission update, so the
    // waking checked next comes from the hit and not from the tank's own step.
    Projectile* p = world().freeProjectile();
    *p = Projectile{Gun, 5 * 42 + 21, 3 * 42, 2, 0, 0, 1, &world()};
    while (p->active) world().stepProjectile(*p);
    EXPECT_EQ(enemy(0).dormant, 0);
    // An unmarked tank of kind 14 starts with 150 points, so the hit took 50.
    EXPECT_EQ(enemy(0).hitPoints, 100);
    steps(1);
    EXPECT_NE(gGameRandom, random);  // roaming again
}

TEST_F(EnemyTest, ADormantTankWakesWhenThePlayerEntersItsColumn) {
    loadAndPlay(MapBuilder().start(6, 6).enemy(14, 5, 5, ENEMY_DORMANT));
    steps(3);
    // Same column, four rows down, with nothing between; a single step has to be enough to notice.
    placePlayer(5, 9);
    steps(1);
    EXPECT_EQ(enemy(0).dormant, 0);
}

TEST_F(EnemyTest, AStationaryTankFacesAtOnceAndFiresTenToFifteenStepsLater) {
    loadAndPlay(MapBuilder().start(8, 8).enemy(14, 2, 5, ENEMY_STATIONARY));
    // Loading draws a random direction. It is set to up here, since otherwise the tank might face
    // right by chance and the turn would prove nothing.
    enemy(0).direction = 0;
    steps(5);
    placePlayer(8, 5);
    int firstShot = 0;
    // Ends at the first shot. If none comes in 20 steps, firstShot stays 0 and fails the lower
    // bound below.
    for (int step = 1; step <= 20 && !firstShot; ++step) {
        steps(1);
        if (step == 1) {
            EXPECT_EQ(enemy(0).direction, 1);
            EXPECT_EQ(enemy(0).alerted, 1);
        }
        if (shotsBy(100)) firstShot = step;
    }
    EXPECT_GE(firstShot, 10);
    EXPECT_LE(firstShot, 15);
    EXPECT_EQ(enemy(0).cellX, 2);
    EXPECT_EQ(enemy(0).x, 84);
    EXPECT_EQ(enemy(0).tryMove(3), 1);  // every move "succeeds" without moving
    EXPECT_EQ(enemy(0).cellX, 2);
}

TEST_F(EnemyTest, APlainBlockHidesThePlayerOnlyFromTanksWhoseMapSaysBlocksObstruct) {
    // Each pass loads a fresh mission, so nothing carries over from the run with the flag clear.
    // With the flag set the tank neither turns nor fires, which shows that the block stops its
    // sight and not just its shot.
    for (const int32_t flags : {int32_t(ENEMY_STATIONARY), ENEMY_STATIONARY | ENEMY_BLOCKS_OBSTRUCT}) {
        const bool obstructs = (flags & ENEMY_BLOCKS_OBSTRUCT) != 0;
        SCOPED_TRACE(obstructs ? "blocks obstruct" : "blocks do not obstruct");
        loadAndPlay(MapBuilder().start(8, 8).structure(STRUCTURE_BLOCK, 5, 5).enemy(14, 2, 5, flags));
        enemy(0).direction = 0;
        placePlayer(8, 5);  // the block lies between them
        bool fired = false;
        for (int step = 0; step < 20; ++step) {
            steps(1);
            // Latched, because a shot that has ended is no longer counted in a later step.
            fired = fired || shotsBy(100) > 0;
        }
        EXPECT_EQ(enemy(0).alerted, obstructs ? 0 : 1);
        EXPECT_EQ(enemy(0).direction, obstructs ? 0 : 1);
        EXPECT_EQ(fired, !obstructs);
    }
}

// Sight and fire have different obstacles. The tank at (5, 5) does not hide the player from the
// one at (2, 5), which turns and is alerted, but it does close the line of fire. Unit 100
// therefore holds its shots while unit 101, with a clear line, fires.
TEST_F(EnemyTest, TheFarTankIsAlertedButDoesNotShootThroughTheNearOne) {
    loadAndPlay(MapBuilder().start(9, 5).enemy(14, 2, 5, ENEMY_STATIONARY).enemy(14, 5, 5, ENEMY_STATIONARY));
    // Enough points to outlast 60 steps of fire, so the target stays in play.
    player().hitPoints = 100000;
    bool nearFired = false;
    for (int step = 0; step < 60; ++step) {
        steps(1);
        EXPECT_EQ(shotsBy(100), 0);
        nearFired |= shotsBy(101) > 0;
    }
    EXPECT_EQ(enemy(0).alerted, 1);
    EXPECT_EQ(enemy(0).direction, 1);
    EXPECT_EQ(enemy(0).lineOfFire(), 0);
    EXPECT_EQ(enemy(1).lineOfFire(), 1);
    EXPECT_TRUE(nearFired);
}

TEST_F(EnemyTest, Kind18FiresEveryThreeToEightStepsWithScatteredStartPoints) {
    loadAndPlay(MapBuilder().start(9, 5).enemy(18, 2, 5, ENEMY_STATIONARY));
    player().hitPoints = 100000;
    std::vector<int> fired;
    int lastCount = 0;
    for (int step = 1; step <= 80; ++step) {
        steps(1);
        // A rise in the sound count marks the step of a shot. The number of active shots would not
        // do, as an older one may end in the same step.
        const int count = audio.countPlayed(BUF_BLASTER);
        if (count > lastCount) {
            fired.push_back(step);
            for (const Projectile& p : world().projectiles) {
                // A new shot has already made its first 6-pixel step.
                if (p.active && p.ownerId == 100 && p.x <= 2 * 42 + 42 + 7) {
                    // The limit of 133 is the right edge of the tank's cell (126) plus 7, which
                    // keeps out older shots further on. Taking off the first 6 pixels gives a
                    // start at 125 to 127, one pixel either side of that edge. In the same way y
                    // stays within one pixel of the row's middle, 5 * 42 + 21 = 231.
                    EXPECT_GE(p.x, 131);
                    EXPECT_LE(p.x, 133);
                    EXPECT_GE(p.y, 230);
                    EXPECT_LE(p.y, 232);
                    EXPECT_EQ(p.type, Blaster);
                }
            }
        }
        lastCount = count;
    }
    // With fewer than two shots the loop below would pass without checking a single gap.
    ASSERT_GE(fired.size(), 8u);
    for (size_t i = 1; i < fired.size(); ++i) {
        EXPECT_GE(fired[i] - fired[i - 1], 3);
        EXPECT_LE(fired[i] - fired[i - 1], 8);
    }
}

TEST_F(EnemyTest, StealthStaysFaintWithoutATargetAndFadesInWithOne) {
    loadAndPlay(MapBuilder()
                    .start(11, 11)
                    .enemy(14, 2, 2, ENEMY_STEALTH | ENEMY_STATIONARY)
                    .enemy(14, 4, 4, ENEMY_STEALTH | ENEMY_TRANSLUCENT | ENEMY_STATIONARY));
    steps(30);
    EXPECT_EQ(enemy(0).alpha, 1);
    EXPECT_EQ(enemy(1).alpha, 1);
    player().hitPoints = 100000;
    placePlayer(11, 2);
    steps(1);
    EXPECT_EQ(enemy(0).alerted, 1);
    // The first tank had the player in its row for one step and now loses it, yet it goes on to
    // full alpha. The second sees the player for the first time, in column 4, and stops at 13, the
    // ceiling of a translucent tank.
    placePlayer(4, 11);
    steps(40);
    EXPECT_EQ(enemy(0).alpha, 31);
    EXPECT_EQ(enemy(1).alpha, 13);
}

TEST_F(EnemyTest, ARoamingTankStepsACellIn21StepsHoldingBothCells) {
    MapBuilder map;
    map.start(11, 11).enemy(14, 5, 5);
    // Walls everywhere around the tank but to the right.
    map.wall(5, 4).wall(5, 6).wall(4, 5);
    loadAndPlay(map);
    EnemyTank& tank = enemy(0);
    // The step in which the move starts is not fixed here, so wait for it, 20 steps at most.
    for (int i = 0; i < 20 && tank.state != Moving; ++i) steps(1);
    ASSERT_EQ(tank.state, Moving);
    EXPECT_EQ(tank.direction, 1);
    // The cell changes when the move starts and the pixels catch up later, so for the length of
    // the move the tank holds the cell it leaves as well as the one it enters.
    EXPECT_EQ(tank.cellX, 6);
    EXPECT_EQ(tank.occupies(5, 5), 1);
    EXPECT_EQ(tank.occupies(6, 5), 1);
    EXPECT_EQ(player().probe(5 * 42, 5 * 42), EnemyHere);
    int moving = 1;
    // The limit of 40 ends the loop for a tank that never reaches pixel 252, the exact edge of its
    // new cell.
    while (tank.x != 6 * 42 && moving < 40) {
        steps(1);
        ++moving;
    }
    EXPECT_EQ(moving, 22);  // the step that started the move and 21 of 2 pixels
}

TEST_F(EnemyTest, ATankDrivesTowardsASeenPlayerAndIsAlertedWhenBlocked) {
    loadAndPlay(MapBuilder().start(9, 5).enemy(14, 7, 5));
    EnemyTank& tank = enemy(0);
    // Facing down at first, so the turn to the right has to come from seeing the player. The turn
    // and the start of the move fall in the same step.
    tank.direction = 2;
    steps(1);
    EXPECT_EQ(tank.direction, 1);
    EXPECT_EQ(tank.state, Moving);  // into (8, 5)
    // The tank has seen the player but the way is free, so it drives first and is not yet alerted.
    EXPECT_EQ(tank.alerted, 0);
    steps(21);
    EXPECT_EQ(tank.cellX, 8);
    EXPECT_EQ(tank.alerted, 1);   // arrived with the player in sight
    EXPECT_EQ(tank.state, Idle);  // the player's own cell blocks the way on
}

TEST_F(EnemyTest, AFastTurningKindSeesAPlayerMidStepAndTurnsOnlyOnArrival) {
    MapBuilder map;
    map.start(11, 11).enemy(31, 5, 5).wall(5, 4).wall(5, 6).wall(4, 5);
    loadAndPlay(map);
    EnemyTank& tank = enemy(0);
    for (int i = 0; i < 20 && tank.state != Moving; ++i) steps(1);
    ASSERT_EQ(tank.state, Moving);
    steps(5);
    player().hitPoints = 100000;
    // The tank is between (5, 5) and (6, 5), but its cell is already (6, 5), so it looks along
    // column 6 and finds the player above. The wall at (5, 4) is in the other column and does not
    // matter.
    placePlayer(6, 1);
    steps(1);
    EXPECT_EQ(tank.alerted, 1);
    EXPECT_EQ(tank.direction, 1);  // still driving into (6, 5)
    // The turn is held here until stepCounter is back at 0, when the tank stands exactly on a
    // cell.
    EXPECT_EQ(tank.nextDirection, 0);
    while (tank.stepCounter != 0) steps(1);
    EXPECT_EQ(tank.x, 6 * 42);  // arrived exactly on its cell
    EXPECT_EQ(tank.y, 5 * 42);
    EXPECT_EQ(tank.direction, 0);  // and now faces the player
}

TEST_F(EnemyTest, ADyingTankIsRemovedTenStepsLaterWithoutFiring) {
    loadAndPlay(MapBuilder().start(9, 5).enemy(14, 2, 5, ENEMY_STATIONARY));
    // The flags and the explosion change at once, but the tank stays in the list for nine more
    // steps and goes in the tenth. Code that walks the list in that time meets a tank with active
    // 0.
    enemy(0).die();
    EXPECT_EQ(enemy(0).stationary, 0);
    EXPECT_EQ(enemy(0).active, 0);
    EXPECT_EQ(audio.countPlayed(BUF_TANK_EXPLOSION), 1);
    steps(9);
    ASSERT_EQ(world().enemies.count, 1);
    EXPECT_EQ(shotsBy(100), 0);
    steps(1);
    EXPECT_EQ(world().enemies.count, 0);
}

}  // namespace
}  // namespace bulwark::test

namespace bulwark::test {
namespace {

class EnemySenseTest : public EnemyTest {
protected:
    // The second player tank of the mission, active in the same world.
    PlayerTank& secondPlayer(int cx, int cy) {
        // The slot is filled by hand and needs the world pointer and the active flag as well as a
        // position. Call it after the load, because a new mission brings new tanks. Unit id 1
        // stays clear of the enemies, whose ids start at 100.
        PlayerTank& p = mission->playerTanks[1];
        p.world = &world();
        p.unitId = 1;
        p.active = 1;
        p.x = cx * 42;
        p.y = cy * 42;
        p.cellX = cx;
        p.cellY = cy;
        return p;
    }
};

TEST_F(EnemySenseTest, ProbeReportsWallThenEnemyThenPlayerThenItemThenStructure) {
    // Cell (5, 5) holds everything a case lists; the prober is the enemy at (1, 1).
    const struct {
        const char* what;
        bool wall, enemy, player, item, structure;
        ProbeResult expected;
    } cases[] = {
        {"all five", true, true, true, true, true, Wall},
        {"enemy, player, item, structure", false, true, true, true, true, EnemyHere},
        {"player, item, structure", false, false, true, true, true, PlayerHere},
        {"item, structure", false, false, false, true, true, ItemHere},
        {"structure", false, false, false, false, true, StructureHere},
        {"nothing", false, false, false, false, false, Free},
    };
    for (const auto& c : cases) {
        MapBuilder map;
        // The prober is added first so that it is enemy(0) in each case; the one on the probed
        // cell, if present, is enemy(1).
        map.start(9, 9).enemy(14, 1, 1, ENEMY_STATIONARY);
        if (c.wall) map.tile(5, 5, TILE_WALL);
        if (c.enemy) map.enemy(14, 5, 5, ENEMY_STATIONARY);
        if (c.item) map.item(5, 5, 5);
        if (c.structure) map.structure(STRUCTURE_BLOCK, 5, 5);
        loadAndPlay(map);
        // Placed after the load, because the mission starts the player at (9, 9), off the probed
        // cell.
        if (c.player) placePlayer(5, 5);
        EXPECT_EQ(enemy(0).probe(5 * 42, 5 * 42), c.expected) << c.what;
    }
}

TEST_F(EnemySenseTest, AnEnemyDoesNotDriveIntoACellWithAnItem) {
    loadAndPlay(MapBuilder().start(9, 9).enemy(14, 5, 5).item(5, 6, 5));
    ASSERT_EQ(enemy(0).state, Idle);
    // A refused move still turns the tank. A granted one changes the cell at once, before a step
    // has moved the pixels.
    EXPECT_EQ(enemy(0).tryMove(1), 0) << "an item lies to the right";
    EXPECT_EQ(enemy(0).cellX, 5);
    EXPECT_EQ(enemy(0).direction, 1) << "it faces the item";
    EXPECT_EQ(enemy(0).tryMove(3), 1) << "the left is free";
    EXPECT_EQ(enemy(0).cellX, 4);
}

TEST_F(EnemySenseTest, LookScansRightLeftUpDownAndFindsAPlayerOnItsOwnCellToTheRight) {
    // The enemy stands at (5, 5); one or two players at the given cells.
    struct Spot {
        int x, y;
    };
    // Where there are two players, the first stands in the direction scanned later. A search that
    // went by player instead of by direction would return 0, 2 and 2 there, not 3, 0 and 1. The
    // result -1 means that no player is in the row or column.
    const struct {
        const char* what;
        Spot first, second;  // second.x < 0: one player only
        int32_t expected;
    } cases[] = {
        {"own cell", {5, 5}, {-1, 0}, 1},
        {"right", {9, 5}, {-1, 0}, 1},
        {"left", {1, 5}, {-1, 0}, 3},
        {"up", {5, 1}, {-1, 0}, 0},
        {"down", {5, 9}, {-1, 0}, 2},
        {"left before up", {5, 2}, {2, 5}, 3},
        {"up before down", {5, 10}, {5, 2}, 0},
        {"right before all", {5, 10}, {10, 5}, 1},
        {"out of row and column", {7, 8}, {-1, 0}, -1},
    };
    for (const auto& c : cases) {
        loadAndPlay(MapBuilder().start(12, 12).enemy(14, 5, 5, ENEMY_STATIONARY));
        placePlayer(c.first.x, c.first.y);
        if (c.second.x >= 0) secondPlayer(c.second.x, c.second.y);
        EXPECT_EQ(enemy(0).look(), c.expected) << c.what;
    }
}

TEST_F(EnemySenseTest, BlocksObstructDecidesWhetherABlockStopsSightAndFire) {
    // Enemy at (2, 5) facing right, the player at (8, 5), something at (5, 5).
    const struct {
        const char* what;
        int32_t flags;
        int structureKind;  // 0: a wall instead
        int32_t look, lineOfFire;
    } cases[] = {
        {"block, flag clear", 0, STRUCTURE_BLOCK, 1, 1},
        {"block, flag set", ENEMY_BLOCKS_OBSTRUCT, STRUCTURE_BLOCK, -1, 0},
        {"building, flag clear", 0, STRUCTURE_BUILDING, -1, 0},
        {"portal, flag set", ENEMY_BLOCKS_OBSTRUCT, STRUCTURE_PORTAL, 1, 1},
        {"structure kind 5, flag set", ENEMY_BLOCKS_OBSTRUCT, 5, 1, 1},
        {"wall", 0, 0, -1, 0},
    };
    for (const auto& c : cases) {
        MapBuilder map;
        map.start(8, 5).enemy(14, 2, 5, ENEMY_STATIONARY | c.flags);
        if (c.structureKind)
            map.structure(c.structureKind, 5, 5);
        else
            map.tile(5, 5, TILE_WALL);
        loadAndPlay(map);
        // lineOfFire goes by the way the tank faces, which loading picked at random; look scans
        // all four sides and does not depend on it.
        enemy(0).direction = 1;
        EXPECT_EQ(enemy(0).look(), c.look) << c.what;
        EXPECT_EQ(enemy(0).lineOfFire(), c.lineOfFire) << c.what;
    }
}

TEST_F(EnemySenseTest, FireCountdownStartsAtZeroAndEachArrivalInSightAddsTenToFifteen) {
    // Blocked by an item in front of it, a roaming tank that sees the player
    // behind the item is alerted and fires in its first step.
    loadAndPlay(MapBuilder().start(8, 5).enemy(14, 2, 5).item(5, 3, 5));
    player().hitPoints = 100000;
    steps(1);
    EXPECT_EQ(enemy(0).alerted, 1);
    EXPECT_EQ(shotsBy(100), 1);

    // Driving towards a far player: on arriving at the next cell with the player
    // in sight it adds 10 to 15 steps, then counts down one a step in line.
    for (uint32_t seed = 0; seed < 6; ++seed) {
        loadAndPlay(MapBuilder().start(12, 5).enemy(14, 2, 5));
        player().hitPoints = 100000;
        // Set after the load, so each pass starts its steps from a different random state and the
        // added delay can vary.
        gGameRandom = int32_t(seed * 7919);
        int arrival = 0, firstShot = 0;
        for (int step = 1; step <= 60 && !firstShot; ++step) {
            const int before = enemy(0).reloadTimer;
            steps(1);
            if (!arrival && enemy(0).x == 3 * 42) {
                arrival = step;
                // The arrival step both adds the delay and counts one down. From 0 with 12 added
                // the timer reads 11, and 11 - 0 + 1 gives 12 again.
                const int added = enemy(0).reloadTimer - before + 1;  // less the step's own count
                EXPECT_GE(added, 10) << seed;
                EXPECT_LE(added, 15) << seed;
            }
            if (shotsBy(100)) firstShot = step;
        }
        ASSERT_GT(arrival, 0) << seed;
        // With 12 added and 11 left on arrival, the shot follows 11 steps later, so 10 to 15
        // becomes 9 to 14. The next cell is at least 21 steps away, so no second delay is added
        // before the shot.
        EXPECT_GE(firstShot - arrival, 9) << seed;
        EXPECT_LE(firstShot - arrival, 14) << seed;
    }
}

}  // namespace
}  // namespace bulwark::test
