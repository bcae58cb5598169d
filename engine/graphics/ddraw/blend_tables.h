// blend_tables.h - the 8-bit tables behind every software blend: one look-up
// per pixel and channel, no multiplication or division while drawing.
//
// The same results also come out of fixed-point multiplies wherever those
// reproduce a table exactly: the builder checks every entry and keeps the
// multipliers only then, so the vector loops of the blitters give bit for bit
// what the tables give.
#pragma once

#include <cstdint>
#include <memory>

// table[destination][source] -> result channel.
using BlendTable = const uint8_t (*)[256];

struct BlendTables {
    uint8_t alpha[32][256][256];  // level/31 of the source over the destination
    uint8_t add[256][256];
    uint8_t multiply[256][256];
    uint8_t multiply2x[256][256];

    // alpha[a][d][s] == (d * alphaDest[a] >> 16) + (s * alphaSource[a] >> 16)
    // for every d and s, for the levels with alphaExact[a].
    uint16_t alphaDest[32];
    uint16_t alphaSource[32];
    bool alphaExact[32];
    // multiply[d][s] == (d * s * productFactor) >> 24 and
    // multiply2x[d][s] == min(255, (d * s * productFactor) >> 23) when exact.
    uint32_t productFactor;
    bool multiplyExact;
    bool multiply2xExact;

    // Per-pixel alpha by level byte (0..255, levels above 31 count as 31):
    // the factors above, and a keep mask for level 0, which leaves the
    // destination as it is. mapExact when levels 1 to 31 are all exact.
    uint16_t mapDest[256];
    uint16_t mapSource[256];
    uint16_t mapKeep[256];  // 0xFFFF for level 0
    // mapDest and mapSource of each level side by side, each repeated in the
    // four 16-bit lanes of one pixel, so that one 16-byte load fetches both.
    // The keep mask needs no entry of its own: only level 0 has a zero source
    // factor (mapExact holds only then).
    alignas(16) uint64_t mapFactors4[256][2];
    // The factors of levels 0 to 31 as 16-entry byte tables for vector
    // shuffles: [0] the low bytes of levels 0-15, [1] of levels 16-31, [2] and
    // [3] the high bytes; in each, mapDest's bytes then mapSource's.
    alignas(32) uint8_t mapShuffle[4][32];
    bool mapExact;
};

// Builds all tables (about 2.3 MB); null when memory is short.
std::unique_ptr<BlendTables> buildBlendTables();
