/*
 * Computes repeatable pseudo-random values from coordinates and a seed, with no stored state.
 * Hashes become fractions, valueNoise blends the fractions at four lattice corners, and fbm sums
 * layers of that noise. The dither threshold is separate and comes from a fixed table.
 */
#include "image/noise.h"

#include <cmath>

namespace img {

uint32_t hash(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// Keeping the upper 24 bits makes the float conversion exact and the result always less than 1.
float hash01(int x, int y, uint32_t seed) { return float(hash(x, y, seed) >> 8) / 16777216.0f; }

float valueNoise(float x, float y, uint32_t seed, int period) {
    int ix = int(std::floor(x)), iy = int(std::floor(y));
    float fx = x - float(ix), fy = y - float(iy);
    auto corner = [&](int cx, int cy) {
        // With period 4, corner 4 hashes as 0 and -1 as 3, so opposite edges match.
        if (period > 0) cx = ((cx % period) + period) % period, cy = ((cy % period) + period) % period;
        return hash01(cx, cy, seed);
    };
    // The curve is flat at both ends, which avoids creases along lattice lines.
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float a = corner(ix, iy), b = corner(ix + 1, iy), c = corner(ix, iy + 1), d = corner(ix + 1, iy + 1);
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

float fbm(float x, float y, int octaves, uint32_t seed, int period) {
    float sum = 0, weight = 0.5f, total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += valueNoise(x, y, seed + uint32_t(o) * 1013u, period) * weight;
        total += weight;
        x *= 2, y *= 2, weight *= 0.5f;
        // The period doubles with the coordinates, so each octave still repeats over the same
        // original distance.
        if (period > 0) period *= 2;
    }
    // Three octaves weigh 0.875 together; dividing restores the full range. octaves must be at
    // least 1.
    return sum / total;
}

float bayer(int x, int y) {
    static const int M[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (float(M[y & 3][x & 3]) + 0.5f) / 16.0f;
}

}  // namespace img
