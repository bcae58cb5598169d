// active_mission.cpp - one mission run: pacing, mission keys, teleports, outcome.
#include "active_mission.h"

#include <cstdio>

#include "game_random.h"
#include "kplat/keys.h"
#include "screen_timing.h"
#include "step_input.h"

namespace bulwark {

namespace {

// The help screen's pick-ups show their next picture every second display frame.
constexpr int32_t HELP_FRAMES_PER_PICTURE = 2;

}  // namespace

// One set shared by all missions: readKeys() keeps here the help screen's picture counters and the
// status to return to when help closes.
MissionFrameGlobals gMissionFrame;

ActiveMission::ActiveMission(const GameServices& services) : services_(services) {}

ActiveMission::~ActiveMission() { release(); }

// Tanks are detached from a world before it is deleted, because their sounds have to go while it
// exists and their pointer would otherwise dangle.
void ActiveMission::releaseWorlds() {
    for (World*& w : worlds) {
        // A player tank never outlives the world it drives in.
        for (PlayerTank& tank : playerTanks) {
            if (!w || tank.world != w) continue;
            tank.releaseSounds();
            tank.world = nullptr;
            tank.active = 0;
        }
        delete w;  // resets the world: lists cleared, bitmaps released
        w = nullptr;
    }
}

void ActiveMission::release() {
    // The tanks' sounds go first, through the world they belong to.
    for (PlayerTank& tank : playerTanks) {
        tank.Release();
        tank.world = nullptr;
        tank.active = 0;
    }
    releaseWorlds();
}

void ActiveMission::setName(const char* text) { std::snprintf(name, sizeof name, "%s", text ? text : ""); }

void ActiveMission::setResultNote(const char* text) {
    std::snprintf(resultNote, sizeof resultNote, "%s", text ? text : "");
}

void ActiveMission::setObjectiveLine(int32_t line, const char* text) {
    char* target = line == 0 ? objectiveLine1 : line == 1 ? objectiveLine2 : nullptr;
    if (target) std::snprintf(target, MISSION_TEXT_SIZE, "%s", text ? text : "");
}

bool ActiveMission::keyDown(int32_t vk) const { return missionKeyDown(services_, vk); }

void ActiveMission::sleep(uint32_t ms) const {
    if (services_.sleep) services_.sleep(ms);
}

// Puts the first tank on start point 0 with alpha 0, so that update() can fade it in, then looks
// for a place for the second. Without a world nothing is set up.
void ActiveMission::start() {
    World* w = worlds[0];
    if (!w) return;
    currentWorld = 0;
    PlayerTank& tank = playerTanks[0];
    tank.cellX = w->startPoints[0].x;
    tank.cellY = w->startPoints[0].y;
    tank.x = tank.cellX * TILE_SIZE;
    tank.y = tank.cellY * TILE_SIZE;
    tank.world = w;
    tank.model = tankModel;
    tank.unitId = 0;
    tank.active = 1;
    tank.keyboardControl = 1;
    tank.alpha = 0;
    tank.direction = gameRandom() & 3;
    tank.hitPoints = tank.maxHitPoints();
    tank.createWeaponSounds();
    tank.startCellX = tank.cellX;
    tank.startCellY = tank.cellY;
    if (playerCount == 2) {
        // The second tank: the same model, facing as the first, no random draw.
        PlayerTank& second = playerTanks[1];
        // With a single start point both tanks want the same cell. The first is already active
        // there with its world set, so freeCellNear() can see it and look for another cell for the
        // second.
        const StartPoint& wanted = w->startPoints[w->startPointCount >= 2 ? 1 : 0];
        int32_t cx = 0;
        int32_t cy = 0;
        if (!freeCellNear(wanted.x, wanted.y, cx, cy)) playerCount = 1;  // no room for a second tank
        if (playerCount == 2) {
            second.world = w;
            second.model = tankModel;
            second.unitId = 1;
            second.player = 1;
            second.keyboardControl = 1;
            second.placeNew(cx, cy, tank.direction);
            second.startCellX = cx;
            second.startCellY = cy;
            second.createWeaponSounds();
        }
    }
    objectiveTotal = objectiveLeft();
    for (ListNode* n = w->enemies.head; n; n = n->next) static_cast<EnemyTank*>(n)->createWeaponSounds();
}

// Returns true only when L skips the mission. While help is open just the keys that close it are
// acted on; otherwise Escape is tested before L and F1.
bool ActiveMission::readKeys() {
    if (swallowedKey != 0 && !keyDown(swallowedKey)) swallowedKey = 0;
    if (status == Help) {
        if (++gMissionFrame.helpSubCounter >= HELP_FRAMES_PER_PICTURE) {
            gMissionFrame.helpSubCounter = 0;
            gMissionFrame.helpFrame = (gMissionFrame.helpFrame + 1) % SPRITE_FRAME_COUNT;
        }
        const int32_t closing = keyDown(kplat::VK_ESCAPE)  ? kplat::VK_ESCAPE
                                : keyDown(kplat::VK_SPACE) ? kplat::VK_SPACE
                                                           : 0;
        if (closing != 0) {
            status = gMissionFrame.savedStatus;
            // The key that closed help may still be down on the next step; swallowing it keeps the
            // same press of Escape from also leaving to the menu.
            swallowUntilReleased(closing);
            sleep(SCREEN_KEY_PAUSE_MS);
        }
        return false;
    }
    if (keyDown(kplat::VK_ESCAPE) && !swallowed(kplat::VK_ESCAPE)) {
        if (services_.leaveToMenu) services_.leaveToMenu(services_.hostContext);
        sleep(SCREEN_KEY_PAUSE_MS);
    } else if (keyDown('L')) {
        status = Victory;
        return true;
    } else if (keyDown(kplat::VK_F1)) {
        gMissionFrame.savedStatus = status;
        status = Help;
        sleep(SCREEN_KEY_PAUSE_MS);
    }
    return false;
}

int32_t ActiveMission::frame(uint32_t tick) {
    // Between game steps there is nothing to draw: wait for the next step or a
    // window message instead of spinning.
    if (tick - lastTick <= GAME_STEP_MS) {
        // A step runs once more than GAME_STEP_MS has passed, hence the extra 1: at exactly
        // GAME_STEP_MS elapsed, the requested wait is 1.
        services_.idle(GAME_STEP_MS + 1 - (tick - lastTick));
        return 1;
    }
    lastTick = tick;
    if (services_.stepInput) services_.stepInput->beginStep(status);

    if (readKeys()) return SKIP_MISSION;

    if (status == Playing && world()) {
        const MissionStatus outcome = update();
        if (outcome != Playing) status = outcome;
    }

    drawStill();
    drawFrameRate();
    if (services_.drawOver) services_.drawOver(services_.hostContext);
    services_.graphics->klShowBuffer();
    return 1;
}

void ActiveMission::drawStill() const {
    services_.graphics->klPrepareBuffer(1, 0);
    if (status == Help) {
        drawHelp();
    } else if (world()) {
        drawScene();
    }
    drawOverlay();
}

// Runs in three phases told apart by two counters: teleportIn climbs to TELEPORT_STEPS while the
// tanks fade in, play goes on while both counters equal TELEPORT_STEPS, then teleportOut falls to
// 0 as the tanks fade out. World and tanks are not updated during either fade.
MissionStatus ActiveMission::update() {
    World* w = world();
    if (!w) return Playing;
    if (teleportIn == TELEPORT_STEPS && teleportOut == TELEPORT_STEPS) {
        w->update();
        bool tankWasActive = false;
        for (PlayerTank& tank : playerTanks) {
            if (!tank.active) continue;
            tank.update();
            tankWasActive = true;
        }
        if (playerCount == 2 && tankWasActive) stepRespawns();
        // A tank that becomes inactive in its own update still counts for this step, so failure
        // follows one step later. A met objective takes precedence and starts the departure even
        // with no active tank.
        if (!objectiveMet()) return tankWasActive ? Playing : Failed;
        teleportOut = TELEPORT_STEPS - 1;  // the departure's first step
        return Playing;
    }
    if (teleportIn >= TELEPORT_STEPS) {
        if (teleportOut < 1) return Playing;
        // The comparison uses the value before the decrement: from 3, the steps leave 2, then 1,
        // and the third leaves 0 and returns Victory.
        if (teleportOut-- == 1) return Victory;
        for (PlayerTank& tank : playerTanks) {
            if (tank.active) tank.alpha = teleportOut;
        }
        return Playing;
    }
    ++teleportIn;
    for (PlayerTank& tank : playerTanks) {
        if (tank.active) tank.alpha = teleportIn;
    }
    return Playing;
}

void ActiveMission::stepRespawns() {
    World* w = world();
    // A tank that came back fades in as it did on arrival.
    for (PlayerTank& tank : playerTanks)
        if (tank.active && tank.alpha < KL_ALPHA_OPAQUE) ++tank.alpha;
    for (int32_t i = 0; i < 2; ++i) {
        PlayerTank& tank = playerTanks[i];
        const PlayerTank& other = playerTanks[1 - i];
        if (tank.active || !respawnPlayers) continue;
        if (!other.active || other.state == Dying) continue;  // comes back only beside a living tank
        // A countdown of 0 means none is running, so this step only starts one. It is 0 again when
        // the tank returns, ready for the next loss.
        if (tank.respawnCountdown == 0) {
            tank.respawnCountdown = RESPAWN_STEPS;
            continue;
        }
        if (--tank.respawnCountdown > 0) continue;
        int32_t cx = tank.startCellX;
        int32_t cy = tank.startCellY;
        if (!freeCellNear(cx, cy, cx, cy)) {
            tank.respawnCountdown = 1;  // try again next step
            continue;
        }
        tank.world = w;
        tank.placeNew(cx, cy, tank.direction);
    }
}

// Finds the nearest cell, counted in steps across open cells, that is neither blocked nor
// occupied. Walls and structures stop the search, while items, enemies and tanks only make a cell
// unfit and are searched past. Returns false, leaving the outputs as they were, when there is no
// world, the wanted cell is off the grid or no free cell can be reached.
bool ActiveMission::freeCellNear(int32_t cx, int32_t cy, int32_t& outX, int32_t& outY) const {
    const World* w = world();
    if (!w || !World::insideGrid(cx, cy)) return false;
    const auto open = [w](int32_t x, int32_t y) { return !w->wallAt(x, y) && !w->structureAt(x, y); };
    const auto taken = [this, w](int32_t x, int32_t y) {
        if (w->itemAt(x, y)) return true;
        for (ListNode* n = w->enemies.head; n; n = n->next)
            if (static_cast<const EnemyTank*>(n)->occupies(x, y)) return true;
        for (const PlayerTank& t : playerTanks)
            if (t.active && t.world == w && t.occupies(x, y)) return true;
        return false;
    };
    // Breadth first over open cells from the wanted one, neighbours in direction order.
    bool seen[TILE_COUNT] = {};
    int32_t queue[TILE_COUNT];
    int32_t head = 0;
    int32_t tail = 0;
    // The wanted cell enters the queue without a test, so the search also spreads from a cell that
    // is itself a wall.
    queue[tail++] = cy * GRID_SIZE + cx;
    seen[cy * GRID_SIZE + cx] = true;
    while (head < tail) {
        const int32_t c = queue[head++];
        const int32_t x = c % GRID_SIZE;
        const int32_t y = c / GRID_SIZE;
        if (open(x, y) && !taken(x, y)) {
            outX = x;
            outY = y;
            return true;
        }
        for (int32_t d = 0; d < 4; ++d) {
            const int32_t nx = x + DIR_DX[d];
            const int32_t ny = y + DIR_DY[d];
            if (!World::insideGrid(nx, ny) || seen[ny * GRID_SIZE + nx] || !open(nx, ny)) continue;
            // Marking a cell when it is queued, not when it is taken out, keeps it from entering
            // twice, so TILE_COUNT entries are enough.
            seen[ny * GRID_SIZE + nx] = true;
            queue[tail++] = ny * GRID_SIZE + nx;
        }
    }
    return false;
}

// Counts what remains of the mission's objective. An unknown objective or a missing world gives -1
// rather than 0, so objectiveMet() does not take it as done.
int32_t ActiveMission::objectiveLeft() const {
    const World* w = world();
    if (!w) return -1;
    int32_t left = 0;
    switch (objective) {
        case DestroyAllEnemies: return w->enemies.count;
        case DestroyAllStructures:
            for (ListNode* n = w->structures.head; n; n = n->next) {
                // Blocks are in the same list but do not count: two buildings and five blocks
                // leave 2.
                if (static_cast<const Structure*>(n)->kind != STRUCTURE_BLOCK) ++left;
            }
            return left;
        case CollectAllItems: return w->items.count;
        case DestroyMarkedEnemies:
            for (ListNode* n = w->enemies.head; n; n = n->next) {
                if (static_cast<const EnemyTank*>(n)->marked) ++left;
            }
            return left;
        default: return -1;
    }
}

int32_t ActiveMission::objectiveMet() const {
    if (objectiveLeft() != 0) return 0;
    return exitReached();
}

// Passes at once when no exit is required, and also when the world has no portals, since no tank
// could then reach one.
int32_t ActiveMission::exitReached() const {
    const World* w = world();
    if (!exitRequired || !w || !w->portals.head) return 1;
    for (const PlayerTank& tank : playerTanks) {
        if (!tank.active) continue;
        for (ListNode* n = w->portals.head; n; n = n->next) {
            auto* portal = static_cast<const Structure*>(n);
            // One active tank exactly on a portal's cell is enough: for cellX 3, x has to be 3 *
            // TILE_SIZE, so a tank still driving into the cell does not count yet.
            if (tank.x == portal->cellX * TILE_SIZE && tank.y == portal->cellY * TILE_SIZE) return 1;
        }
    }
    return 0;
}

}  // namespace bulwark
