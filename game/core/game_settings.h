// game_settings.h - the live copies of the player's settings.
#pragma once

#include <cstdint>

#include "difficulty.h"

namespace bulwark {

// The ranges a setting read from config.ini is clamped to: the gamma slider
// writes -50 to 50, and beyond +-100 the ramp is all white or all black.
inline constexpr int32_t GAMMA_LEVEL_MIN = -100;
inline constexpr int32_t GAMMA_LEVEL_MAX = 100;
inline constexpr int32_t VOLUME_MIN = 0;
inline constexpr int32_t VOLUME_MAX = 100;

struct GameSettings {
    int32_t gammaLevel = 0;    // gamma setting, -50 to 50 from the menu (see gammaOffset)
    int32_t soundVolume = 80;  // sound effects, 0 to 100
    int32_t musicVolume = 50;  // music, 0 to 100
    int32_t showFps = 0;       // nonzero: the frame rate is drawn (F11 toggles it)
    // The difficulty the next campaign starts with ([Game] Difficulty of config.ini).
    Difficulty difficulty = Difficulty::Normal;
    // The tanks the next campaign starts with, 1 or 2 ([Game] Players), and
    // whether a destroyed tank of two comes back ([Game] Respawn).
    int32_t players = 1;
    bool respawnPlayers = true;
};

// The graphics library's gamma offset (percent of full brightness added to every
// level) for a gamma setting. The offset shifts black and white alike, so the
// setting's range is mapped onto a gentle curve: fine steps around 0 and at most
// +-20 % at the slider's ends (-50, +50), where the picture stays readable.
// Setting 0 leaves the picture as it is.
inline int32_t gammaOffset(int32_t level) {
    const int32_t magnitude = level < 0 ? -level : level;
    const int32_t scaled = level * (magnitude + 50);
    return (scaled + (scaled < 0 ? -125 : 125)) / 250;
}

// The audio library's gain for a volume setting of 0 to 100: 0 gives 0.8, 100 gives
// 1.0. Callers that silence at 0 pass 0.0 themselves.
inline float volumeGain(int32_t volume) { return static_cast<float>(volume) * 0.01f * 0.2f + 0.8f; }

}  // namespace bulwark
