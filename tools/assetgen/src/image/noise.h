// Deterministic value noise and its fractal sum, plain or periodic (for tiles
// that wrap around).
#pragma once

#include <cstdint>

namespace img {

uint32_t hash(int x, int y, uint32_t seed);
float hash01(int x, int y, uint32_t seed);  // 0-1

// Smooth noise 0-1; `period` > 0 makes it repeat every `period` units in x and y.
float valueNoise(float x, float y, uint32_t seed, int period = 0);
// Sum of octaves, 0-1; each octave doubles the frequency and halves the weight.
float fbm(float x, float y, int octaves, uint32_t seed, int period = 0);

// 4 x 4 ordered-dither threshold at a pixel, 0-1.
float bayer(int x, int y);

}  // namespace img
