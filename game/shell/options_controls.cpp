// The Controls page of the options: the actions with their keys and pad
// buttons, rebinding by pressing, the stick's feel and "Defaults".
#include <cctype>
#include <cstdio>
#include <string>

#include "ini_file.h"
#include "key_bindings.h"
#include "kplat/clock.h"
#include "kplat/keys.h"
#include "kplat/messages.h"
#include "options_page.h"
#include "options_widgets.h"
#include "pad_bindings.h"
#include "shell_globals.h"

namespace bulwark {

namespace {

constexpr int32_t STICK_ROW_Y = OPTIONS_ROW_Y + OPTIONS_ACTION_ROWS * OPTIONS_ROW_STEP + 12, STICK_ROW_HEIGHT = 26;
constexpr const char* OFF_ON[] = {"Off", "On"};

// "Off", "5%", ... "90%": the dead zone's choices, one per step.
constexpr int32_t DEAD_ZONE_CHOICES = STICK_DEAD_ZONE_MAX / STICK_DEAD_ZONE_STEP + 1;
// The texts are static because a selector keeps the pointers, not copies. Entry i stands for i
// steps, the same conversion that the dead zone's action and current callbacks use.
const char* const* deadZoneTexts() {
    static char texts[DEAD_ZONE_CHOICES][8];
    static const char* pointers[DEAD_ZONE_CHOICES];
    for (int32_t i = 0; i < DEAD_ZONE_CHOICES; ++i) {
        if (i == 0) {
            std::snprintf(texts[i], sizeof texts[i], "Off");
        } else {
            std::snprintf(texts[i], sizeof texts[i], "%d%%", i * STICK_DEAD_ZONE_STEP);
        }
        pointers[i] = texts[i];
    }
    return pointers;
}

// Empty when no action belongs to the game key.
std::string labelOf(int32_t gameKey) {
    const KeyAction* action = keyActionOf(gameKey);
    return action ? actionLabel(action->name) : std::string();
}

// The keys the shell keeps for itself everywhere (the frame rate, quitting):
// binding an action to them would do both.
bool reservedKey(uint32_t key) { return key == kplat::VK_F11 || key == kplat::VK_F12; }

// Appends to the note, so the caller has to write its own text first; a later assignment would
// lose the warning.
void saveOrSay(std::string& note) {
    if (!saveControls(gConfig)) note += " (not saved: config.ini cannot be written)";
}

}  // namespace

// Turns an action's name into words: "MoveLeft2" becomes "Move left 2". The first letter has
// nothing before it and keeps its case; a null name gives an empty label.
std::string actionLabel(const char* name) {
    // A space before each new word (an upper-case letter after a lower-case
    // one or a digit, a digit after a letter), which is then lower case.
    std::string label;
    for (const char* c = name; c && *c; ++c) {
        // The character functions need a value in unsigned char's range; a negative char would be
        // undefined behaviour.
        const auto ch = static_cast<unsigned char>(*c);
        const auto previous = static_cast<unsigned char>(label.empty() ? '\0' : label.back());
        const bool newWord = (std::isupper(ch) && (std::islower(previous) || std::isdigit(previous))) ||
                             (std::isdigit(ch) && std::islower(previous));
        if (newWord) label += ' ';
        label += newWord ? static_cast<char>(std::tolower(ch)) : *c;
    }
    return label;
}

const char* padButtonLabel(kplat::PadInput button) {
    switch (button) {
        case kplat::PadInput::A: return "A";
        case kplat::PadInput::B: return "B";
        case kplat::PadInput::X: return "X";
        case kplat::PadInput::Y: return "Y";
        case kplat::PadInput::Back: return "Back";
        case kplat::PadInput::Start: return "Start";
        case kplat::PadInput::LeftShoulder: return "Left shoulder";
        case kplat::PadInput::RightShoulder: return "Right shoulder";
        case kplat::PadInput::DpadUp: return "D-pad up";
        case kplat::PadInput::DpadDown: return "D-pad down";
        case kplat::PadInput::DpadLeft: return "D-pad left";
        case kplat::PadInput::DpadRight: return "D-pad right";
        case kplat::PadInput::StickUp: return "Stick up";
        case kplat::PadInput::StickDown: return "Stick down";
        case kplat::PadInput::StickLeft: return "Stick left";
        case kplat::PadInput::StickRight: return "Stick right";
    }
    return "";
}

// Creates the page's items from top to bottom: one row for each entry of KEY_ACTIONS, the scroll
// buttons if they are needed, then the stick selectors and "Defaults". The rows have to be counted
// before the test for scrolling. Each action callback captures this, so the items must not be used
// after the page is gone.
void OptionsPage::buildControls() {
    for (const KeyAction& action : KEY_ACTIONS) {
        auto* row = new ActionRow(*this, action);
        row->x = OPTIONS_LEFT;
        row->width = OPTIONS_WIDTH;
        row->height = OPTIONS_ROW_HEIGHT;
        items_.append(row);
        ++actionRows_;
    }
    // More actions than rows: the keyboard scrolls with the focus, the mouse
    // with these two buttons beside the column titles.
    if (actionRows_ > OPTIONS_ACTION_ROWS) {
        // A press moves by as many rows as are visible; scrollBy() stops it at either end.
        const int32_t step[2] = {-OPTIONS_ACTION_ROWS, OPTIONS_ACTION_ROWS};
        const char* labels[2] = {"Earlier", "Later"};
        for (int32_t i = 0; i < 2; ++i) {
            auto* scroll = new TextButton;
            scroll->Place(OPTIONS_LEFT + 172 + i * 64, OPTIONS_ROW_Y - 22, 60, 19, labels[i]);
            // The step is captured by value, since the array is gone by the time the button is
            // pressed.
            scroll->action = [this, delta = step[i]](int32_t) { scrollBy(delta); };
            items_.append(scroll);
        }
    }
    auto* zone = new LiveSelector;
    zone->Place(OPTIONS_LEFT, STICK_ROW_Y, 250, STICK_ROW_HEIGHT, "");
    zone->Setup("Stick dead zone", deadZoneTexts(), DEAD_ZONE_CHOICES, 0);
    // Turns the bound value back into a choice, dividing where the action multiplies. With steps
    // of 5, a dead zone of 15 is choice 3, and 17 would show as choice 3 too.
    zone->current = [] { return gPadBindings.deadZone / STICK_DEAD_ZONE_STEP; };
    zone->action = [this](int32_t choice) {
        gPadBindings.deadZone = choice * STICK_DEAD_ZONE_STEP;
        gPadBindings.apply();
        // The note is written before saving, so that a failed save can add its warning to it.
        note_ = choice == 0 ? "The stick's axes count on their own, as always"
                            : "The stick counts once pushed past the dead zone, in eight directions";
        saveOrSay(note_);
    };
    items_.append(zone);
    auto* snap = new LiveSelector;
    snap->Place(OPTIONS_LEFT + 260, STICK_ROW_Y, 200, STICK_ROW_HEIGHT, "");
    snap->Setup("Stick snap", OFF_ON, 2, 0);
    snap->current = [] { return gPadBindings.snap ? 1 : 0; };
    snap->action = [this](int32_t choice) {
        gPadBindings.snap = choice == 1;
        gPadBindings.apply();
        note_ = gPadBindings.snap ? "The stick drives the four ways only" : "The stick may drive diagonally";
        saveOrSay(note_);
    };
    items_.append(snap);
    auto* defaults = new TextButton;
    defaults->Place(OPTIONS_LEFT + 470, STICK_ROW_Y, 120, STICK_ROW_HEIGHT, "Defaults");
    defaults->action = [this](int32_t) {
        note_ = "Every action is back on its own key and button";
        // The result already tells whether the defaults were saved, so saveOrSay() is not called
        // here; that would write the file again.
        if (!restoreDefaultControls(gConfig)) note_ += " (not saved: config.ini cannot be written)";
    };
    items_.append(defaults);
}

void OptionsPage::drawControlsHeader() const {
    const GraphicsBinding& g = gGraphics;
    if (!g.klDrawTextGDI) return;
    const int32_t y = OPTIONS_ROW_Y - 18;
    g.klDrawTextGDI(OPTIONS_LEFT + 12, y, "Action", MENU_PANEL_TEXT, nullptr);
    g.klDrawTextGDI(OPTIONS_LEFT + ActionRow::KEY_COLUMN, y, "Key", MENU_PANEL_TEXT, nullptr);
    g.klDrawTextGDI(OPTIONS_LEFT + ActionRow::PAD_COLUMN, y, "Pad button", MENU_PANEL_TEXT, nullptr);
    if (actionRows_ > OPTIONS_ACTION_ROWS) {
        char more[48];
        // Rows are counted from 0 but shown from 1. The upper number stays within the total
        // because scrollBy() keeps a full set of rows in view.
        std::snprintf(more, sizeof more, "%d to %d of %d", firstRow_ + 1, firstRow_ + OPTIONS_ACTION_ROWS, actionRows_);
        g.klDrawTextGDI(OPTIONS_LEFT + OPTIONS_WIDTH - 110, y, more, MENU_PANEL_TEXT, nullptr);
    }
}

// Moves the first visible row and keeps it in range. With 14 actions and 10 visible rows the last
// start is 4, so a step of 10 from 0 stops at 4.
void OptionsPage::scrollBy(int32_t rows) {
    const int32_t last = actionRows_ - OPTIONS_ACTION_ROWS;
    firstRow_ += rows;
    if (firstRow_ > last) firstRow_ = last;
    // This check has to come second: with fewer actions than rows, last is negative and the check
    // above would leave firstRow_ below 0.
    if (firstRow_ < 0) firstRow_ = 0;
    layoutRows();
}

// Starts waiting for the key or pad button that gameKey's action will get. A game key without an
// action is ignored, and capturing_ stays nonzero until endCapture() sets it back to 0.
void OptionsPage::beginCapture(int32_t gameKey) {
    if (!keyActionOf(gameKey)) return;
    capturing_ = gameKey;
    captureStart_ = kplat::tickCount();
    // The key that chose the row (Enter, Space, a pad's A) goes on until let go.
    if (kplat::keyHeld(kplat::VK_RETURN)) heldKey_ = kplat::VK_RETURN;
    // heldKey_ has room for one key, so Space wins when both are down.
    if (kplat::keyHeld(kplat::VK_SPACE)) heldKey_ = kplat::VK_SPACE;
    // Left in place, that press would be found by the first key message in captureKey(), which
    // would bind its button at once.
    kplat::takeGamepadPress(nullptr);  // the press that chose the row
    note_.clear();
}

void OptionsPage::endCapture(std::string why) {
    capturing_ = 0;
    note_ = std::move(why);
}

// Handles the key messages of a capture. Each path returns true, for key releases and refused keys
// as well. The order of the tests matters: pad first, then Escape, then the reserved keys, and
// what is left gets bound.
bool OptionsPage::captureKey(uint32_t message, uint32_t key) {
    if (message != kplat::MSG_KEYDOWN) return true;
    kplat::PadInput button;
    // Asked before the Escape test, so that a pad button that sends Escape is bound instead of
    // cancelling the capture.
    if (kplat::takeGamepadPress(&button)) {
        // A key the pad sent: the button is what counts (the stick binds nothing).
        heldKey_ = key;
        // An input that cannot be bound, such as a stick direction, leaves the capture waiting for
        // another press.
        if (PadBindings::bindable(button)) bindPadButton(button);
        return true;
    }
    if (key == kplat::VK_ESCAPE) {
        endCapture("Cancelled: nothing changed");
        return true;
    }
    if (reservedKey(key)) {
        // The capture is not ended here, so the next key press is tried in turn.
        note_ = "F11 and F12 keep their own jobs: press another key";
        return true;
    }
    // Recorded before the binding ends the capture, because the key is still down at that point.
    heldKey_ = key;
    bindKey(static_cast<int32_t>(key));
    return true;
}

void OptionsPage::bindKey(int32_t key) {
    const int32_t gameKey = capturing_;
    // A negative result means the key was refused, 0 that no other action is affected, and a
    // positive one is the game key of the action that had to give way.
    const int32_t other = gKeyBindings.bind(gameKey, key);
    if (other < 0) {
        endCapture("That key cannot be bound");
        return;
    }
    std::string note = labelOf(gameKey) + " is on " + kplat::keyName(key);
    // Read after the bind, so the note names the key the other action has now, not the one it
    // lost.
    if (other > 0) note += "; " + labelOf(other) + " takes " + kplat::keyName(gKeyBindings.keyFor(other));
    // Saving comes before endCapture(), which copies the note to the page; a warning added
    // afterwards would not be shown.
    saveOrSay(note);
    endCapture(note);
}

// The pad's counterpart of bindKey(), with the same meaning of bind()'s result. Here the action
// that gives way can also end up without a button, and the note then says so.
void OptionsPage::bindPadButton(kplat::PadInput button) {
    const int32_t gameKey = capturing_;
    const int32_t other = gPadBindings.bind(gameKey, button);
    if (other < 0) {
        endCapture("That button cannot be bound");
        return;
    }
    // Reached only after a successful bind; a refused button leaves nothing to apply or save.
    gPadBindings.apply();
    std::string note = labelOf(gameKey) + " is on the pad's " + padButtonLabel(button);
    if (other > 0) {
        kplat::PadInput taken;
        note += "; " + labelOf(other) +
                (gPadBindings.buttonFor(other, &taken) ? std::string(" takes ") + padButtonLabel(taken)
                                                       : std::string(" has no button now"));
    }
    saveOrSay(note);
    endCapture(note);
}

}  // namespace bulwark
