/*
 * Runs the options as one ordered list of widgets, which showTab has build() empty and refill.
 * Item 0 is the row of page names, the tab's own items follow, and Back is last; focus, drawing
 * and mouse hits walk this list. A key meets three stages in order: a press already used up, a
 * running capture, then navigation, which passes what it does not use to the focused widget.
 * Update polls the pad and the capture's time limit, then copies the settings into the sliders.
 * Widget pointers must not be used after showTab, because the list has been rebuilt.
 */
#include "options_page.h"

#include <memory>

#include "kplat/clock.h"
#include "kplat/keys.h"
#include "kplat/messages.h"
#include "main_menu.h"
#include "options_widgets.h"
#include "pad_bindings.h"
#include "shell_globals.h"
#include "widgets.h"

namespace bulwark {

namespace {

constexpr int32_t NOTE_Y = 522, HELP_Y = 562;
constexpr uint32_t BACKING_FILL = 0x0C1424;
constexpr uint32_t NOTE_COLOR = 0xFFD080;

// A running capture comes first, as it changes what the keys do on the Controls page.
const char* helpText(OptionsTab tab, bool capturing) {
    if (capturing) return "Press the new key or pad button; Escape cancels";
    if (tab == OptionsTab::Controls) return "Up/Down choose, Enter rebinds, Tab switches pages, Escape returns";
    return "Up/Down choose, Left/Right change, Tab switches pages, Escape returns";
}

}  // namespace

// Builds at once, so the page has its items and a focus before the first Update or Draw.
OptionsPage::OptionsPage(MainMenu& menu, OptionsTab first) : menu_(menu), tab_(first) { build(); }

OptionsPage::~OptionsPage() = default;

// Gives null for an index outside the list, so callers can pass an unchecked one if they test the
// result.
Widget* OptionsPage::item(int32_t index) const {
    return index < 0 || index >= items_.count ? nullptr : static_cast<Widget*>(items_.at(index));
}

// A running capture is ended while its rows still exist, and the note is cleared after that so no
// text from the old page stays. The caller may itself be a widget of the list that build()
// releases.
void OptionsPage::showTab(OptionsTab tab) {
    if (capturing_) endCapture("");
    tab_ = tab;
    note_.clear();
    build();
}

// The order matters: the scroll state is zeroed before the tab's builder runs, owners are set once
// the list is complete, and focus comes last because it scrolls and marks items that must already
// be there.
void OptionsPage::build() {
    items_.Release();
    actionRows_ = 0;
    firstRow_ = 0;
    // Must be appended first: focused_ == 0 means the row of page names in OnKey, and action rows
    // are counted from item 1.
    items_.append(new OptionsTabBar(*this));
    switch (tab_) {
        case OptionsTab::Controls: buildControls(); break;
        case OptionsTab::Display: buildDisplay(); break;
        case OptionsTab::Sound: buildSound(); break;
    }
    auto* back = new TextButton;
    back->Place(OPTIONS_BACK_X, OPTIONS_BACK_Y, 100, OPTIONS_TAB_HEIGHT, "Back");
    // Raises a flag and leaves the page standing, so the button's own handler can finish.
    back->action = [this](int32_t) { finished = true; };
    items_.append(back);
    for (ListNode* node = items_.head; node; node = node->next) static_cast<Widget*>(node)->owner = &menu_;
    layoutRows();
    syncSliders();
    // The focus starts on the page's first item, below the row of page names.
    focus(items_.count > 2 ? 1 : 0);
}

// An index outside the list changes nothing. Otherwise the loop rewrites the mark of every item,
// so exactly one is highlighted.
void OptionsPage::focus(int32_t index) {
    if (index < 0 || index >= items_.count) return;
    focused_ = index;
    scrollTo(index);
    int32_t i = 0;
    for (ListNode* node = items_.head; node; node = node->next, ++i)
        static_cast<Widget*>(node)->highlighted = i == focused_ ? 1 : 0;
}

// Wraps at both ends. Adding n keeps the sum from going negative: with 5 items, a step of -1 from
// item 0 gives (0 - 1 + 5) % 5 = 4.
void OptionsPage::moveFocus(int32_t step) {
    const int32_t n = items_.count;
    if (n > 0) focus((focused_ + step + n) % n);
}

// Action rows are items 1 .. actionRows_.
void OptionsPage::scrollTo(int32_t index) {
    // Moves the view just far enough to show the row. With 16 rows shown from row 0, item 18 is
    // row 17, so firstRow_ becomes 17 - 16 + 1 = 2 and rows 2 to 17 are shown. Page names and Back
    // are no action rows and leave the scroll alone.
    if (actionRows_ <= OPTIONS_ACTION_ROWS) return;
    const int32_t row = index - 1;
    if (row < 0 || row >= actionRows_) return;
    if (row < firstRow_) firstRow_ = row;
    if (row >= firstRow_ + OPTIONS_ACTION_ROWS) firstRow_ = row - OPTIONS_ACTION_ROWS + 1;
    layoutRows();
}

// Rows outside the view are parked at y = -1000, the mark visible() tests. With firstRow_ 2, row 1
// is parked, row 2 goes to 82 and row 17 to 82 + 15 * 24 = 442. The item is used without a null
// check, so actionRows_ must not exceed the items after the page names.
void OptionsPage::layoutRows() {
    for (int32_t row = 0; row < actionRows_; ++row) {
        Widget* w = item(row + 1);
        const int32_t shown = row - firstRow_;
        w->y = shown >= 0 && shown < OPTIONS_ACTION_ROWS ? OPTIONS_ROW_Y + shown * OPTIONS_ROW_STEP : -1000;
    }
}

// Draw and OnMouse both ask this, so a parked row is neither drawn nor clickable.
bool OptionsPage::visible(const Widget* widget) const { return widget && widget->y > -1000; }

void OptionsPage::Update() {
    // A press used up whose release went astray (the window lost the focus)
    // is over once the key is up.
    if (heldKey_ != 0 && !kplat::keyHeld(static_cast<int>(heldKey_))) heldKey_ = 0;
    // A pad input that cannot be bound, such as a stick direction, is taken and ignored, and the
    // wait goes on. The time limit is looked at in updates that bring no pad press.
    if (capturing_) {
        kplat::PadInput button;
        if (kplat::takeGamepadPress(&button)) {
            if (PadBindings::bindable(button)) {
                // The key the press sends to the menu, if any, is its own: not
                // taken as a key, nor as a press on the page.
                heldKey_ = static_cast<uint32_t>(kplat::gamepadKey(kplat::PadMode::Menu, button));
                bindPadButton(button);
            }
        } else if (kplat::tickCount() - captureStart_ > OPTIONS_CAPTURE_MS) {
            endCapture("Nothing pressed: nothing changed");
        }
    } else {
        kplat::takeGamepadPress(nullptr);  // presses on the page are no bindings
    }
    syncSliders();
}

void OptionsPage::syncSliders() {
    // The sliders show the settings as they are (the menu's sliders change them too).
    for (ListNode* node = items_.head; node; node = node->next) {
        auto* slider = dynamic_cast<Slider*>(static_cast<Widget*>(node));
        if (!slider) continue;
        // gammaLevel is centred on zero while the slider starts at 0, so -50 shows as 0 and 0 as
        // 50. A slider with neither the gamma nor the sound id shows the music volume.
        const int32_t value = slider->id == MENU_GAMMA   ? gSettings.gammaLevel + 50
                              : slider->id == MENU_SOUND ? gSettings.soundVolume
                                                         : gSettings.musicVolume;
        slider->value = value < 0 ? 0 : (value > slider->maximum ? slider->maximum : value);
    }
}

void OptionsPage::Draw() {
    const GraphicsBinding& g = gGraphics;
    // One dark panel over the menu's picture, so that the texts stay readable.
    if (g.klDrawRect) {
        // The lit frame is a larger rectangle, 36 to 764 across, and the fill covers all but a
        // 2-pixel edge of it. The fill must come second.
        g.klDrawRect(OPTIONS_LEFT - 14, 10, OPTIONS_LEFT + OPTIONS_WIDTH + 14, 590, MENU_PANEL_FRAME, nullptr);
        g.klDrawRect(OPTIONS_LEFT - 12, 12, OPTIONS_LEFT + OPTIONS_WIDTH + 12, 588, BACKING_FILL, nullptr);
    }
    if (g.klDrawTextGDI) {
        const int32_t x = OPTIONS_LEFT + OPTIONS_TAB_COUNT * (OPTIONS_TAB_WIDTH + 10) + 40;
        g.klDrawTextGDI(x + 1, OPTIONS_TAB_Y + 9, "Options", 0, nullptr);
        g.klDrawTextGDI(x, OPTIONS_TAB_Y + 8, "Options", MENU_PANEL_FRAME_LIT, nullptr);
    }
    if (tab_ == OptionsTab::Controls) drawControlsHeader();
    for (ListNode* node = items_.head; node; node = node->next) {
        Widget* w = static_cast<Widget*>(node);
        if (visible(w)) w->Draw();
    }
    drawPageNotes();
    if (!g.klDrawTextGDI) return;
    if (!note_.empty()) {
        g.klDrawTextGDI(OPTIONS_LEFT + 1, NOTE_Y + 1, note_.c_str(), 0, nullptr);
        g.klDrawTextGDI(OPTIONS_LEFT, NOTE_Y, note_.c_str(), NOTE_COLOR, nullptr);
    }
    const char* help = helpText(tab_, capturing_ != 0);
    g.klDrawTextGDI(OPTIONS_LEFT + 1, HELP_Y + 1, help, 0, nullptr);
    g.klDrawTextGDI(OPTIONS_LEFT, HELP_Y, help, MENU_PANEL_TEXT, nullptr);
}

// Returns false to leave the key to the caller, which happens here just for Escape, on its press
// and on its release; everything else counts as used once no capture is running.
bool OptionsPage::OnKey(uint32_t message, uint32_t key) {
    // The rest of a press already used (the key that began a capture, a pad
    // button's menu key): nothing until it is let go.
    if (heldKey_ != 0 && key == heldKey_) {
        if (message == kplat::MSG_KEYUP) heldKey_ = 0;
        return true;
    }
    if (capturing_) return captureKey(message, key);
    if (message != kplat::MSG_KEYDOWN) return key != kplat::VK_ESCAPE;
    Widget* w = item(focused_);
    switch (key) {
        case kplat::VK_ESCAPE: return false;
        case kplat::VK_UP: moveFocus(-1); return true;
        case kplat::VK_DOWN: moveFocus(1); return true;
        case kplat::VK_TAB: {
            // Going back is a step of 2 modulo the 3 tabs, which avoids a negative remainder: from
            // Sound, (2 + 2) % 3 = 1 is Display.
            const int32_t step = kplat::keyHeld(kplat::VK_SHIFT) ? OPTIONS_TAB_COUNT - 1 : 1;
            showTab(static_cast<OptionsTab>((static_cast<int32_t>(tab_) + step) % OPTIONS_TAB_COUNT));
            return true;
        }
        case kplat::VK_LEFT:
        case kplat::VK_RIGHT: {
            const int32_t step = key == kplat::VK_LEFT ? -1 : 1;
            if (focused_ == 0) {
                showTab(static_cast<OptionsTab>((static_cast<int32_t>(tab_) + step + OPTIONS_TAB_COUNT) %
                                                OPTIONS_TAB_COUNT));
                // showTab puts the focus on the new page's first item. Bringing it back to the
                // page names lets repeated Left or Right presses go on switching.
                focus(0);
                return true;
            }
            // The count test keeps the modulo below from dividing by zero. Right uses the
            // selector's own activation; Left shows the previous choice and sends the command
            // itself, wrapping from choice 0 of 3 to (0 + 3 - 1) % 3 = 2.
            if (auto* selector = dynamic_cast<Selector*>(w); selector && selector->choiceCount > 0) {
                if (step > 0) {
                    selector->Activate(0, 0, 0);
                } else {
                    selector->Show((selector->choice + selector->choiceCount - 1) % selector->choiceCount);
                    selector->Command(selector, MENU_KIND_CHOICE, selector->choice, 0);
                }
                return true;
            }
            // A focused item that is no selector, such as a slider, gets Left and Right through
            // its own OnKey at the end.
            break;
        }
        case kplat::VK_RETURN:
        case kplat::VK_SPACE:
            if (focused_ == 0) {
                moveFocus(1);
                return true;
            }
            break;
        default: break;
    }
    // The branches that call showTab have returned by now, so w, fetched before the switch, still
    // belongs to the current list.
    if (w) w->OnKey(message, key);
    return true;
}

void OptionsPage::OnMouse(uint32_t message, uint32_t wParam, int32_t x, int32_t y) {
    // During a capture the mouse reaches no widget: a left press cancels, and moves and other
    // buttons are swallowed.
    if (capturing_) {
        if (message == kplat::MSG_LBUTTONDOWN) endCapture("Cancelled: nothing changed");
        return;
    }
    int32_t index = 0;
    for (ListNode* node = items_.head; node; node = node->next, ++index) {
        Widget* w = static_cast<Widget*>(node);
        if (!visible(w) || !w->contains(x, y)) continue;
        // Hovering moves the focus and is not passed to the widget. Testing the index first avoids
        // marking and scrolling again for each move inside one item.
        if (message == kplat::MSG_MOUSEMOVE) {
            if (index != focused_) focus(index);
            return;
        }
        // The page may be built again by the click (a page name): nothing of it
        // is touched after.
        w->OnMouse(message, wParam, x, y);
        return;
    }
}

void installOptionsPage(MainMenu& menu) {
    auto* button = new TextButton;
    button->Place(COMMAND_ROW_X + COMMAND_SLOT_OPTIONS * COMMAND_ITEM_STEP, COMMAND_ROW_Y, COMMAND_ITEM_WIDTH,
                  COMMAND_ITEM_HEIGHT, "Options");
    // Makes a new page at each press, starting on Controls. The lambda holds menu by reference, so
    // the menu must outlive the button.
    button->action = [&menu](int32_t) { menu.OpenPage(std::make_unique<OptionsPage>(menu)); };
    menu.extras.setCommandItem(COMMAND_SLOT_OPTIONS, button);
}

}  // namespace bulwark
