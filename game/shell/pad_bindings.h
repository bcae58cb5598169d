// pad_bindings.h - the pad buttons the player chose for the mission's actions,
// the stick's feel, and the [Keys] section of config.ini written whole.
//
// A pad button presses the game key of its action (KEY_ACTIONS), so it drives
// whatever keyboard key that action has. The defaults are kplat's mission table
// (kplat/gamepad.h: A fires, the d-pad drives, the shoulders step the weapon,
// Start is the menu, Back the help). The left stick always drives; how it
// turns into the four directions is its feel. In config.ini, beside the keys:
//
//   [Keys]
//   PadFire=x            the input's name as the input script writes it, or none
//   PadWeapon1=a
//   StickDeadZone=25     percent of the stick's travel, 0 (the axes on their own) to 90
//   StickSnap=True       four directions only, never diagonally
//
// An absent entry keeps the default; one that names no button keeps it too,
// with a line in the log. An entry for an action takes the button from any
// other action that had it.
#pragma once

#include <array>
#include <cstdint>

#include "kplat/gamepad.h"

namespace bulwark {

class IniFile;

// The inputs that can be bound (the stick's four are not: it drives).
inline constexpr kplat::PadInput PAD_BUTTONS[] = {
    kplat::PadInput::A,
    kplat::PadInput::B,
    kplat::PadInput::X,
    kplat::PadInput::Y,
    kplat::PadInput::Back,
    kplat::PadInput::Start,
    kplat::PadInput::LeftShoulder,
    kplat::PadInput::RightShoulder,
    kplat::PadInput::DpadUp,
    kplat::PadInput::DpadDown,
    kplat::PadInput::DpadLeft,
    kplat::PadInput::DpadRight,
};
inline constexpr int PAD_BUTTON_COUNT = sizeof PAD_BUTTONS / sizeof PAD_BUTTONS[0];

inline constexpr int32_t STICK_DEAD_ZONE_MAX = 90;  // percent
inline constexpr int32_t STICK_DEAD_ZONE_STEP = 5;

class PadBindings {
public:
    PadBindings() { reset(); }

    // kplat's default mission table, the stick as it always was.
    void reset();
    // Resets, then takes the entries of config's [Keys]; each bad entry is
    // reported through log (one line, may be null).
    void read(IniFile& config, void (*log)(const char* line));
    // Hands the buttons and the stick's feel to kplat (the mission's pad table).
    void apply() const;

    // The first button that presses the action of gameKey; false when none does.
    bool buttonFor(int32_t gameKey, kplat::PadInput* button) const;
    // Whether input is one of PAD_BUTTONS.
    static bool bindable(kplat::PadInput input);
    // Binds button to the action of gameKey. The action the button pressed
    // before swaps: it takes gameKey's old button (or none, when it had none).
    // Returns that action's game key, 0 when the button was free, -1 (nothing
    // changed) for a gameKey that is no action or an input that is no button.
    int32_t bind(int32_t gameKey, kplat::PadInput button);

    int32_t deadZone = 0;  // percent, 0 to STICK_DEAD_ZONE_MAX
    bool snap = false;

private:
    std::array<uint8_t, PAD_BUTTON_COUNT> keyOf_{};  // game key each button presses, 0 for none
};

// The pad bindings of the program (read at start-up).
extern PadBindings gPadBindings;

// Reads gPadBindings from config and applies them.
void readPadBindings(IniFile& config, void (*log)(const char* line));

// Writes every key binding, pad binding and the stick's feel (gKeyBindings,
// gPadBindings) into [Keys] in one atomic replacement of config.ini; false
// when it could not be written (reported as every unsaved file).
bool saveControls(const IniFile& config);

// Every action back on its default key and button, the stick as it was; applied
// and saved.
bool restoreDefaultControls(const IniFile& config);

}  // namespace bulwark
