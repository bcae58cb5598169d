// gameplay_tables.h - the fixed numbers of the rules: grid, shots, tanks, items.
// The map file's own numbers (grid size, record limits, kinds, flags) come from
// map_file_format.h.
#pragma once

#include <cstdint>

#include "map_file_format.h"

namespace bulwark {

// ---- grid ----
inline constexpr int32_t TILE_SIZE = TILE_PICTURE_SIZE;  // pixels per cell side

// The animated sprites (items, portals, buildings) hold this many pictures side by side.
inline constexpr int32_t SPRITE_FRAME_COUNT = 15;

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

// ---- tanks ----
inline constexpr int32_t PLAYER_HIT_POINTS[PLAYER_MODEL_COUNT] = {300, 400, 500, 650, 800};
inline constexpr int32_t PLAYER_WEAPON_COUNT = 5;
// Unit ids: the player tanks are 0 and 1, enemy tanks 100 and up (shots remember
// their owner's).
inline constexpr int32_t ENEMY_UNIT_ID_FIRST = 100;

inline constexpr int32_t ENEMY_HIT_POINTS[ENEMY_KIND_COUNT] = {150, 200, 250, 300, 400, 100, 250, 500, 200, 300,
                                                               600, 300, 350, 700, 250, 450, 800, 200, 300};
inline constexpr int32_t ENEMY_WEAPON[ENEMY_KIND_COUNT] = {0, 1, 2, 3, 3, 6, 1, 7, 1, 3, 5, 8, 5, 6, 5, 3, 4, 1, 2};

// ---- items ----
inline constexpr int32_t SHIELD_MAX = 300;

}  // namespace bulwark
