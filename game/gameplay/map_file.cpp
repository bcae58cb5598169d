/*
 * Turns the bytes of a map file into the fixed-size tables of a MapFile. The magic is compared
 * first, then the bytes are decoded into a temporary, whose counts and kinds are checked before
 * anything is copied. A refused file therefore leaves the caller's map as it was.
 */
#include "map_file.h"

#include <cstring>
#include <string>

#include "map_binary.h"

namespace bulwark {

MapParseResult parseMapFile(const uint8_t* data, std::size_t size, MapFile& map) {
    // The size test must come before memcmp, which would otherwise read past a short buffer.
    if (!data || size < sizeof MAP_MAGIC || std::memcmp(data, MAP_MAGIC, sizeof MAP_MAGIC) != 0)
        return MapParseResult::BadMagic;
    mapdata::MapData m;
    std::string error;
    if (!mapdata::decodeMap({data, size}, m, error, mapdata::DecodeRules::Game)) return MapParseResult::Invalid;

    // What the game's tables and pools can hold.
    if (m.tankModel >= PLAYER_MODEL_COUNT) return MapParseResult::Invalid;
    // A list of exactly the limit still fits; one more record would carry the copy loops below
    // past their arrays.
    if (m.starts.size() > START_POINT_LIMIT || m.items.size() > RECORD_LIST_LIMIT ||
        m.structures.size() > RECORD_LIST_LIMIT || m.enemies.size() > RECORD_LIST_LIMIT)
        return MapParseResult::Invalid;
    for (const auto& r : m.items)
        if (r.kind < ITEM_KIND_FIRST || r.kind > ITEM_KIND_LAST) return MapParseResult::Invalid;
    // EnemyTank::draw indexes the catalogue's pictures by kind - ENEMY_KIND_FIRST, so a kind
    // outside the range must not get through.
    for (const auto& r : m.enemies)
        if (r.kind < ENEMY_KIND_FIRST || r.kind > ENEMY_KIND_LAST) return MapParseResult::Invalid;

    map.objective = m.objective;
    map.exitRequired = m.exitRequired;
    map.tankModel = m.tankModel;
    // The zero fill supplies the terminating NUL, as the copy brings only the name's own
    // characters.
    std::memset(map.tileset, 0, sizeof map.tileset);
    std::memcpy(map.tileset, m.tileset.data(), m.tileset.size());
    std::memcpy(map.tiles, m.tiles.data(), sizeof map.tiles);
    // Entries beyond each count keep what the map held before, so readers must stop at the count.
    map.startCount = static_cast<int32_t>(m.starts.size());
    for (std::size_t i = 0; i < m.starts.size(); ++i) map.starts[i] = {m.starts[i].x, m.starts[i].y};
    map.itemCount = static_cast<int32_t>(m.items.size());
    for (std::size_t i = 0; i < m.items.size(); ++i) map.items[i] = {m.items[i].kind, m.items[i].x, m.items[i].y};
    map.structureCount = static_cast<int32_t>(m.structures.size());
    for (std::size_t i = 0; i < m.structures.size(); ++i) {
        const auto& r = m.structures[i];
        map.structures[i] = {r.kind, r.x, r.y, r.column};
    }
    map.enemyCount = static_cast<int32_t>(m.enemies.size());
    for (std::size_t i = 0; i < m.enemies.size(); ++i) {
        const auto& r = m.enemies[i];
        map.enemies[i] = {r.kind, r.x, r.y, r.flags};
    }
    return MapParseResult::Ok;
}

// Needs a non-null, NUL-terminated name. Two dots in a row are refused anywhere, even in "a..b".
bool tilesetNameIsSafe(const char* name) {
    if (std::strstr(name, "..")) return false;
    for (const char* p = name; *p; ++p) {
        // Where char is signed, bytes from 0x80 up would be negative and fail the control
        // character test without this cast.
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
    }
    return true;
}

}  // namespace bulwark
