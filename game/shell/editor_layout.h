// editor_layout.h - where the level editor's parts sit on the 800 x 600 screen:
// the 14 x 14 grid on the left as in a mission, and in the side panel the
// palette's tabs and tools, the level's settings, what is under the cursor, the
// linter's findings and the command buttons. Drawing and the mouse both take
// their places from here.
#pragma once

#include <cstdint>

#include "map_file_format.h"

namespace bulwark::editor_layout {

struct Box {
    int32_t x, y, width, height;
    bool contains(int32_t px, int32_t py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

// How long a message shows over the grid, in ms.
inline constexpr uint32_t MESSAGE_MS = 4000;

inline constexpr int32_t CELL = TILE_PICTURE_SIZE;
inline constexpr int32_t GRID_PIXELS = GRID_SIZE * CELL;  // 588
inline constexpr int32_t PANEL_X = 590;

inline Box tab(int32_t index) { return {594 + index * 51, 22, 49, 22}; }

// The palette's tools: four to a row, six rows.
inline constexpr int32_t TOOL_COLUMNS = 4, TOOL_ROWS = 6, TOOL_STEP = 48;
inline Box tool(int32_t index) {
    return {598 + (index % TOOL_COLUMNS) * TOOL_STEP, 50 + (index / TOOL_COLUMNS) * TOOL_STEP, CELL + 4, CELL + 4};
}
// The enemy flags under the enemies, two to a row.
inline Box enemyFlag(int32_t index) { return {596 + (index % 2) * 100, 296 + (index / 2) * 22, 98, 20}; }
// The level's settings on the Level page, one to a row, in this order.
enum Setting : int32_t {
    SETTING_LEVEL_NAME = 0,
    SETTING_CAMPAIGN_NAME,
    SETTING_TILESET,
    SETTING_OBJECTIVE,
    SETTING_EXIT,
    SETTING_TANK,
};
inline Box setting(int32_t index) { return {596, 52 + index * 32, 198, 26}; }

inline constexpr int32_t CURSOR_TEXT_Y = 364;
inline constexpr int32_t FINDINGS_Y = 428;
inline constexpr int32_t FINDINGS_BOTTOM = 532;
inline constexpr int32_t TEXT_X = 598, TEXT_WIDTH = 196, LINE_HEIGHT = 14;

// The commands: Undo, Redo, Grid over Test, Save, Back.
enum Command : int32_t { UNDO = 0, REDO, GRID, TEST, SAVE, BACK, COMMAND_COUNT };
inline Box command(int32_t index) { return {596 + (index % 3) * 67, 538 + (index / 3) * 30, 63, 26}; }

}  // namespace bulwark::editor_layout
