// Checks that a map is playable: the format's ranges, a start on open floor, and
// every target the objective needs within reach of the player's tank.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "map_data.h"

namespace bulwark::mapdata {

struct LintOptions {
    // Tileset folders that exist; empty accepts any name.
    std::vector<std::string> tilesets;
    // By tileset name, how many tile pictures the floor, wall and object images
    // hold side by side; a tileset not listed has its variants unchecked.
    std::map<std::string, std::array<int, 3>> variants;
};

struct LintIssue {
    bool error = true;  // false: a warning, the map still plays
    std::string message;
};

std::vector<LintIssue> lintMap(const MapData& map, const LintOptions& options = {});

}  // namespace bulwark::mapdata
