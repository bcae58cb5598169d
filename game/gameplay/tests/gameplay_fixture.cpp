/*
 * Runs a real mission against recording doubles. The host wires graphics, audio, catalogue and
 * settings into the services, and the fixture adds callbacks for keys, sleeping, idling, time and
 * leaving. The callbacks are free functions, so they share state with the tests through the
 * fixture's static members, which the constructor clears along with the game's globals. A test
 * calls load or loadAndPlay first, since the mission pointer is empty until then, and goes on with
 * steps().
 */
#include "gameplay_fixture.h"

#include <string>

namespace bulwark::test {

std::bitset<256> GameplayTest::held;
std::vector<uint32_t> GameplayTest::sleeps;
std::vector<uint32_t> GameplayTest::idles;
int GameplayTest::leaveCount = 0;
uint32_t GameplayTest::now = 0;

namespace {

// std::bitset::test throws for a position outside the set, so codes below 0 or above 255 count as
// not held.
bool keyDown(int32_t vk) { return vk >= 0 && vk < 256 && GameplayTest::held.test(static_cast<size_t>(vk)); }
void recordSleep(uint32_t ms) { GameplayTest::sleeps.push_back(ms); }
void recordIdle(uint32_t ms) { GameplayTest::idles.push_back(ms); }
// Time stands still until a test changes now.
uint32_t fakeClock() { return GameplayTest::now; }
void leave(void*) { ++GameplayTest::leaveCount; }

}  // namespace

void fillFakeCatalogue(RecordingGraphics& graphics, ResourceCatalogue& catalogue) {
    // Listed in the order of the pickup slots; PICKUP_COUNT must not exceed the seven names.
    const char* pickups[] = {"cannon", "missile", "blaster", "disruptor", "shield", "infocube", "crystal"};
    for (int i = 0; i < PICKUP_COUNT; ++i) catalogue.pickup[i] = graphics.makeBitmap(pickups[i]);
    // Tank names count from 1, so slot 0 holds "player_tank1".
    for (int i = 0; i < PLAYER_TANK_BITMAPS; ++i)
        catalogue.playerTank[i] = graphics.makeBitmap("player_tank" + std::to_string(i + 1));
    for (int i = 0; i < ENEMY_TANK_BITMAPS; ++i)
        catalogue.enemyTank[i] = graphics.makeBitmap("enemy_tank" + std::to_string(i + 1));
    catalogue.cursor = graphics.makeBitmap("cursor");
    catalogue.portal = graphics.makeBitmap("portal");
    catalogue.expl01 = graphics.makeBitmap("expl01");
    catalogue.expl02 = graphics.makeBitmap("expl02");
    catalogue.expl03 = graphics.makeBitmap("expl03");
    catalogue.expl05 = graphics.makeBitmap("expl05");
    catalogue.missileSmoke = graphics.makeBitmap("missile_smoke");
    catalogue.missileFlame = graphics.makeBitmap("missile_flame");
    catalogue.shieldFx = graphics.makeBitmap("shield_fx");
    catalogue.weaponFx = graphics.makeBitmap("weapon_fx");
    catalogue.weaponFxDisruptor = graphics.makeBitmap("weapon_fx_disruptor");
    catalogue.weaponFxRipper = graphics.makeBitmap("weapon_fx_ripper");
    catalogue.explParticle01 = graphics.makeBitmap("expl_particle01");
    catalogue.explParticle02 = graphics.makeBitmap("expl_particle02");
    catalogue.greenMarker = graphics.makeBitmap("green_marker");
    catalogue.helpBk = graphics.makeBitmap("help_bk");
    catalogue.panel = graphics.makeBitmap("panel");
    catalogue.icons = graphics.makeBitmap("icons");
    catalogue.panelTank = graphics.makeBitmap("panel_tank");
    catalogue.digits = graphics.makeBitmap("digits");
    catalogue.enemyBuilding01 = graphics.makeBitmap("enemy_building01");
    catalogue.teleportFx = graphics.makeBitmap("teleport_fx");
    for (int i = 0; i < PLAYER_TANK_BITMAPS; ++i)
        catalogue.secondPlayerTank[i] = graphics.makeBitmap("player2_tank" + std::to_string(i + 1));
    catalogue.button = BUF_BUTTON;
    catalogue.weaponSound[0] = BUF_CANNON;
    catalogue.weaponSound[1] = BUF_MISSILE;
    catalogue.weaponSound[2] = BUF_BLASTER;
    catalogue.weaponSound[3] = BUF_DISRUPTOR;
    catalogue.tankExplosion = BUF_TANK_EXPLOSION;
    catalogue.item = BUF_ITEM;
}

// The services hold the addresses of this object's own members, so a host has to stay where it was
// built.
RecordingMissionHost::RecordingMissionHost() {
    fillFakeCatalogue(gfx, catalogue);
    services.graphics = &gfx.binding();
    services.audio = &audio.binding();
    services.catalogue = &catalogue;
    services.settings = &settings;
    services.frameRate = &frameRate;
}

// These globals outlive a test. Left alone, the random draws of one test would depend on the tests
// that ran before it.
GameplayTest::GameplayTest() {
    resetGameRandomToProgramStart();
    gWorldAnimationCounter = 0;
    gMissionFrame = MissionFrameGlobals{};
    held.reset();
    sleeps.clear();
    idles.clear();
    leaveCount = 0;
    now = 0;

    services.keyDown = keyDown;
    services.sleep = recordSleep;
    services.idle = recordIdle;
    services.multimediaTime = fakeClock;
    services.leaveToMenu = leave;
}

// Ends the mission while the doubles that its services point to, held in a base class, still
// exist.
GameplayTest::~GameplayTest() { mission.reset(); }

// A second load replaces the mission, so references taken earlier through player() or enemy() are
// stale.
int32_t GameplayTest::load(const MapBuilder& map) {
    mission = std::make_unique<ActiveMission>(services);
    const std::vector<uint8_t> bytes = map.bytes();
    return mission->loadMapData(bytes.data(), bytes.size());
}

// Returns void because the ASSERT macros of GoogleTest need that.
void GameplayTest::loadAndPlay(const MapBuilder& map) {
    ASSERT_EQ(load(map), 1);
    mission->start();
    mission->status = Playing;
    // teleportIn goes from 0 to 31, one a step, and the tank's alpha ends at 31 with it.
    for (int i = 0; i < 31; ++i) ASSERT_EQ(mission->update(), 0);
    ASSERT_EQ(mission->teleportIn, 31);
    ASSERT_EQ(player().alpha, 31);
}

// Results of earlier steps are overwritten; steps(0) returns 0 without an update.
int32_t GameplayTest::steps(int count) {
    int32_t r = 0;
    for (int i = 0; i < count; ++i) r = mission->update();
    return r;
}

int GameplayTest::activeShots() const {
    int n = 0;
    for (const Projectile& p : mission->world()->projectiles) n += p.active != 0;
    return n;
}

}  // namespace bulwark::test
