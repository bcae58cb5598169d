// kplat/gamepad.h - game controllers, played as the game's keys.
//
// Pads come through SDL's game-controller API, so every pad SDL knows has the
// same layout (A, B, X, Y, Back, Start, the shoulders, the d-pad, the left
// stick). Mappings beyond SDL's own come from SDL_GAMECONTROLLERCONFIG and
// SDL_GAMECONTROLLERCONFIG_FILE (read by SDL) and from gamecontrollerdb.txt in
// the settings folder (kplat/user_files.h), loaded when the window system
// starts. Pads can be plugged in and out at any time; pulling one releases
// whatever it held.
//
// A pad input presses a key of the game, as the keyboard would: the key state
// and a key message. Which key depends on the mode:
//   input            Mission              Menu
//   d-pad, stick     arrows               arrows
//   A                SPACE (fire)         RETURN
//   B                -                    ESCAPE
//   X                -                    SPACE
//   Y                -                    TAB (the menu's focus rows)
//   left shoulder    PRIOR (weapon back)  -
//   right shoulder   NEXT (weapon on)     -
//   Start            ESCAPE               ESCAPE
//   Back             F1                   -
// The game may change which key an input presses (setGamepadKey: its pad
// bindings). A held input keeps the key it pressed until it is let go, also
// across a change of mode or of that table. The input script plays pad events too (paddown, padup, pad,
// padaxis), as pad number 0 whether or not a pad is plugged in.
//
// Two players (setGamepadPlayers(2)): in the mission, the second pad plugged in
// (and the input script's second pad: pad2down, pad2up, pad2, pad2axis) presses
// the second player's keys instead: d-pad and stick W, A, S, D, A Left Ctrl
// (fire), the shoulders Q and E (weapon back, on), Start ESCAPE and Back F1. The
// first pad, and any pad past the second, press the first player's keys.
#pragma once

#include <cstdint>

#include "kplat/api.h"

namespace kplat {

enum class PadInput : uint8_t {
    A,
    B,
    X,
    Y,
    Back,
    Start,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    StickUp,
    StickDown,
    StickLeft,
    StickRight,
};
inline constexpr int PAD_INPUT_COUNT = 16;

enum class PadMode : uint8_t { Mission, Menu };

enum class PadAxis : uint8_t { LeftX, LeftY };

// A stick counts as pushed beyond PRESS and as let go below RELEASE (of 32767).
inline constexpr int PAD_STICK_PRESS = 16000;
inline constexpr int PAD_STICK_RELEASE = 12000;

// How the left stick turns into its four inputs. With deadZone 0 each axis
// counts on its own (pushed beyond PAD_STICK_PRESS, let go below
// PAD_STICK_RELEASE), so a diagonal holds two directions. A deadZone above 0
// (in axis units, up to 32767) is radial: the stick counts once its distance
// from the centre passes deadZone (and is let go below three quarters of it),
// and then holds the directions within 67.5 degrees of where it points (the
// eight directions of a compass). snap keeps only the direction of the larger
// axis, so the stick drives the four ways and never diagonally.
struct StickFeel {
    int deadZone = 0;
    bool snap = false;
};

// Chooses the table of the next pad presses (Menu at start).
KPLAT_API void setGamepadMode(PadMode mode);
KPLAT_API PadMode gamepadMode();

// The key (kplat/keys.h) an input presses in a mode; 0 for none.
KPLAT_API int gamepadKey(PadMode mode, PadInput input);

// The key an input presses in a mode as the table above has it.
KPLAT_API int defaultGamepadKey(PadMode mode, PadInput input);

// Makes input press vk (kplat/keys.h; 0 for nothing) in mode from its next
// press on; a code outside 0..255 is ignored.
KPLAT_API void setGamepadKey(PadMode mode, PadInput input, int vk);

// The last input pressed on any pad since the previous call (in any mode,
// whether or not it pressed a key); false when none was. For a screen that
// waits for "the button to bind".
KPLAT_API bool takeGamepadPress(PadInput* input);

// The stick's feel from the next axis movement on (deadZone held to 0..32767).
KPLAT_API void setStickFeel(StickFeel feel);
KPLAT_API StickFeel stickFeel();

// How many players the pads serve: 1 (every pad presses the first player's
// keys, at start) or 2. Changes only new presses, like the mode.
KPLAT_API void setGamepadPlayers(int players);

// The key an input of the second player's pad presses in the mission; 0 for none.
KPLAT_API int gamepadSecondPlayerKey(PadInput input);

// True while some pad input holds the key (for seams that map keys of their
// own, such as the game's key bindings: a pad keeps driving with them).
KPLAT_API bool gamepadHoldsKey(int vk);

// Pads plugged in now.
KPLAT_API int connectedGamepads();

// The input or axis of a name as the input script writes them ("a", "start",
// "leftshoulder", "dpup", "stickleft", ... ; "leftx", "lefty"), ignoring case.
// False for an unknown name.
KPLAT_API bool padInputFromName(const char* name, PadInput* input);
KPLAT_API bool padAxisFromName(const char* name, PadAxis* axis);

// The name of an input as padInputFromName takes it ("a", "leftshoulder").
KPLAT_API const char* padInputName(PadInput input);

}  // namespace kplat
