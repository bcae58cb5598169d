// The level map as the game reads it: header, tileset name, the 14 x 14 grid and
// the four record lists. One plain value type shared by the binary codec, the
// text format and the lints.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "map_file_format.h"

namespace bulwark::mapdata {

// The names of map_file_format.h, also as mapdata::GRID_SIZE and the like.
using namespace bulwark;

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

    uint8_t tileAt(int x, int y) const { return tiles[static_cast<size_t>(y * GRID_SIZE + x)]; }

    bool operator==(const MapData&) const = default;
};

}  // namespace bulwark::mapdata
