// map_file.h - the map file of one mission, read from its bytes (the layout is
// in map_file_format.h; the bytes are read by the map library's decodeMap with
// the game's rules, map_binary.h) into the fixed tables the world is built from.
//
// A map file is outside input: parseMapFile refuses anything that would make the
// game index past a table or a pool (a file cut short, more than 8 start points,
// more than 144 records in a list, unknown item or enemy kinds, a tank model
// outside 0 to 4) instead of reading what it cannot hold.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gameplay_tables.h"

namespace bulwark {

struct MapItemRecord {
    uint8_t kind, x, y;
};
struct MapStructureRecord {
    uint8_t kind, x, y, imageColumn;
};
struct MapEnemyRecord {
    uint8_t kind, x, y, flags;
};
struct MapStartRecord {
    uint8_t x, y;
};

struct MapFile {
    uint8_t objective = 0;
    uint8_t exitRequired = 0;
    uint8_t tankModel = 0;
    char tileset[TILESET_NAME_FIELD] = {};  // NUL-terminated, at most TILESET_NAME_MAX characters
    uint8_t tiles[TILE_COUNT] = {};
    int32_t startCount = 0;
    MapStartRecord starts[START_POINT_LIMIT] = {};
    int32_t itemCount = 0;
    MapItemRecord items[RECORD_LIST_LIMIT] = {};
    int32_t structureCount = 0;
    MapStructureRecord structures[RECORD_LIST_LIMIT] = {};
    int32_t enemyCount = 0;
    MapEnemyRecord enemies[RECORD_LIST_LIMIT] = {};
};

enum class MapParseResult { Ok, BadMagic, Invalid };

MapParseResult parseMapFile(const uint8_t* data, std::size_t size, MapFile& map);

// Whether a tileset name can safely become part of a path: not empty of meaning,
// no path separators, no "..", no drive colon, no control characters.
bool tilesetNameIsSafe(const char* name);

}  // namespace bulwark
