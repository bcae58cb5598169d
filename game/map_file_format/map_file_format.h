// map_file_format.h - the binary map file of one mission: its layout, its limits
// and what its values mean. The game's loader and the map compiler both read
// these names, so the two cannot drift apart.
//
// All numbers are little-endian; the file has no version and no length field.
//
//   offset  size  field
//   0       4     magic "SPMA"
//   4       1     objective (Objective)
//   5       1     exit required: nonzero, the player must then reach a portal
//   6       1     tank model, 0 to PLAYER_MODEL_COUNT - 1
//   7       1     reserved
//   8       32    tileset name, NUL-terminated within the field
//   40      196   tiles: 14 rows of 14 bytes, row 0 first, each row from x = 0;
//                 bits 0-1 the TileKind, bits 2-7 the image variant
//   236     2     start point count, then 2 bytes a record: x, y
//   next    2     item count, then 5 bytes a record: kind, x, y, reserved, reserved
//   next    2     structure count, then 5 bytes a record: kind, x, y, image column, reserved
//   next    2     enemy count, then 5 bytes a record: kind, x, y, reserved, flags (EnemyFlags)
//
// Coordinates are cells, 0 to GRID_SIZE - 1, (0, 0) the top-left one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bulwark {

// ---- layout ----
inline constexpr uint8_t MAP_MAGIC[4] = {'S', 'P', 'M', 'A'};
inline constexpr std::size_t MAP_HEADER_BYTES = 4;  // objective, exit, tank model, reserved
inline constexpr std::size_t TILESET_NAME_FIELD = 32;
inline constexpr std::size_t TILESET_NAME_MAX = TILESET_NAME_FIELD - 1;  // the field keeps its NUL
inline constexpr std::size_t MAP_RECORD_COUNT_BYTES = 2;
inline constexpr std::size_t MAP_START_RECORD_BYTES = 2;
inline constexpr std::size_t MAP_RECORD_BYTES = 5;  // item, structure and enemy records
// The largest map file the game and the editor read: a valid one is a few
// kilobytes (at most 8 start points and 144 records a list); nothing past this is read.
inline constexpr std::size_t MAP_FILE_LIMIT = 64 * 1024;

// ---- grid and tiles ----
inline constexpr int32_t GRID_SIZE = 14;  // cells per row and per column
inline constexpr int32_t TILE_COUNT = GRID_SIZE * GRID_SIZE;

inline constexpr std::size_t MAP_TILESET_OFFSET = sizeof MAP_MAGIC + MAP_HEADER_BYTES;
inline constexpr std::size_t MAP_TILES_OFFSET = MAP_TILESET_OFFSET + TILESET_NAME_FIELD;
inline constexpr std::size_t MAP_LISTS_OFFSET = MAP_TILES_OFFSET + TILE_COUNT;
static_assert(MAP_TILES_OFFSET == 40 && MAP_LISTS_OFFSET == 236);

enum TileKind : uint8_t {
    TILE_FLOOR = 0,
    TILE_WALL = 1,
    TILE_OBJECT = 2,
    TILE_UNDEFINED = 3,  // no picture of its own; tanks and shots treat it as floor
};
inline constexpr uint8_t TILE_VARIANT_MAX = 63;  // the highest image variant a tile byte holds
// A tileset image holds its variants side by side, each a square of this many
// pixels: variant v is the columns v x 42 to v x 42 + 41. Also the grid's cell size.
inline constexpr int32_t TILE_PICTURE_SIZE = 42;

constexpr uint8_t tileKindOf(uint8_t tile) { return tile & 3; }
constexpr uint8_t tileVariantOf(uint8_t tile) { return tile >> 2; }
constexpr uint8_t makeTileByte(uint8_t kind, uint8_t variant) {
    return static_cast<uint8_t>((kind & 3) | (variant << 2));
}

// ---- the record lists ----
inline constexpr int32_t START_POINT_LIMIT = 8;    // the world keeps 8 start points
inline constexpr int32_t RECORD_LIST_LIMIT = 144;  // items, structures, enemies: one per inner cell

// ---- header values ----
enum Objective : uint8_t {
    DestroyAllEnemies = 0,
    DestroyAllStructures = 1,
    CollectAllItems = 2,
    DestroyMarkedEnemies = 3,  // the highest objective that can be met
};

// Tank models 0 to 4: the player tank pictures player_tank01 to player_tank05.
inline constexpr int32_t PLAYER_MODEL_COUNT = 5;

// ---- record values ----
enum ItemKind : uint8_t {
    ITEM_CANNON = 5,
    ITEM_MISSILE = 6,
    ITEM_BLASTER = 7,
    ITEM_DISRUPTOR = 8,
    ITEM_SHIELD = 9,
    ITEM_INFOCUBE = 10,
    ITEM_CRYSTAL = 11,
};
inline constexpr int32_t ITEM_KIND_FIRST = ITEM_CANNON;
inline constexpr int32_t ITEM_KIND_LAST = ITEM_CRYSTAL;

enum StructureKind : uint8_t {
    STRUCTURE_BLOCK = 2,      // drawn from the object tileset at the record's image column
    STRUCTURE_PORTAL = 12,    // the exit
    STRUCTURE_BUILDING = 33,  // and above: the pictures enemy_building01 onwards
};

// Enemy kinds 14 to 32: the enemy tank types 1 to 19 (enemy_tank01 to enemy_tank19).
inline constexpr int32_t ENEMY_KIND_FIRST = 14;
inline constexpr int32_t ENEMY_KIND_LAST = 32;
inline constexpr int32_t ENEMY_KIND_COUNT = ENEMY_KIND_LAST - ENEMY_KIND_FIRST + 1;
// Kinds from here to the last are hovering machines: they turn at once towards a
// player they see, like stationary tanks, and their shadow is a picture of its own.
inline constexpr int32_t ENEMY_KIND_HOVER_FIRST = 31;

enum EnemyFlags : uint8_t {
    ENEMY_STATIONARY = 1,
    ENEMY_DORMANT = 2,
    ENEMY_MARKED = 4,
    ENEMY_BLOCKS_OBSTRUCT = 8,
    ENEMY_TRANSLUCENT = 16,
    ENEMY_STEALTH = 32,
};
inline constexpr uint8_t ENEMY_FLAGS_KNOWN = 63;  // bits 6 and 7 mean nothing

}  // namespace bulwark
