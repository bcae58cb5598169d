// palette.h - the editor's tools, as the side panel offers them on its pages,
// with the names the panel shows.
//
// A tool paints a tile (a kind and an image variant) or places a record; the
// records' kinds and flags are the map format's own (map_file_format.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "map_file_format.h"

namespace bulwark::editor {

enum class ToolKind : uint8_t { Tile, Start, Item, Structure, Enemy, Erase };

struct Tool {
    ToolKind kind = ToolKind::Tile;
    uint8_t value = 0;  // Tile: the tile byte; Item, Structure, Enemy: the kind
    uint8_t extra = 0;  // Structure: a block's image column; Enemy: its flags
    bool operator==(const Tool&) const = default;
};

// The pages of the palette, in the order of their tabs.
enum class PalettePage : int32_t { Tiles = 0, Things = 1, Enemies = 2, Level = 3 };
inline constexpr int32_t PALETTE_PAGES = 4;
inline constexpr const char* PALETTE_PAGE_NAMES[PALETTE_PAGES] = {"Tiles", "Things", "Tanks", "Level"};

// How many pictures the tileset's floor, wall and object images hold side by
// side (TILE_PICTURE_SIZE pixels each).
struct TilesetVariants {
    int floor = 1, wall = 1, object = 1;
};

// The tools of a page (the Level page has none: it holds the level's settings).
// The Enemies page offers every enemy kind with the given flags.
std::vector<Tool> paletteTools(PalettePage page, const TilesetVariants& variants, uint8_t enemyFlags);

// The name of a tool for the panel ("wall 3", "cannon", "portal", "enemy 14").
std::string toolName(const Tool& tool);

// Item kinds 5 to 11 by name.
const char* itemName(uint8_t kind);
// The objectives 0 to 3 as the panel and the briefing name them.
inline constexpr const char* OBJECTIVE_NAMES[4] = {"Destroy all enemy tanks", "Destroy all enemy buildings",
                                                   "Collect every item", "Destroy the marked tanks"};

// The enemy flags, bit by bit (EnemyFlags), with their names.
struct EnemyFlagName {
    uint8_t bit;
    const char* name;
};
inline constexpr EnemyFlagName ENEMY_FLAG_NAMES[] = {
    {ENEMY_STATIONARY, "stationary"},           {ENEMY_DORMANT, "dormant"},         {ENEMY_MARKED, "marked"},
    {ENEMY_BLOCKS_OBSTRUCT, "blocks obstruct"}, {ENEMY_TRANSLUCENT, "translucent"}, {ENEMY_STEALTH, "stealth"},
};
// The flags as words ("dormant marked"); empty for none.
std::string enemyFlagWords(uint8_t flags);

}  // namespace bulwark::editor
