// Whole missions played from their map files through frame(), with the keys held
// as a script: to victory and to failure. The final world state is hashed so that
// any change to the rules or to the order of the random draws shows.
#include <cstring>

#include "gameplay_fixture.h"
#include "kplat/keys.h"

namespace bulwark::test {
namespace {

class Fnv {
public:
    template <typename T>
    void add(const T& value) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char b : bytes) hash_ = (hash_ ^ b) * 1099511628211ull;
    }
    uint64_t value() const { return hash_; }

private:
    uint64_t hash_ = 1469598103934665603ull;
};

uint64_t hashMission(const ActiveMission& m) {
    Fnv h;
    h.add(m.status);
    h.add(m.teleportIn);
    h.add(m.teleportOut);
    h.add(gGameRandom);
    h.add(gEffectSeed);
    for (const PlayerTank& t : m.playerTanks) {
        for (int32_t v : {t.x, t.y, t.direction, t.state, t.hitPoints, t.shield, t.selectedWeapon, t.reloadTimer,
                          t.active, t.alpha, t.trackFrame, t.assistCooldown}) {
            h.add(v);
        }
        for (int32_t a : t.ammunition) h.add(a);
    }
    const World& w = *m.world();
    for (ListNode* n = w.enemies.head; n; n = n->next) {
        auto* e = static_cast<const EnemyTank*>(n);
        for (int32_t v : {e->unitId, e->x, e->y, e->cellX, e->cellY, e->direction, e->state, e->hitPoints, e->alerted,
                          e->reloadTimer, e->alpha, e->markerFrame, e->dormant}) {
            h.add(v);
        }
    }
    for (ListNode* n = w.items.head; n; n = n->next) {
        auto* i = static_cast<const Item*>(n);
        for (int32_t v : {i->kind, i->cellX, i->cellY, i->frame}) h.add(v);
    }
    for (ListNode* n = w.structures.head; n; n = n->next) {
        auto* s = static_cast<const Structure*>(n);
        for (int32_t v : {s->kind, s->cellX, s->cellY, s->hitPoints, s->frame, s->fadeTimer, s->intact}) h.add(v);
    }
    for (const Projectile& p : w.projectiles) {
        for (int32_t v : {p.type, p.x, p.y, p.direction, p.frame, p.ownerId, p.active}) h.add(v);
    }
    for (const Particle& p : w.particles) {
        h.add(p.x);
        h.add(p.y);
        h.add(p.speed);
        h.add(p.life);
        h.add(p.angle);
    }
    for (const Explosion& e : w.explosions) {
        for (int32_t v : {e.x, e.y, e.frame, e.delay, e.active, e.frameCount}) h.add(v);
    }
    return h.value();
}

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
