// The level map as the game reads it: header, tileset name, the 14 x 14 grid and
// the four record lists. One plain value type shared by the binary codec, the
// text format and the lints.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace mapc {

inline constexpr int GRID_SIZE = 14;
inline constexpr int TILE_COUNT = GRID_SIZE * GRID_SIZE;
inline constexpr int MAX_START_POINTS = 8;
inline constexpr int MAX_RECORDS = 144;  // one per inner cell of the grid
inline constexpr int MAX_TILESET_NAME = 31;
inline constexpr int MAX_VARIANT = 63;

enum TileKind : uint8_t { TILE_FLOOR = 0, TILE_WALL = 1, TILE_OBJECT = 2, TILE_UNDEFINED = 3 };

enum Objective : uint8_t {
    OBJ_DESTROY_ALL_ENEMIES = 0,
    OBJ_DESTROY_ALL_STRUCTURES = 1,
    OBJ_COLLECT_ALL_ITEMS = 2,
    OBJ_DESTROY_MARKED_ENEMIES = 3,
};

inline constexpr uint8_t ITEM_FIRST = 5, ITEM_LAST = 11;
inline constexpr uint8_t STRUCT_BLOCK = 2, STRUCT_PORTAL = 12, STRUCT_BUILDING = 33;
inline constexpr uint8_t ENEMY_FIRST = 14, ENEMY_LAST = 32;

enum EnemyFlag : uint8_t {
    FLAG_STATIONARY = 1,
    FLAG_DORMANT = 2,
    FLAG_MARKED = 4,
    FLAG_BLOCKS_OBSTRUCT = 8,
    FLAG_TRANSLUCENT = 16,
    FLAG_STEALTH = 32,
};
inline constexpr uint8_t KNOWN_FLAGS = 63;

struct StartPoint {
    uint8_t x = 0, y = 0;
    bool operator==(const StartPoint&) const = default;
};
struct ItemRecord {
    uint8_t kind = 0, x = 0, y = 0, reserved1 = 0, reserved2 = 0;
    bool operator==(const ItemRecord&) const = default;
};
struct StructureRecord {
    uint8_t kind = 0, x = 0, y = 0, column = 0, reserved = 0;
    bool operator==(const StructureRecord&) const = default;
};
struct EnemyRecord {
    uint8_t kind = 0, x = 0, y = 0, reserved = 0, flags = 0;
    bool operator==(const EnemyRecord&) const = default;
};

struct MapData {
    uint8_t objective = 0;
    uint8_t exitRequired = 0;
    uint8_t tankModel = 0;
    uint8_t reserved = 0;
    std::string tileset;
    // Row-major, index y * 14 + x; bits 0-1 the kind, bits 2-7 the variant.
    std::array<uint8_t, TILE_COUNT> tiles{};
    std::vector<StartPoint> starts;
    std::vector<ItemRecord> items;
    std::vector<StructureRecord> structures;
    std::vector<EnemyRecord> enemies;

    static uint8_t tileKind(uint8_t tile) { return tile & 3; }
    static uint8_t tileVariant(uint8_t tile) { return tile >> 2; }
    static uint8_t makeTile(uint8_t kind, uint8_t variant) { return static_cast<uint8_t>((kind & 3) | (variant << 2)); }
    uint8_t tileAt(int x, int y) const { return tiles[static_cast<size_t>(y * GRID_SIZE + x)]; }

    bool operator==(const MapData&) const = default;
};

}  // namespace mapc
