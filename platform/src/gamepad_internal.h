// gamepad_internal.h - how the window's event loop and the input script feed
// pad events to the gamepad service.
#pragma once

#include <cstdint>

#include "kplat/gamepad.h"

union SDL_Event;

namespace kplat {

// The pad number of the input script's pad (SDL's pads use their instance ids,
// which are never negative).
inline constexpr int32_t SCRIPT_PAD = -1;
// The input script's second pad (the second player's, with two players).
inline constexpr int32_t SCRIPT_SECOND_PAD = -2;

// Starts SDL's game-controller subsystem and loads the extra mappings; once,
// after the video subsystem is up. A failure leaves the game without pads.
void startGamepads();

// Handles a controller event of SDL; false for every other event.
bool handleGamepadEvent(const SDL_Event& event);

// One input of a pad pressed or let go.
void deliverPadInput(int32_t pad, PadInput input, bool down);

// A stick axis of a pad moved to value (-32768 to 32767).
void deliverPadAxis(int32_t pad, PadAxis axis, int value);

// Lets go of everything the pad holds (pulled out).
void releasePad(int32_t pad);

// Lets go of everything every pad holds (the window lost the focus, and SDL
// sends no pad events to a window without it).
void releaseAllPads();

}  // namespace kplat
