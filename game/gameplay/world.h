// world.h - the playing field of one mission.
//
// A 14 x 14 grid drawn once into a background picture, four lists of things on the
// grid (enemy tanks, items, structures, portals), fixed pools for shots and visual
// effects, and the start points. The mission updates it once per game step and draws
// it once per displayed frame. Nothing is allocated while a mission runs.
#pragma once

#include <cstdint>

#include "game_services.h"
#include "gameplay_tables.h"
#include "object_list.h"

namespace bulwark {

class ActiveMission;
class EnemyTank;
class PlayerTank;
class Unit;

struct Tile {
    int32_t kind = TILE_FLOOR;  // TileKind; TILE_UNDEFINED counts as floor
    int32_t variant = 0;        // column of the 42 x 42 image in that kind's tileset picture
};

class Item : public ListNode {
public:
    int32_t kind = 0;  // 5 to 11
    int32_t cellX = 0;
    int32_t cellY = 0;
    int32_t frame = 0;  // 0 to 14
};

class World;

class Structure : public ListNode {
public:
    int32_t cellX = 0;
    int32_t cellY = 0;
    int32_t hitPoints = 120;
    int32_t kind = 0;  // StructureKind, or any other value: an undrawn structure
    int32_t imageColumn = 0;
    int32_t frame = 0;
    int32_t fadeTimer = 15;
    int32_t intact = 1;
    World* world = nullptr;
};

struct Projectile {
    int32_t type = 0;  // ProjectileType
    int32_t x = 0;     // centre pixel
    int32_t y = 0;
    int32_t direction = 0;
    int32_t frame = 0;  // 0 to 5
    int32_t ownerId = 0;
    int32_t active = 0;
    World* world = nullptr;
};

struct Particle {
    float x = 0.0f;
    float y = 0.0f;
    float speed = 0.0f;
    int32_t life = 0;   // game steps left; 0 = free
    int32_t angle = 0;  // degrees, 0 right, 90 down
    KlBitmap* bitmap = nullptr;
};

struct Explosion {
    KlBitmap* bitmap = nullptr;
    int32_t alpha = 0;
    int32_t frameCount = 0;
    int32_t frameSize = 0;
    int32_t x = 0;  // top-left corner
    int32_t y = 0;
    int32_t frame = 0;
    int32_t delay = 0;  // game steps before the animation starts
    int32_t active = 0;
};

struct StartPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// What a probe finds in a cell.
enum ProbeResult : int32_t {
    ItemHere = -1,
    Free = 0,
    Wall = 1,
    StructureHere = 2,
    EnemyHere = 3,
    PlayerHere = 4,
};

// The animation counter shared by all worlds for the whole run (0 to 2).
extern int32_t gWorldAnimationCounter;

class World {
public:
    World(ActiveMission* mission, const GameServices* services);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Border walls and floor inside, empty lists, no shots, no bitmaps.
    void reset();
    // One game step: effects, enemies, animations, shots.
    void update();
    // The background and the world's objects, into the frame being built.
    void draw() const;

    // ---- map loading ----
    // Loads the floor, wall and object pictures of the named tileset; 1 when all three loaded.
    int32_t loadTileset(const char* name);
    // Draws the grid and the panel background into a new background picture.
    int32_t buildBackground();

    // ---- grid ----
    static bool insideGrid(int32_t cx, int32_t cy) { return cx >= 0 && cy >= 0 && cx < GRID_SIZE && cy < GRID_SIZE; }
    Tile& tile(int32_t cx, int32_t cy) { return tiles[cy * GRID_SIZE + cx]; }
    const Tile& tile(int32_t cx, int32_t cy) const { return tiles[cy * GRID_SIZE + cx]; }
    // True outside the grid and on wall tiles.
    bool wallAt(int32_t cx, int32_t cy) const { return !insideGrid(cx, cy) || tile(cx, cy).kind == TILE_WALL; }
    // The first structure of the structure list on a cell, intact or not.
    Structure* structureAt(int32_t cx, int32_t cy) const;
    Item* itemAt(int32_t cx, int32_t cy) const;
    // The mission's player tanks that are active and belong to this world (up to two).
    PlayerTank* playerTank(int32_t index) const;

    // ---- shots and effects ----
    Projectile* freeProjectile();
    void spawnExplosion(KlBitmap* bitmap, int32_t alpha, int32_t frames, int32_t size, int32_t x, int32_t y,
                        int32_t frame = 0, int32_t delay = 0);
    void spawnSmallBlast(int32_t px, int32_t py);
    void spawnBlasterFlash(int32_t px, int32_t py);
    void spawnTankExplosion(int32_t x, int32_t y);
    void spawnDisruptorBlast(int32_t px, int32_t py);
    void spawnDebris(int32_t px, int32_t py, KlBitmap* bitmap);
    void spawnSparks(int32_t px, int32_t py, KlBitmap* bitmap);
    void stepParticles();
    void stepExplosions();
    void stepProjectile(Projectile& shot);
    void drawParticles() const;
    void drawExplosions() const;
    void drawProjectiles() const;

    // ---- sounds ----
    // A sound played once and owned by the audio library's sound manager.
    void playOneShot(KaBufferHandle buffer) const;

    const GraphicsBinding& gfx() const { return *services->graphics; }
    const ResourceCatalogue& catalogue() const { return *services->catalogue; }

    Tile tiles[TILE_COUNT];
    ObjectList enemies;     // EnemyTank
    ObjectList items;       // Item
    ObjectList structures;  // Structure, every kind but 12
    ObjectList portals;     // Structure of kind 12
    KlBitmap* floorImage = nullptr;
    KlBitmap* wallImage = nullptr;
    KlBitmap* objectImage = nullptr;
    KlBitmap* background = nullptr;
    Projectile projectiles[PROJECTILE_POOL];
    Particle particles[PARTICLE_POOL];
    Explosion explosions[EXPLOSION_POOL];
    StartPoint startPoints[START_POINT_LIMIT];
    int32_t startPointCount = 0;
    ActiveMission* mission = nullptr;
    const GameServices* services = nullptr;

private:
    void releaseBitmaps();
    void animate();
    void drawSpriteWithShadow(KlBitmap* bitmap, int32_t frame, int32_t cx, int32_t cy, int32_t shadowDy) const;
};

}  // namespace bulwark
