// screen_timing.h - the pacing that every screen of the game shares.
#pragma once

#include <cstdint>

namespace bulwark {

// The menu, the picture screen and the campaign's result screens look at the
// keys only when more than this many milliseconds have passed since they last did.
inline constexpr uint32_t SCREEN_POLL_MS = 20;

// After a key that opens or leaves a screen (the help, the menu, a picture), the
// game sleeps this long, so the same press, still held, is not taken again by the
// screen that follows.
inline constexpr uint32_t SCREEN_KEY_PAUSE_MS = 300;

}  // namespace bulwark
