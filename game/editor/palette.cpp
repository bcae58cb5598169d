/*
 * Builds the list of tools for a palette page and turns tools, item kinds and enemy flags into the
 * words the panel shows. paletteTools() fills a fresh list on each call from the picture counts
 * and flags it is given, so nothing is kept between calls. toolName() goes from a tool to text and
 * draws on itemName() and enemyFlagWords() for the parts they cover.
 */
#include "palette.h"

namespace bulwark::editor {

namespace {

constexpr const char* ITEM_NAMES[ITEM_KIND_LAST - ITEM_KIND_FIRST + 1] = {
    "cannon", "missile", "blaster", "disruptor", "shield", "infocube", "crystal",
};

void addTiles(std::vector<Tool>& tools, uint8_t kind, int count) {
    // At least one variant is offered even for a count of 0, and at most TILE_VARIANT_MAX + 1,
    // since variants are numbered from 0.
    const int shown = count < 1 ? 1 : count > TILE_VARIANT_MAX + 1 ? TILE_VARIANT_MAX + 1 : count;
    for (int v = 0; v < shown; ++v) tools.push_back({ToolKind::Tile, makeTileByte(kind, static_cast<uint8_t>(v)), 0});
}

}  // namespace

// The table starts at ITEM_KIND_FIRST, so with a first kind of 5, kind 7 reads entry 2, "blaster";
// a kind outside the range never reaches the array.
const char* itemName(uint8_t kind) {
    return kind >= ITEM_KIND_FIRST && kind <= ITEM_KIND_LAST ? ITEM_NAMES[kind - ITEM_KIND_FIRST] : "unknown item";
}

// Words follow the order of the name table, however the flags were combined: marked and dormant
// together give "dormant marked".
std::string enemyFlagWords(uint8_t flags) {
    std::string words;
    for (const EnemyFlagName& flag : ENEMY_FLAG_NAMES) {
        if (!(flags & flag.bit)) continue;
        if (!words.empty()) words += ' ';
        words += flag.name;
    }
    return words;
}

// An object count of 0 still yields one object tile on the Tiles page but no blocks on the Things
// page; a count of 3 gives block columns 0 to 2.
std::vector<Tool> paletteTools(PalettePage page, const TilesetVariants& variants, uint8_t enemyFlags) {
    std::vector<Tool> tools;
    switch (page) {
        case PalettePage::Tiles:
            addTiles(tools, TILE_FLOOR, variants.floor);
            addTiles(tools, TILE_WALL, variants.wall);
            addTiles(tools, TILE_OBJECT, variants.object);
            break;
        case PalettePage::Things:
            tools.push_back({ToolKind::Start, 0, 0});
            for (int kind = ITEM_KIND_FIRST; kind <= ITEM_KIND_LAST; ++kind)
                tools.push_back({ToolKind::Item, static_cast<uint8_t>(kind), 0});
            tools.push_back({ToolKind::Structure, STRUCTURE_PORTAL, 0});
            tools.push_back({ToolKind::Structure, STRUCTURE_BUILDING, 0});
            // Blocks are drawn from the object image: one tool per picture.
            for (int column = 0; column < variants.object && column <= TILE_VARIANT_MAX; ++column)
                tools.push_back({ToolKind::Structure, STRUCTURE_BLOCK, static_cast<uint8_t>(column)});
            tools.push_back({ToolKind::Erase, 0, 0});
            break;
        case PalettePage::Enemies:
            for (int kind = ENEMY_KIND_FIRST; kind <= ENEMY_KIND_LAST; ++kind)
                tools.push_back({ToolKind::Enemy, static_cast<uint8_t>(kind), enemyFlags});
            tools.push_back({ToolKind::Erase, 0, 0});
            break;
        case PalettePage::Level: break;
    }
    return tools;
}

std::string toolName(const Tool& tool) {
    switch (tool.kind) {
        case ToolKind::Tile: {
            static const char* const KINDS[4] = {"floor", "wall", "object tile", "tile kind 3"};
            return std::string(KINDS[tileKindOf(tool.value)]) + " " + std::to_string(tileVariantOf(tool.value));
        }
        case ToolKind::Start: return "start point";
        case ToolKind::Item: return itemName(tool.value);
        case ToolKind::Structure:
            if (tool.value == STRUCTURE_PORTAL) return "portal";
            if (tool.value == STRUCTURE_BLOCK) return "block " + std::to_string(tool.extra);
            if (tool.value == STRUCTURE_BUILDING) return "building";
            // A structure kind without a name of its own is still told apart by its number.
            return "structure " + std::to_string(tool.value);
        case ToolKind::Enemy: {
            std::string name = "enemy " + std::to_string(tool.value);
            const std::string flags = enemyFlagWords(tool.extra);
            return flags.empty() ? name : name + " " + flags;
        }
        case ToolKind::Erase: return "eraser";
    }
    return "";
}

}  // namespace bulwark::editor
