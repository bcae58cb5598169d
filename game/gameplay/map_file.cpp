#include "map_file.h"

#include <cstring>

namespace bulwark {

namespace {

class ByteReader {
public:
    ByteReader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool bytes(void* out, std::size_t n) {
        if (size_ - pos_ < n) return false;
        std::memcpy(out, data_ + pos_, n);
        pos_ += n;
        return true;
    }
    bool u8(uint8_t& out) { return bytes(&out, 1); }
    // A count: the bytes that are there, over a value that is 0 beforehand, so a
    // count beyond the end of the file reads as 0 (and a list it announces as cut short).
    bool count(int32_t& out) {
        uint8_t b[2] = {0, 0};
        const std::size_t n = size_ - pos_ < 2 ? size_ - pos_ : 2;
        std::memcpy(b, data_ + pos_, n);
        pos_ += n;
        out = b[0] | (b[1] << 8);
        return true;
    }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace

MapParseResult parseMapFile(const uint8_t* data, std::size_t size, MapFile& map) {
    ByteReader in(data, data ? size : 0);
    uint8_t magic[sizeof MAP_MAGIC];
    if (!in.bytes(magic, sizeof magic) || std::memcmp(magic, MAP_MAGIC, sizeof magic) != 0) {
        return MapParseResult::BadMagic;
    }

    uint8_t reserved = 0;
    if (!in.u8(map.objective) || !in.u8(map.exitRequired) || !in.u8(map.tankModel) || !in.u8(reserved)) {
        return MapParseResult::Invalid;
    }
    if (map.tankModel >= PLAYER_MODEL_COUNT) return MapParseResult::Invalid;
    if (!in.bytes(map.tileset, sizeof map.tileset)) return MapParseResult::Invalid;
    map.tileset[sizeof map.tileset - 1] = '\0';
    if (!in.bytes(map.tiles, sizeof map.tiles)) return MapParseResult::Invalid;

    if (!in.count(map.startCount) || map.startCount > START_POINT_LIMIT) return MapParseResult::Invalid;
    for (int32_t i = 0; i < map.startCount; ++i) {
        if (!in.u8(map.starts[i].x) || !in.u8(map.starts[i].y)) return MapParseResult::Invalid;
    }

    uint8_t skip[2];
    if (!in.count(map.itemCount) || map.itemCount > RECORD_LIST_LIMIT) return MapParseResult::Invalid;
    for (int32_t i = 0; i < map.itemCount; ++i) {
        MapItemRecord& r = map.items[i];
        if (!in.u8(r.kind) || !in.u8(r.x) || !in.u8(r.y) || !in.bytes(skip, 2)) return MapParseResult::Invalid;
        if (r.kind < ITEM_KIND_FIRST || r.kind > ITEM_KIND_LAST) return MapParseResult::Invalid;
    }

    if (!in.count(map.structureCount) || map.structureCount > RECORD_LIST_LIMIT) return MapParseResult::Invalid;
    for (int32_t i = 0; i < map.structureCount; ++i) {
        MapStructureRecord& r = map.structures[i];
        if (!in.u8(r.kind) || !in.u8(r.x) || !in.u8(r.y) || !in.u8(r.imageColumn) || !in.bytes(skip, 1)) {
            return MapParseResult::Invalid;
        }
    }

    if (!in.count(map.enemyCount) || map.enemyCount > RECORD_LIST_LIMIT) return MapParseResult::Invalid;
    for (int32_t i = 0; i < map.enemyCount; ++i) {
        MapEnemyRecord& r = map.enemies[i];
        if (!in.u8(r.kind) || !in.u8(r.x) || !in.u8(r.y) || !in.bytes(skip, 1) || !in.u8(r.flags)) {
            return MapParseResult::Invalid;
        }
        if (r.kind < ENEMY_KIND_FIRST || r.kind > ENEMY_KIND_LAST) return MapParseResult::Invalid;
    }
    return MapParseResult::Ok;
}

bool tilesetNameIsSafe(const char* name) {
    if (std::strstr(name, "..")) return false;
    for (const char* p = name; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
    }
    return true;
}

}  // namespace bulwark
