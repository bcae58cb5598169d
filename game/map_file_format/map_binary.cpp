/*
 * Converts a map between its value type and the bytes of a map file. Encoding checks what the
 * format cannot hold, then appends the blocks in file order. Decoding walks the same order with a
 * bounds-checked cursor, and each of the four record lists goes through one shared routine that
 * reads a count and then its records. The chosen rules decide how strictly a cut-off count, the
 * tileset name field and trailing bytes are treated. Both directions must keep the same field
 * order, or a saved map would not read back as itself.
 */
#include "map_binary.h"

#include <cstring>

namespace bulwark::mapdata {
namespace {

// The low byte goes first: 300 (0x012C) is written as 0x2C, 0x01. Higher bits would be dropped, so
// encodeMap refuses lists over 65535 before it gets here.
void putCount(std::vector<uint8_t>& out, size_t count) {
    out.push_back(static_cast<uint8_t>(count & 0xFF));
    out.push_back(static_cast<uint8_t>((count >> 8) & 0xFF));
}

// A bounds-checked cursor over the file's bytes.
class Reader {
public:
    Reader(std::span<const uint8_t> bytes, DecodeRules rules) : bytes_(bytes), rules_(rules) {}
    // pos_ stays within the size, so the subtraction cannot wrap, whereas adding n to pos_ could
    // for a huge n. A failed take leaves both p and the position unchanged.
    bool take(size_t n, const uint8_t*& p) {
        if (bytes_.size() - pos_ < n) return false;
        p = bytes_.data() + pos_;
        pos_ += n;
        return true;
    }
    bool count(size_t& n) {
        const uint8_t* p = nullptr;
        if (take(2, p)) {
            n = static_cast<size_t>(p[0]) | (static_cast<size_t>(p[1]) << 8);
            return true;
        }
        // From here on fewer than two bytes are left. The game's rules take a lone byte as the low
        // half of the count, so a last byte of 5 gives 5, and an empty rest gives 0.
        if (rules_ == DecodeRules::Strict) return false;
        // The bytes that are there, over a count of 0.
        n = remaining() == 1 ? bytes_[pos_] : 0;
        // The lone byte is used up too, so a nonzero count made from it finds no bytes for its
        // records and readList reports the error.
        pos_ = bytes_.size();
        return true;
    }
    size_t remaining() const { return bytes_.size() - pos_; }
    size_t position() const { return pos_; }

private:
    std::span<const uint8_t> bytes_;
    DecodeRules rules_;
    size_t pos_ = 0;
};

template <typename Record, typename Fill>
bool readList(Reader& in, size_t recordSize, const char* what, std::vector<Record>& list, std::string& error,
              Fill fill) {
    size_t n = 0;
    if (!in.count(n)) {
        error = std::string("file ends before the ") + what + " count";
        return false;
    }
    const uint8_t* p = nullptr;
    // All records are claimed in one piece before the list grows, so a large count in a short file
    // fails without allocating for it. A count of 0 takes nothing and succeeds, even at the end of
    // the file.
    if (!in.take(n * recordSize, p)) {
        error = std::string("file ends inside the ") + what + " records";
        return false;
    }
    list.resize(n);
    for (size_t i = 0; i < n; ++i) fill(list[i], p + i * recordSize);
    return true;
}

}  // namespace

// The checks all come before the first write, so a refused map leaves out as it was. On success
// the old contents of out are replaced, not added to.
bool encodeMap(const MapData& map, std::vector<uint8_t>& out, std::string& error) {
    if (map.tileset.size() > TILESET_NAME_MAX) {
        error = "tileset name longer than 31 characters";
        return false;
    }
    // The reader ends the name at its first NUL, so a name holding one would come back shortened.
    if (map.tileset.find('\0') != std::string::npos) {
        error = "tileset name holds a NUL character";
        return false;
    }
    for (size_t n : {map.starts.size(), map.items.size(), map.structures.size(), map.enemies.size()}) {
        if (n > 0xFFFF) {
            error = "a record list holds more than 65535 records";
            return false;
        }
    }
    out.assign(MAP_MAGIC, MAP_MAGIC + sizeof MAP_MAGIC);
    out.push_back(map.objective);
    out.push_back(map.exitRequired);
    out.push_back(map.tankModel);
    out.push_back(map.reserved);
    // The field starts zeroed and the name fills at most 31 of its 32 bytes, so a terminating NUL
    // is always left.
    uint8_t name[TILESET_NAME_FIELD] = {};
    std::memcpy(name, map.tileset.data(), map.tileset.size());
    out.insert(out.end(), name, name + TILESET_NAME_FIELD);
    out.insert(out.end(), map.tiles.begin(), map.tiles.end());
    putCount(out, map.starts.size());
    for (const auto& s : map.starts) out.insert(out.end(), {s.x, s.y});
    putCount(out, map.items.size());
    for (const auto& r : map.items) out.insert(out.end(), {r.kind, r.x, r.y, r.reserved1, r.reserved2});
    putCount(out, map.structures.size());
    for (const auto& r : map.structures) out.insert(out.end(), {r.kind, r.x, r.y, r.column, r.reserved});
    putCount(out, map.enemies.size());
    for (const auto& r : map.enemies) out.insert(out.end(), {r.kind, r.x, r.y, r.reserved, r.flags});
    return true;
}

// Everything is parsed into a local map that is moved to the caller's only at the end, which is
// how a failure leaves map unchanged.
bool decodeMap(std::span<const uint8_t> bytes, MapData& map, std::string& error, DecodeRules rules) {
    const bool strict = rules == DecodeRules::Strict;
    Reader in(bytes, rules);
    MapData m;
    const uint8_t* p = nullptr;
    if (!in.take(sizeof MAP_MAGIC, p) || std::memcmp(p, MAP_MAGIC, sizeof MAP_MAGIC) != 0) {
        error = "not a map file (the magic \"SPMA\" is missing)";
        return false;
    }
    if (!in.take(MAP_HEADER_BYTES, p)) {
        error = "file ends inside the header";
        return false;
    }
    m.objective = p[0];
    m.exitRequired = p[1];
    m.tankModel = p[2];
    m.reserved = p[3];
    if (!in.take(TILESET_NAME_FIELD, p)) {
        error = "file ends inside the tileset name";
        return false;
    }
    // Strict accepts a NUL in any of the 32 bytes, so a 31-character name with its NUL in the last
    // byte passes. The game's rules search only the first 31 and, finding none, cut the name
    // there.
    const void* nul = std::memchr(p, 0, strict ? TILESET_NAME_FIELD : TILESET_NAME_MAX);
    if (nul == nullptr && strict) {
        error = "tileset name is not NUL-terminated within 32 bytes";
        return false;
    }
    const uint8_t* end = nul ? static_cast<const uint8_t*>(nul) : p + TILESET_NAME_MAX;
    m.tileset.assign(reinterpret_cast<const char*>(p), static_cast<size_t>(end - p));
    // Bytes after the name would be lost on the way through the text form.
    for (const uint8_t* q = end; strict && q < p + TILESET_NAME_FIELD; ++q)
        if (*q != 0) {
            error = "the tileset field holds bytes after its name";
            return false;
        }
    if (!in.take(TILE_COUNT, p)) {
        error = "file ends inside the tile grid";
        return false;
    }
    std::memcpy(m.tiles.data(), p, TILE_COUNT);
    // The lists must be read in file order, as each starts where the one before it ended. The
    // chain stops at the first failure, so error keeps that list's message.
    bool ok = readList(in, MAP_START_RECORD_BYTES, "start point", m.starts, error,
                       [](StartPoint& s, const uint8_t* r) {
                           s = {r[0], r[1]};
                       }) &&
              readList(in, MAP_RECORD_BYTES, "item", m.items, error,
                       [](ItemRecord& i, const uint8_t* r) {
                           i = {r[0], r[1], r[2], r[3], r[4]};
                       }) &&
              readList(in, MAP_RECORD_BYTES, "structure", m.structures, error,
                       [](StructureRecord& s, const uint8_t* r) {
                           s = {r[0], r[1], r[2], r[3], r[4]};
                       }) &&
              readList(in, MAP_RECORD_BYTES, "enemy", m.enemies, error, [](EnemyRecord& e, const uint8_t* r) {
                  e = {r[0], r[1], r[2], r[3], r[4]};
              });
    if (!ok) return false;
    if (strict && in.remaining() != 0) {
        error = std::to_string(in.remaining()) + " unexpected bytes after the enemy records";
        return false;
    }
    map = std::move(m);
    return true;
}

}  // namespace bulwark::mapdata
