// The readable level source, one statement a line; '#' at the start of a word
// begins a comment, except in the rows of the two grid blocks, which are read
// whole (there '#' is a wall) and take no comments:
//
//   objective destroy_all_enemies   destroy_all_structures | collect_all_items |
//                                   destroy_marked_enemies | a number
//   exit      optional              required | a number
//   tank      0                     player tank model 0 to 4
//   tileset   desert                folder under Tiles/ ("quoted", \" \\ \xNN, for odd names)
//   seed      7                     varies the automatic tile variants (default 0)
//   reserved  0                     header byte 7 (only written when nonzero)
//
//   legend P start                  a grid letter that places a record on floor
//   legend a enemy 14 dormant marked
//   legend c item cannon
//   legend X structure block [column 2]
//
//   tiles                           14 rows of 14 cells: '.' floor, '#' wall,
//   ##############                  '%' object tile, '!' tile kind 3, or a legend
//   ...                             letter; spaces inside a row are ignored
//
//   variants                        optional, 14 rows of 14: 0-9 a-z A-Z + / for
//   ...                             0 to 63, '*' chooses a variant from the seed
//
//   start 3 4
//   item cannon 5 6 [reserved 0 0]
//   structure block 7 8 [column 2] [reserved 0]     kinds: block portal building or a number
//   enemy 14 9 9 [stationary dormant marked blocks_obstruct translucent stealth]
//                [flags 64] [reserved 0]
//
// Records keep the order in which they appear; the records of grid letters are
// added in reading order (row by row) at the place of the tiles block.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "map_data.h"

namespace bulwark::mapdata {

struct Diagnostic {
    int line = 0;  // 1-based line of the source, 0 for the whole file
    std::string message;
};

// Parses a level source into map. Returns false with at least one diagnostic
// when the text is not a valid level source; map is then left unchanged.
bool parseMapText(std::string_view text, MapData& map, std::vector<Diagnostic>& errors);

// Writes the canonical source of a map: explicit variants and record lists, no
// legend. parseMapText of the result gives back an equal MapData.
std::string writeMapText(const MapData& map);

// The variant chosen for an automatic cell or block column: deterministic from the
// position, the kind and the seed.
uint8_t autoVariant(int x, int y, uint8_t kind, unsigned seed);
uint8_t autoBlockColumn(int x, int y, unsigned seed);

}  // namespace bulwark::mapdata
