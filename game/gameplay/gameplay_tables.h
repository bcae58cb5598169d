// gameplay_tables.h - the fixed numbers of the rules: grid, shots, tanks, items.
#pragma once

#include <cstdint>

namespace bulwark {

// ---- grid ----
inline constexpr int32_t GRID_SIZE = 14;  // cells per row and column
inline constexpr int32_t TILE_SIZE = 42;  // pixels per cell side
inline constexpr int32_t TILE_COUNT = GRID_SIZE * GRID_SIZE;

// Directions: 0 up, 1 right, 2 down, 3 left.
inline constexpr int32_t DIR_DX[4] = {0, 1, 0, -1};
inline constexpr int32_t DIR_DY[4] = {-1, 0, 1, 0};

// ---- shots ----
enum ProjectileType : int32_t {
    Gun = 0,
    Cannon = 1,
    Missile = 2,
    Blaster = 3,
    Disruptor = 4,
    Ripper = 5,
    LightCannon = 6,
    HeavyMissile = 7,
    HeavyBlaster = 8,
    PROJECTILE_TYPE_COUNT = 9,
};

inline constexpr int32_t PROJECTILE_DAMAGE[PROJECTILE_TYPE_COUNT] = {50, 100, 200, 40, 400, 200, 45, 250, 70};
inline constexpr int32_t PROJECTILE_RELOAD[PROJECTILE_TYPE_COUNT] = {20, 20, 40, 6, 30, 30, 10, 30, 8};
// The unit's sound slot each shot type plays: 0 cannon, 1 missile, 2 blaster, 3 disruptor.
inline constexpr int32_t PROJECTILE_SOUND[PROJECTILE_TYPE_COUNT] = {0, 0, 1, 2, 3, 0, 0, 1, 2};

inline constexpr int32_t PROJECTILE_POOL = 50;
inline constexpr int32_t PARTICLE_POOL = 150;
inline constexpr int32_t EXPLOSION_POOL = 80;
inline constexpr int32_t START_POINT_LIMIT = 8;
inline constexpr int32_t RECORD_LIST_LIMIT = 144;  // one per inner cell

// ---- tanks ----
inline constexpr int32_t PLAYER_MODEL_COUNT = 5;
inline constexpr int32_t PLAYER_HIT_POINTS[PLAYER_MODEL_COUNT] = {300, 400, 500, 650, 800};
inline constexpr int32_t PLAYER_WEAPON_COUNT = 5;

inline constexpr int32_t ENEMY_KIND_FIRST = 14;
inline constexpr int32_t ENEMY_KIND_LAST = 32;
inline constexpr int32_t ENEMY_KIND_COUNT = ENEMY_KIND_LAST - ENEMY_KIND_FIRST + 1;
inline constexpr int32_t ENEMY_HIT_POINTS[ENEMY_KIND_COUNT] = {150, 200, 250, 300, 400, 100, 250, 500, 200, 300,
                                                               600, 300, 350, 700, 250, 450, 800, 200, 300};
inline constexpr int32_t ENEMY_WEAPON[ENEMY_KIND_COUNT] = {0, 1, 2, 3, 3, 6, 1, 7, 1, 3, 5, 8, 5, 6, 5, 3, 4, 1, 2};

// ---- items and structures ----
inline constexpr int32_t ITEM_KIND_FIRST = 5;  // cannon
inline constexpr int32_t ITEM_KIND_LAST = 11;  // crystal
enum ItemKind : int32_t {
    ITEM_CANNON = 5,
    ITEM_MISSILE = 6,
    ITEM_BLASTER = 7,
    ITEM_DISRUPTOR = 8,
    ITEM_SHIELD = 9,
    ITEM_INFOCUBE = 10,
    ITEM_CRYSTAL = 11,
};

enum StructureKind : int32_t {
    STRUCTURE_BLOCK = 2,
    STRUCTURE_PORTAL = 12,
    STRUCTURE_BUILDING = 33,  // and above
};

inline constexpr int32_t SHIELD_MAX = 300;

}  // namespace bulwark
