// options_page.h - the main menu's "Options" page: Controls, Display and Sound,
// reached from the menu and from the Escape menu of a mission (the mission
// waits underneath and resumes as from the menu).
//
// Up and Down move between the items of a page, Left and Right change a
// choice or a slider (on the row of page names they switch pages), Tab and
// Shift+Tab switch pages from anywhere, Enter or Space activate, Escape (or
// "Back") returns. A pad works the same through its menu keys (Y is Tab, B is
// Escape); the mouse hovers and clicks.
//
// Controls lists every action of KEY_ACTIONS with its key and its pad button:
// choose one, press the new key or pad button, and it is bound (an action that
// had it takes the old one) and written to config.ini at once. Escape, a
// click or five seconds without a press cancel.
#pragma once

#include <cstdint>
#include <string>

#include "kplat/gamepad.h"
#include "menu_page.h"
#include "menu_widgets.h"
#include "object_list.h"
#include "startup_dialog.h"

namespace bulwark {

class MainMenu;

enum class OptionsTab : int32_t { Controls = 0, Display = 1, Sound = 2 };
inline constexpr int32_t OPTIONS_TAB_COUNT = 3;

// Rows of actions shown at once; the list scrolls with the choice.
inline constexpr int32_t OPTIONS_ACTION_ROWS = 16;
// How long the Controls page waits for the new key or button, in ms.
inline constexpr uint32_t OPTIONS_CAPTURE_MS = 5000;

// Places of the page's items (back-buffer pixels), for drawing, the mouse and tests.
inline constexpr int32_t OPTIONS_LEFT = 50, OPTIONS_WIDTH = 700;
inline constexpr int32_t OPTIONS_TAB_Y = 24, OPTIONS_TAB_WIDTH = 130, OPTIONS_TAB_HEIGHT = 30;
inline constexpr int32_t OPTIONS_ROW_Y = 82, OPTIONS_ROW_STEP = 24, OPTIONS_ROW_HEIGHT = 21;
inline constexpr int32_t OPTIONS_BACK_X = OPTIONS_LEFT + OPTIONS_WIDTH - 100, OPTIONS_BACK_Y = OPTIONS_TAB_Y;

// The display choices the program started with (what "at the next start" is
// measured against); set by the start-up.
extern DisplayOptions gStartedDisplay;

class OptionsPage : public MenuPage {
public:
    explicit OptionsPage(MainMenu& menu, OptionsTab first = OptionsTab::Controls);
    ~OptionsPage() override;

    void Update() override;
    void Draw() override;
    bool OnKey(uint32_t message, uint32_t key) override;
    void OnMouse(uint32_t message, uint32_t wParam, int32_t x, int32_t y) override;

    // Shows another page of the options (its first item focused).
    void showTab(OptionsTab tab);
    OptionsTab tab() const { return tab_; }
    // The focused item: 0 is the row of page names, then the page's items in order.
    int32_t focusedItem() const { return focused_; }
    int32_t itemCount() const { return items_.count; }
    Widget* item(int32_t index) const;
    // The game key of the action waiting for its new key or button, 0 when none.
    int32_t capturing() const { return capturing_; }
    // The line under the items: what the last change did, or why it was refused.
    const std::string& note() const { return note_; }

    // Starts waiting for the new key or button of the action (Controls).
    void beginCapture(int32_t gameKey);

private:
    void build();
    void buildControls();
    void buildDisplay();
    void buildSound();
    void focus(int32_t index);
    void moveFocus(int32_t step);
    void scrollTo(int32_t index);
    void scrollBy(int32_t rows);
    bool visible(const Widget* widget) const;
    void layoutRows();
    void syncSliders();
    // Capture: a key from the keyboard, or a pad button.
    bool captureKey(uint32_t message, uint32_t key);
    void bindKey(int32_t key);
    void bindPadButton(kplat::PadInput button);
    void endCapture(std::string why);
    void drawControlsHeader() const;
    void drawPageNotes() const;

    MainMenu& menu_;
    OptionsTab tab_ = OptionsTab::Controls;
    ObjectList items_;  // the row of page names first, then the page's items
    int32_t focused_ = 0;
    int32_t firstRow_ = 0;  // the first action row shown
    int32_t actionRows_ = 0;
    int32_t capturing_ = 0;
    uint32_t captureStart_ = 0;
    uint32_t heldKey_ = 0;  // the key that began the capture, until it is let go
    std::string note_;
    DisplayOptions display_;  // the Display page's view of config.ini's keys
    bool muteWhenInactive_ = false;
};

// Puts the "Options" button into the menu's command row.
void installOptionsPage(MainMenu& menu);

// The name of an action on the screen ("NextWeapon" as "Next weapon").
std::string actionLabel(const char* name);
// The name of a pad button on the screen ("Left shoulder").
const char* padButtonLabel(kplat::PadInput button);

}  // namespace bulwark
