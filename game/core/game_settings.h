// game_settings.h - the live copies of the player's settings.
#pragma once

#include <cstdint>

#include "difficulty.h"

namespace bulwark {

struct GameSettings {
    int32_t gammaLevel = 0;    // gamma offset, -50 to 50
    int32_t soundVolume = 80;  // sound effects, 0 to 100
    int32_t musicVolume = 50;  // music, 0 to 100
    int32_t showFps = 0;       // nonzero: the frame rate is drawn (F11 toggles it)
    // The difficulty the next campaign starts with ([Game] Difficulty of config.ini).
    Difficulty difficulty = Difficulty::Normal;
};

// The audio library's gain for a volume setting of 0 to 100: 0 gives 0.8, 100 gives
// 1.0. Callers that silence at 0 pass 0.0 themselves.
inline float volumeGain(int32_t volume) { return static_cast<float>(volume) * 0.01f * 0.2f + 0.8f; }

}  // namespace bulwark
