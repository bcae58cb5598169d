/*
 * Builds a straight ramp for each colour channel, shifted up or down by that channel's level.
 */
#include "gamma_ramp.h"

void buildGammaRamp(int32_t red, int32_t green, int32_t blue, uint16_t ramp[3][256]) {
    const int32_t levels[3] = {red, green, blue};
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i) {
            const double v = i * 0.00392156862745098 * 65535.0 + levels[c] * 0.01 * 65535.0;
            // Limited before the cast, since converting an out-of-range double to uint16_t is
            // undefined.
            ramp[c][i] = v < 0.0 ? 0 : v >= 65535.0 ? 65535 : static_cast<uint16_t>(v);
        }
}
