// gamma_ramp.h - the display's gamma ramp from three brightness offsets.
#pragma once

#include <cstdint>

// Entry i of a channel with level L (an offset in percent of full
// brightness): trunc(i / 255 * 65535 + L / 100 * 65535), limited to 0..65535.
// Levels 0 give the identity ramp.
void buildGammaRamp(int32_t red, int32_t green, int32_t blue, uint16_t ramp[3][256]);
