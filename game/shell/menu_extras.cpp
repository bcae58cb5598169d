/*
 * Manages two rows of extra menu items, a setup row filled from left to right and a command row
 * with fixed slots, and decides whether the keyboard works on one of them or on the menu's column.
 * Tab moves the focus, and keys reach the column only when OnKey returns false. The focus is a row
 * plus an index among the items present there, so rows that change must still give a valid index.
 */
#include "menu_extras.h"

#include "construct_page.h"
#include "difficulty_selector.h"
#include "options_page.h"
#include "players_selector.h"
#include "replay_page.h"

#include "kplat/keys.h"
#include "kplat/messages.h"
#include "main_menu.h"
#include "widgets.h"

namespace bulwark {

// Takes over the item in either case: when it does not fit it is deleted, and the caller must not
// use it after false. The new x follows from the last item in the row, so the order of calls is
// the order on screen.
bool MenuExtras::addSetupItem(Widget* item, int32_t width) {
    if (!item) return false;
    int32_t x = SETUP_ROW_X;
    for (ListNode* node = setupRow.head; node; node = node->next) {
        const auto* w = static_cast<Widget*>(node);
        x = w->x + w->width + SETUP_ITEM_GAP;
    }
    if (width <= 0 || x + width > SETUP_ROW_X + SETUP_ROW_WIDTH) {
        delete item;
        return false;
    }
    item->x = x;
    item->y = SETUP_ROW_Y;
    item->width = width;
    item->height = SETUP_ROW_HEIGHT;
    item->highlighted = 0;
    setupRow.append(item);
    return true;
}

// Takes over the item and puts it at its slot's fixed place; null empties the slot. A slot out of
// range deletes the item.
void MenuExtras::setCommandItem(int32_t slot, Widget* item) {
    if (slot < 0 || slot >= COMMAND_SLOTS) {
        delete item;
        return;
    }
    if (commandItems[slot]) commandRow.remove(commandItems[slot]);
    commandItems[slot] = item;
    if (!item) return;
    item->x = COMMAND_ROW_X + slot * COMMAND_ITEM_STEP;
    item->y = COMMAND_ROW_Y;
    item->width = COMMAND_ITEM_WIDTH;
    item->height = COMMAND_ITEM_HEIGHT;
    item->highlighted = 0;
    commandRow.append(item);
}

void MenuExtras::clear() {
    while (setupRow.head) setupRow.remove(setupRow.head);
    while (commandRow.head) commandRow.remove(commandRow.head);
    // These pointers refer to items just removed from the row, so they must not outlive them.
    for (Widget*& item : commandItems) item = nullptr;
    focus = MenuFocus::Column;
    focused = 0;
}

// Gives the items in the order the arrow keys follow. Empty command slots are skipped, so the
// index is not the slot: with slots 0 and 2 filled, index 1 is slot 2. The command branch relies
// on COMMAND_SLOTS being at most 8. For the column the result is 0.
int32_t MenuExtras::items(MenuFocus which, Widget* (&out)[8]) const {
    int32_t n = 0;
    if (which == MenuFocus::SetupRow) {
        for (ListNode* node = setupRow.head; node && n < 8; node = node->next) out[n++] = static_cast<Widget*>(node);
    } else if (which == MenuFocus::CommandRow) {
        for (Widget* item : commandItems)
            if (item) out[n++] = item;
    }
    return n;
}

Widget* MenuExtras::focusedItem() const {
    Widget* row[8];
    const int32_t n = items(focus, row);
    return focused >= 0 && focused < n ? row[focused] : nullptr;
}

void MenuExtras::highlightFocused() {
    for (MenuFocus which : {MenuFocus::SetupRow, MenuFocus::CommandRow}) {
        Widget* row[8];
        const int32_t n = items(which, row);
        for (int32_t i = 0; i < n; ++i) row[i]->highlighted = which == focus && i == focused;
    }
}

void MenuExtras::setFocus(MainMenu& menu, MenuFocus which) {
    focus = which;
    focused = 0;
    // The column shows its selection only while it has the focus; its selected
    // index stays, so the focus comes back to the same item.
    int32_t index = 0;
    // The mouse may have left the column without a selection, and the keyboard needs an item to
    // start from.
    if (which == MenuFocus::Column && menu.selected < 0) menu.selected = 0;
    for (ListNode* node = menu.widgets.head; node; node = node->next, ++index)
        static_cast<Widget*>(node)->highlighted = which == MenuFocus::Column && index == menu.selected;
    highlightFocused();
}

bool MenuExtras::OnKey(MainMenu& menu, uint32_t message, uint32_t key) {
    if (key == kplat::VK_TAB) {
        // The release of Tab is swallowed too, so no item sees half of a key press.
        if (message != kplat::MSG_KEYDOWN) return true;
        const bool back = kplat::keyHeld(kplat::VK_SHIFT);
        MenuFocus next = focus;
        for (int32_t tries = 0; tries < 3; ++tries) {
            // Adding 2 modulo 3 is one step back: from 0 it gives 2, while forward gives 1. Empty
            // rows are passed over, and the column is accepted even when empty, so three tries
            // suffice.
            next = static_cast<MenuFocus>((static_cast<int32_t>(next) + (back ? 2 : 1)) % 3);
            Widget* row[8];
            if (next == MenuFocus::Column || items(next, row) > 0) break;
        }
        setFocus(menu, next);
        return true;
    }
    if (focus == MenuFocus::Column) return false;
    Widget* row[8];
    const int32_t n = items(focus, row);
    // The row was emptied while it had the focus; the column takes over and also gets this key.
    if (n == 0) {
        setFocus(menu, MenuFocus::Column);
        return false;
    }
    if (message == kplat::MSG_KEYDOWN) {
        switch (key) {
            case kplat::VK_LEFT:
                // Adding n first keeps the value from going negative: with three items, left from
                // 0 gives 2.
                focused = (focused + n - 1) % n;
                highlightFocused();
                return true;
            case kplat::VK_RIGHT:
                focused = (focused + 1) % n;
                highlightFocused();
                return true;
            case kplat::VK_UP:
            // Only the focus returns; the column's selection does not move until the next press.
            case kplat::VK_DOWN: setFocus(menu, MenuFocus::Column); return true;
            default: break;
        }
    }
    if (Widget* item = focusedItem()) item->OnKey(message, key);
    return true;
}

bool MenuExtras::OnMouse(uint32_t message, uint32_t wParam, int32_t x, int32_t y) {
    bool hit = false;
    for (MenuFocus which : {MenuFocus::SetupRow, MenuFocus::CommandRow}) {
        Widget* row[8];
        const int32_t n = items(which, row);
        for (int32_t i = 0; i < n; ++i) {
            Widget* item = row[i];
            const bool inside = item->contains(x, y);
            // Moving the mouse never takes the highlight from the item with the keyboard focus, so
            // two items can be lit at once.
            const bool keyboardFocus = which == focus && i == focused;
            if (message == kplat::MSG_MOUSEMOVE) item->highlighted = inside || keyboardFocus;
            if (inside) {
                hit = true;
                if (message != kplat::MSG_MOUSEMOVE) item->OnMouse(message, wParam, x, y);
            }
        }
    }
    return hit;
}

void MenuExtras::Draw() {
    for (ListNode* node = setupRow.head; node; node = node->next) static_cast<Widget*>(node)->Draw();
    // Drawn from the slots, since commandRow keeps the order in which items were added.
    for (Widget* item : commandItems)
        if (item) item->Draw();
}

// Installers that use addSetupItem get their places from left to right in this order, so
// reordering the calls can move items or decide which one no longer fits.
void installMenuExtras(MainMenu& menu) {
    installDifficultySelector(menu);
    installPlayersSelector(menu);
    installReplayPage(menu);
    installOptionsPage(menu);
    installConstructPage(menu);
}

}  // namespace bulwark
