// map_builder.h - builds map files for tests, byte by byte as the game reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bulwark::test {

// Collects tiles and records through chained setters, and bytes() lays them out in file order.
// Values are not checked, so tests can also build maps that the loader must refuse. Coordinates
// given to the tile setters must be 0 to 13, as they index the grid directly.
class MapBuilder {
public:
    // The meaning of the fields depends on the list: a start point has x and y in a and b, the
    // other lists have kind, x and y in a to c.
    struct Record {
        uint8_t a, b, c, d, e;
    };

    MapBuilder() {
        // Border walls, floor inside, as an empty world starts.
        for (int y = 0; y < 14; ++y) {
            for (int x = 0; x < 14; ++x) tiles[y * 14 + x] = (x == 0 || y == 0 || x == 13 || y == 13) ? 1 : 0;
        }
    }

    MapBuilder& objective(uint8_t v) {
        objective_ = v;
        return *this;
    }
    MapBuilder& exitRequired(uint8_t v) {
        exit_ = v;
        return *this;
    }
    MapBuilder& tankModel(uint8_t v) {
        model_ = v;
        return *this;
    }
    MapBuilder& tileset(std::string name) {
        tileset_ = std::move(name);
        return *this;
    }
    // The kind takes the low two bits and the variant the six above them: kind 2 with variant 7
    // gives 2 | 28 = 30.
    MapBuilder& tile(int x, int y, int kind, int variant = 0) {
        tiles[y * 14 + x] = static_cast<uint8_t>(kind | (variant << 2));
        return *this;
    }
    MapBuilder& tileByte(int x, int y, uint8_t value) {
        tiles[y * 14 + x] = value;
        return *this;
    }
    MapBuilder& wall(int x, int y) { return tile(x, y, 1); }
    MapBuilder& start(int x, int y) {
        starts.push_back({uint8_t(x), uint8_t(y), 0, 0, 0});
        return *this;
    }
    MapBuilder& item(int kind, int x, int y) {
        items.push_back({uint8_t(kind), uint8_t(x), uint8_t(y), 0, 0});
        return *this;
    }
    MapBuilder& structure(int kind, int x, int y, int column = 0) {
        structures.push_back({uint8_t(kind), uint8_t(x), uint8_t(y), uint8_t(column), 0});
        return *this;
    }
    MapBuilder& enemy(int kind, int x, int y, int flags = 0) {
        enemies.push_back({uint8_t(kind), uint8_t(x), uint8_t(y), 0, uint8_t(flags)});
        return *this;
    }

    // The fixed part is 4 + 4 + 32 + 196 = 236 bytes. Four lists follow, each with a two-byte
    // count even when it is empty.
    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out;
        for (char c : {'S', 'P', 'M', 'A'}) out.push_back(static_cast<uint8_t>(c));
        for (uint8_t b : {objective_, exit_, model_, uint8_t{0}}) out.push_back(b);
        // The last byte of the field stays 0, so a longer name is cut to 31 characters.
        for (size_t i = 0; i < 32; ++i) out.push_back(i < tileset_.size() && i < 31 ? uint8_t(tileset_[i]) : 0);
        for (uint8_t t : tiles) out.push_back(t);
        // The count goes low byte first: 145 records give 0x91, 0x00. Only the first width fields
        // of a record are written.
        auto list = [&out](const std::vector<Record>& records, int width) {
            out.push_back(uint8_t(records.size() & 0xFF));
            out.push_back(uint8_t(records.size() >> 8));
            for (const Record& r : records) {
                const uint8_t fields[5] = {r.a, r.b, r.c, r.d, r.e};
                for (int i = 0; i < width; ++i) out.push_back(fields[i]);
            }
        };
        list(starts, 2);
        list(items, 5);
        list(structures, 5);
        list(enemies, 5);
        return out;
    }

    // Writes the map file and returns its path.
    std::string writeFile(const std::string& name) const;

    uint8_t tiles[196];
    std::vector<Record> starts, items, structures, enemies;

private:
    // Tests start with an objective that is never met, so a mission never ends by itself.
    uint8_t objective_ = 9, exit_ = 0, model_ = 0;
    std::string tileset_ = "Test";
};

}  // namespace bulwark::test
