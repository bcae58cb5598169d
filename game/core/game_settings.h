// game_settings.h - the live copies of the player's settings.
#pragma once

#include <cstdint>

namespace bulwark {

// The ranges a setting read from config.ini is clamped to: the gamma slider
// writes -50 to 50, and beyond +-100 the ramp is all white or all black.
inline constexpr int32_t GAMMA_LEVEL_MIN = -100;
inline constexpr int32_t GAMMA_LEVEL_MAX = 100;
inline constexpr int32_t VOLUME_MIN = 0;
inline constexpr int32_t VOLUME_MAX = 100;

struct GameSettings {
    int32_t gammaLevel = 0;    // gamma offset, -50 to 50 from the menu
    int32_t soundVolume = 80;  // sound effects, 0 to 100
    int32_t musicVolume = 50;  // music, 0 to 100
    int32_t showFps = 0;       // nonzero: the frame rate is drawn (F11 toggles it)
};

// The audio library's gain for a volume setting of 0 to 100: 0 gives 0.8, 100 gives
// 1.0. Callers that silence at 0 pass 0.0 themselves.
inline float volumeGain(int32_t volume) { return static_cast<float>(volume) * 0.01f * 0.2f + 0.8f; }

}  // namespace bulwark
