// Whole missions played from their map files through frame(), with the keys held
// as a script: to victory and to failure. The final world state is hashed so that
// any change to the rules or to the order of the random draws shows.
#include "gameplay_fixture.h"
#include "kplat/keys.h"
#include "state_hash.h"

namespace bulwark::test {
namespace {

uint64_t hashMission(const ActiveMission& m) { return missionStateHash(m); }

class WholeMissionTest : public GameplayTest {
protected:
    struct Segment {
        int frames;
        std::vector<int32_t> keys;
    };

    // Plays the script; the shell's Space begins the mission after the briefing.
    void play(const std::vector<Segment>& script) {
        for (const Segment& s : script) {
            releaseAll();
            for (int32_t k : s.keys) hold(k);
            for (int i = 0; i < s.frames; ++i) {
                tick += 26;
                mission->frame(tick);
                if (mission->status == Briefing && held.test(kplat::VK_SPACE)) mission->status = Playing;
            }
        }
        releaseAll();
    }

    void loadFromFile(const MapBuilder& map, const std::string& name) {
        const std::string path = map.writeFile(name);
        mission = std::make_unique<ActiveMission>(services);
        ASSERT_EQ(mission->loadMap(path.c_str()), 1);
        mission->start();
        ASSERT_EQ(mission->status, Briefing);
    }

    uint32_t tick = 5000;
};

// Row 6 is the way: the player starts at its left end, a marked stationary tank
// guards it, a cannon item lies on it and the portal waits at its right end. A
// dormant tank sleeps in a corner, a building and blocks stand aside.
MapBuilder victoryMap() {
    MapBuilder map;
    map.objective(DestroyMarkedEnemies).exitRequired(1).tankModel(1).tileset("Plains");
    for (int x = 1; x < 13; ++x) map.tile(x, 4, 2, 1);
    map.wall(3, 8).wall(4, 8).wall(5, 8);
    map.start(1, 6).start(2, 2);
    map.item(ITEM_CANNON, 3, 6).item(ITEM_CRYSTAL, 9, 10);
    map.structure(2, 7, 2, 3).structure(33, 9, 2).structure(12, 10, 6).structure(2, 11, 9, 5);
    map.enemy(19, 6, 6, ENEMY_STATIONARY | ENEMY_MARKED);
    map.enemy(14, 12, 12, ENEMY_DORMANT);
    map.enemy(22, 11, 11, ENEMY_DORMANT | ENEMY_STEALTH);
    return map;
}

TEST_F(WholeMissionTest, AMissionPlayedFromItsMapFileToVictory) {
    loadFromFile(victoryMap(), "whole_victory.map");
    play({
        {3, {}},                   // the briefing
        {1, {kplat::VK_SPACE}},    // the shell starts the mission
        {31, {}},                  // the tank materialises
        {40, {kplat::VK_RIGHT}},   // drive over the cannon item
        {100, {kplat::VK_SPACE}},  // shoot the guard with the cannon
        {30, {}},
        {260, {kplat::VK_RIGHT}},  // drive along the row onto the portal
        {40, {}},                  // the departure
    });
    EXPECT_EQ(mission->status, Victory);
    EXPECT_EQ(world().enemies.count, 2);  // only the marked tank had to go
    EXPECT_EQ(player().x, 10 * 42);
    EXPECT_EQ(player().y, 6 * 42);
    EXPECT_GT(player().hitPoints, 0);
    EXPECT_LT(player().hitPoints, 400);     // the guard hit back
    EXPECT_LT(player().ammunition[1], 15);  // the cannon from the item did the work
    EXPECT_EQ(audio.countPlayed(BUF_TANK_EXPLOSION), 1);
    EXPECT_EQ(audio.countPlayed(BUF_ITEM), 1);
    EXPECT_EQ(hashMission(*mission), 0x185cf338333e4e91ull) << std::hex << hashMission(*mission);
}

TEST_F(WholeMissionTest, AMissionPlayedFromItsMapFileToFailure) {
    MapBuilder map;
    map.objective(DestroyAllEnemies).start(2, 6);
    map.enemy(30, 9, 6, ENEMY_STATIONARY);  // a disruptor: one hit is more than the tank can take
    loadFromFile(map, "whole_failure.map");
    play({
        {2, {}},
        {1, {kplat::VK_SPACE}},
        {31, {}},
        {120, {}},
    });
    EXPECT_EQ(mission->status, Failed);
    EXPECT_EQ(player().active, 0);
    EXPECT_EQ(player().hitPoints, 0);
    EXPECT_EQ(hashMission(*mission), 0x867e7e40ecc1a3e5ull) << std::hex << hashMission(*mission);
}

}  // namespace
}  // namespace bulwark::test
