/*
 * Keeps one game key per bindable pad button, in the order of PAD_BUTTONS, with 0 for a free
 * button. Reading and rebinding change this table alone; the mission's pad follows it once apply()
 * has handed it to kplat. Saving gathers key names, pad names and stick settings into one list, so
 * [Keys] is written in a single call.
 */
#include "pad_bindings.h"

#include <strings.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ini_file.h"
#include "key_bindings.h"
#include "kplat/keys.h"

namespace bulwark {

// Its constructor runs reset(), so it holds kplat's defaults even before readPadBindings is
// called.
PadBindings gPadBindings;

namespace {

constexpr const char* NO_BUTTON = "none";

// Gives -1 for an input outside PAD_BUTTONS; test for that before using the result as an index
// into keyOf_.
int buttonIndex(kplat::PadInput input) {
    for (int i = 0; i < PAD_BUTTON_COUNT; ++i)
        if (PAD_BUTTONS[i] == input) return i;
    return -1;
}

// The prefix keeps the pad entry apart from the keyboard entry, which saveControls writes under
// the bare action name: Fire and PadFire.
std::string padEntryName(const KeyAction& action) { return std::string("Pad") + action.name; }

}  // namespace

void PadBindings::reset() {
    for (int i = 0; i < PAD_BUTTON_COUNT; ++i)
        keyOf_[static_cast<std::size_t>(i)] =
            static_cast<uint8_t>(kplat::defaultGamepadKey(kplat::PadMode::Mission, PAD_BUTTONS[i]));
    deadZone = 0;
    snap = false;
}

bool PadBindings::bindable(kplat::PadInput input) { return buttonIndex(input) >= 0; }

// Key 0 is refused because it marks free buttons and would match the first of them. When several
// buttons press the same key, the earliest in PAD_BUTTONS is reported; on false, button is left
// unwritten.
bool PadBindings::buttonFor(int32_t gameKey, kplat::PadInput* button) const {
    if (gameKey <= 0) return false;
    for (int i = 0; i < PAD_BUTTON_COUNT; ++i) {
        if (keyOf_[static_cast<std::size_t>(i)] != gameKey) continue;
        if (button) *button = PAD_BUTTONS[i];
        return true;
    }
    return false;
}

// Example: A fires and X holds another action. Binding fire to X notes that action and the old
// button A, clears fire from the table, gives A to the other action and X to fire, and returns the
// other action's key. Had fire had no button, the other action would end up with none.
int32_t PadBindings::bind(int32_t gameKey, kplat::PadInput button) {
    const int index = buttonIndex(button);
    if (index < 0 || !keyActionOf(gameKey)) return -1;
    const int32_t other = keyOf_[static_cast<std::size_t>(index)];
    if (other == gameKey) return 0;
    kplat::PadInput old = kplat::PadInput::A;  // set when hadButton
    // Must be looked up before the loop below clears gameKey, or the old button could no longer be
    // found for the swap.
    const bool hadButton = buttonFor(gameKey, &old);
    // The action keeps one button: the new one.
    for (uint8_t& key : keyOf_)
        if (key == gameKey) key = 0;
    if (other != 0 && hadButton) keyOf_[static_cast<std::size_t>(buttonIndex(old))] = static_cast<uint8_t>(other);
    keyOf_[static_cast<std::size_t>(index)] = static_cast<uint8_t>(gameKey);
    return other;
}

// Entries are applied in the order of KEY_ACTIONS, so when two name the same button the later one
// keeps it. Unlike bind(), nothing is swapped: the action that loses the button gets no other in
// return.
void PadBindings::read(IniFile& config, void (*log)(const char* line)) {
    reset();
    for (const KeyAction& action : KEY_ACTIONS) {
        char value[INI_VALUE_SIZE];
        if (!config.ReadString("Keys", padEntryName(action).c_str(), value, sizeof value)) continue;
        kplat::PadInput input;
        const bool none = strcasecmp(value, NO_BUTTON) == 0;
        if (!none && !(kplat::padInputFromName(value, &input) && bindable(input))) {
            if (log) {
                char line[INI_VALUE_SIZE + 96];
                std::snprintf(line, sizeof line, "Keys : Pad%s = '%s' is no pad button, the default stays", action.name,
                              value);
                log(line);
            }
            continue;
        }
        // Clears the action's default button too, so an entry replaces it instead of adding a
        // second one. With none, this clearing is all that happens.
        for (uint8_t& key : keyOf_)
            if (key == action.gameKey) key = 0;
        if (!none) keyOf_[static_cast<std::size_t>(buttonIndex(input))] = static_cast<uint8_t>(action.gameKey);
    }
    const int32_t zone = config.ReadInt("Keys", "StickDeadZone", 0);
    // Out-of-range values are pulled to the nearest limit: -5 becomes 0 and 120 becomes 90.
    deadZone = zone < 0 ? 0 : (zone > STICK_DEAD_ZONE_MAX ? STICK_DEAD_ZONE_MAX : zone);
    snap = config.ReadBool("Keys", "StickSnap", false);
}

void PadBindings::apply() const {
    for (int i = 0; i < PAD_BUTTON_COUNT; ++i)
        kplat::setGamepadKey(kplat::PadMode::Mission, PAD_BUTTONS[i], keyOf_[static_cast<std::size_t>(i)]);
    // Turns percent into stick units in whole numbers: 25 gives 25 * 32767 / 100 = 8191.
    // Multiplying first keeps the fraction from being lost.
    kplat::setStickFeel(kplat::StickFeel{deadZone * 32767 / 100, snap});
}

void readPadBindings(IniFile& config, void (*log)(const char* line)) {
    gPadBindings.read(config, log);
    gPadBindings.apply();
}

bool saveControls(const IniFile& config) {
    // The texts first (the entries point into them), then the entries.
    std::vector<std::string> texts;
    for (const KeyAction& action : KEY_ACTIONS) {
        kplat::PadInput button;
        texts.push_back(action.name);
        texts.push_back(kplat::keyName(gKeyBindings.keyFor(action.gameKey)));
        texts.push_back(padEntryName(action));
        texts.push_back(gPadBindings.buttonFor(action.gameKey, &button) ? kplat::padInputName(button) : NO_BUTTON);
    }
    texts.push_back("StickDeadZone");
    texts.push_back(std::to_string(gPadBindings.deadZone));
    texts.push_back("StickSnap");
    texts.push_back(gPadBindings.snap ? "True" : "False");
    std::vector<kplat::IniEntry> entries;
    // Starts once texts has its final size: a later push_back could move the strings and leave the
    // c_str pointers dangling. The texts alternate name and value, hence the step of 2.
    for (std::size_t i = 0; i + 1 < texts.size(); i += 2) entries.push_back({texts[i].c_str(), texts[i + 1].c_str()});
    return config.WriteStrings("Keys", entries.data(), entries.size()) != 0;
}

// The pad's defaults are in force before the save, so false means just that config.ini was not
// written; the bindings in memory are reset either way.
bool restoreDefaultControls(const IniFile& config) {
    gKeyBindings.reset();
    gPadBindings.reset();
    gPadBindings.apply();
    return saveControls(config);
}

}  // namespace bulwark
