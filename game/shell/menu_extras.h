// menu_extras.h - the main menu's items beyond its column: the setup row under
// the campaign map (selectors for the next campaign start, such as the
// difficulty) and the command row under the column (buttons that open pages:
// options, replays, the level editor), with the keyboard focus that moves
// between the column and the rows.
//
// The column keeps its own rules for Up, Down and Enter. Tab moves the focus
// column -> setup row -> command row -> column (Shift+Tab backwards), skipping
// empty rows. In a row, Left and Right move between its items, Enter and Space
// activate the focused one, and Up or Down give the focus back to the column.
// The mouse hovers and clicks row items as it does the column's buttons.
#pragma once

#include <cstdint>

#include "object_list.h"

namespace bulwark {

class MainMenu;
class Widget;

enum class MenuFocus : int32_t { Column = 0, SetupRow = 1, CommandRow = 2 };

// The setup row: items laid out left to right from SETUP_ROW_X.
inline constexpr int32_t SETUP_ROW_X = 60;
inline constexpr int32_t SETUP_ROW_Y = 526;
inline constexpr int32_t SETUP_ROW_HEIGHT = 26;
inline constexpr int32_t SETUP_ROW_WIDTH = 270;  // to x 330, the map's right edge
inline constexpr int32_t SETUP_ITEM_GAP = 10;

// The command row: fixed slots under the column, so that an item keeps its place
// whichever others exist.
enum MenuCommandSlot : int32_t { COMMAND_SLOT_OPTIONS = 0, COMMAND_SLOT_REPLAYS = 1, COMMAND_SLOT_CONSTRUCT = 2 };
inline constexpr int32_t COMMAND_SLOTS = 3;
inline constexpr int32_t COMMAND_ROW_X = 500;
inline constexpr int32_t COMMAND_ROW_Y = 498;
inline constexpr int32_t COMMAND_ITEM_WIDTH = 80;
inline constexpr int32_t COMMAND_ITEM_HEIGHT = 30;
inline constexpr int32_t COMMAND_ITEM_STEP = 88;

class MenuExtras {
public:
    // Appends an item to the setup row, placed after the last one (at the given
    // width); the row owns it. False (and the item destroyed) when it does not fit.
    bool addSetupItem(Widget* item, int32_t width);
    // Puts an item into a command slot, replacing any item there; the row owns it.
    void setCommandItem(int32_t slot, Widget* item);

    // Routes a key message; true when the rows took it (the column must not see it).
    bool OnKey(MainMenu& menu, uint32_t message, uint32_t key);
    // Routes a mouse message; true when it hit a row item.
    bool OnMouse(uint32_t message, uint32_t wParam, int32_t x, int32_t y);
    void Draw();
    // Forgets every item (the menu is built again).
    void clear();

    // The items of a row in navigation order (left to right); returns their number.
    int32_t items(MenuFocus which, Widget* (&out)[8]) const;
    // The focused row item, or null while the column has the focus.
    Widget* focusedItem() const;

    MenuFocus focus = MenuFocus::Column;
    int32_t focused = 0;    // index within the focused row
    ObjectList setupRow;    // owns the setup items
    ObjectList commandRow;  // owns the command items
    Widget* commandItems[COMMAND_SLOTS] = {};

private:
    void setFocus(MainMenu& menu, MenuFocus which);
    void highlightFocused();
};

// Adds every feature's items to the menu's rows; called at the end of Build. A
// feature that adds an item puts one line here.
void installMenuExtras(MainMenu& menu);

}  // namespace bulwark
