// Two players: the second tank's place and keys, items per tank, an exit that
// either tank reaches, shots that pass the other player, enemies that turn to
// the nearer player, and a destroyed tank that comes back (or stays out) while
// the other lives.
#include "gameplay_fixture.h"
#include "kplat/keys.h"
#include "player_controls.h"

namespace bulwark::test {
namespace {

class TwoPlayersTest : public GameplayTest {
protected:
    // Loads and starts a two-player mission and runs its arrival.
    void loadAndPlayTwo(const MapBuilder& map, bool respawn = true) {
        ASSERT_EQ(load(map), 1);
        mission->playerCount = 2;
        mission->respawnPlayers = respawn;
        mission->start();
        ASSERT_EQ(mission->playerCount, 2);
        mission->status = Playing;
        for (int i = 0; i < TELEPORT_STEPS; ++i) ASSERT_EQ(mission->update(), Playing);
        ASSERT_EQ(second().alpha, KL_ALPHA_OPAQUE) << "the second tank teleports in with the first";
    }
    PlayerTank& second() { return mission->playerTanks[1]; }
    // Steps until the outcome or the limit; the outcome.
    MissionStatus playUntilOutcome(int limit) {
        for (int i = 0; i < limit; ++i) {
            const MissionStatus s = mission->update();
            if (s != Playing) return s;
        }
        return Playing;
    }
};

TEST_F(TwoPlayersTest, TheSecondTankStandsOnTheSecondStartOrTheNearestFreeCell) {
    struct Case {
        const char* what;
        MapBuilder map;
        int32_t players, cellX, cellY;
    };
    const Case cases[] = {
        {"the map's second start point", MapBuilder().start(2, 2).start(9, 7), 2, 9, 7},
        // Beside the first tank (2, 1): the border above, an item right, a wall
        // below; the cell to the left, breadth first.
        {"one start point", MapBuilder().start(2, 1).item(ITEM_CRYSTAL, 3, 1).wall(2, 2), 2, 1, 1},
        {"no free cell beside the first tank", MapBuilder().start(1, 1).wall(2, 1).wall(1, 2), 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(load(c.map), 1);
        mission->playerCount = 2;
        mission->start();
        EXPECT_EQ(mission->playerCount, c.players);
        if (c.players != 2) {
            EXPECT_EQ(second().active, 0);
            continue;
        }
        EXPECT_EQ(second().active, 1);
        EXPECT_EQ(second().unitId, 1);
        EXPECT_EQ(second().model, player().model);
        EXPECT_EQ(second().x, c.cellX * TILE_SIZE);
        EXPECT_EQ(second().y, c.cellY * TILE_SIZE);
        EXPECT_EQ(second().alpha, 0);
    }
}

TEST_F(TwoPlayersTest, TwoScriptedPlayersFinishAMissionTogether) {
    // Each player drives along its own row and collects what lies there; the
    // first then stands on the exit, which is enough for both.
    MapBuilder map;
    map.objective(CollectAllItems).exitRequired(1).start(2, 3).start(2, 9);
    map.item(ITEM_CRYSTAL, 5, 3).item(ITEM_CANNON, 4, 9).item(ITEM_CRYSTAL, 7, 9);
    map.structure(STRUCTURE_PORTAL, 8, 3);
    loadAndPlayTwo(map);
    player().direction = second().direction = 1;
    hold(kplat::VK_RIGHT);
    hold(PLAYER_CONTROLS[1].right);
    // A key held when a move ends starts the next one: let go in the last step.
    for (int i = 0; i < 400 && mission->teleportOut == TELEPORT_STEPS; ++i) {
        if (second().x >= 8 * TILE_SIZE - 2) release(PLAYER_CONTROLS[1].right);
        if (player().x >= 8 * TILE_SIZE - 2) release(kplat::VK_RIGHT);
        ASSERT_EQ(mission->update(), Playing);
    }
    EXPECT_EQ(world().items.count, 0);
    EXPECT_EQ(second().ammunition[1], 15) << "the cannon went to the tank that drove over it";
    EXPECT_EQ(player().ammunition[1], 0);
    EXPECT_EQ(player().x, 8 * TILE_SIZE);
    EXPECT_EQ(second().y, 9 * TILE_SIZE);
    EXPECT_LT(mission->teleportOut, TELEPORT_STEPS) << "the first tank on the portal started the departure";
    EXPECT_EQ(playUntilOutcome(TELEPORT_STEPS), Victory);
}

TEST_F(TwoPlayersTest, AShotOfOnePlayerPassesTheOtherWithoutHarm) {
    for (int32_t shooter = 0; shooter < 2; ++shooter) {
        SCOPED_TRACE(shooter == 0 ? "the first player fires" : "the second player fires");
        // Both tanks in row 5 facing right, the shooter behind, a block at the end.
        MapBuilder map;
        map.start(shooter == 0 ? 2 : 5, 5).start(shooter == 0 ? 5 : 2, 5).structure(STRUCTURE_BLOCK, 10, 5);
        loadAndPlayTwo(map);
        PlayerTank& from = mission->playerTanks[shooter];
        PlayerTank& target = mission->playerTanks[1 - shooter];
        from.direction = target.direction = 1;
        const int32_t armour = target.hitPoints;
        hold(PLAYER_CONTROLS[shooter].fire);
        steps(1);
        releaseAll();
        ASSERT_EQ(activeShots(), 1);
        steps(60);
        EXPECT_EQ(target.hitPoints, armour);
        EXPECT_EQ(structure(0).hitPoints, 120 - PROJECTILE_DAMAGE[Gun]) << "the shot flew on to the block";
    }
}

TEST_F(TwoPlayersTest, AnEnemySeesAndTurnsToTheNearerPlayer) {
    struct Case {
        const char* what;
        int firstX, firstY, secondX, secondY;
        int32_t expected;
    };
    // The stationary enemy at (6, 6); rays are looked along right, left, up, down.
    const Case cases[] = {
        {"the second player nearer, to the right", 6, 2, 8, 6, 1},
        {"the first player nearer, above, before the farther one to the right", 6, 4, 11, 6, 0},
        {"equally near: the ray order decides", 6, 4, 8, 6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapBuilder map;
        map.start(c.firstX, c.firstY).start(c.secondX, c.secondY).enemy(14, 6, 6, ENEMY_STATIONARY);
        loadAndPlayTwo(map);
        EXPECT_EQ(enemy(0).look(), c.expected);
        // With the nearer one gone the enemy sees the other.
        PlayerTank& nearer = c.expected == 1 ? second() : player();
        nearer.active = 0;
        EXPECT_EQ(enemy(0).look(), c.expected == 1 ? 0 : 1);
    }
}

TEST_F(TwoPlayersTest, ADestroyedTankComesBackAtItsStartWhileTheOtherLives) {
    MapBuilder map;
    map.start(2, 2).start(2, 9);
    loadAndPlayTwo(map);
    second().ammunition[1] = 7;
    second().shield = 100;
    hold(PLAYER_CONTROLS[1].right);
    steps(30);  // it drives away from its start point
    releaseAll();
    second().die();
    int gone = 0;
    while (second().active && gone < 20) {
        EXPECT_EQ(mission->update(), Playing);
        ++gone;
    }
    ASSERT_EQ(gone, 10) << "a tank dies in 10 steps";
    int waited = 0;
    while (!second().active && waited < 200) {
        EXPECT_EQ(mission->update(), Playing) << "the first tank still plays";
        ++waited;
    }
    EXPECT_EQ(waited, RESPAWN_STEPS);  // about 3 s of 26 ms steps
    EXPECT_EQ(second().x, 2 * TILE_SIZE);
    EXPECT_EQ(second().y, 9 * TILE_SIZE);
    EXPECT_EQ(second().hitPoints, second().maxHitPoints());
    EXPECT_EQ(second().ammunition[1], 0) << "it comes back as a new tank";
    EXPECT_EQ(second().shield, 0);
    EXPECT_EQ(second().alpha, 0);
    steps(TELEPORT_STEPS);
    EXPECT_EQ(second().alpha, KL_ALPHA_OPAQUE) << "it fades in while the mission goes on";
}

TEST_F(TwoPlayersTest, WithoutRespawnATankStaysOutAndTheMissionFailsWhenBothAreGone) {
    for (bool respawn : {false, true}) {
        SCOPED_TRACE(respawn ? "respawn on: the first tank dies while the second waits" : "respawn off");
        MapBuilder map;
        map.start(2, 2).start(2, 9);
        loadAndPlayTwo(map, respawn);
        second().die();
        steps(10 + RESPAWN_STEPS / 2);
        EXPECT_EQ(second().active, 0);
        EXPECT_EQ(second().respawnCountdown > 0, respawn);
        player().die();
        EXPECT_EQ(playUntilOutcome(RESPAWN_STEPS), Failed);
        EXPECT_EQ(second().active, 0) << "no tank comes back once both are gone";
    }
}

}  // namespace
}  // namespace bulwark::test
