// blend_tables.h - the 8-bit tables behind every software blend: one look-up
// per pixel and channel, no multiplication or division while drawing.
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
};

// Builds all tables (about 2.3 MB); null when memory is short.
std::unique_ptr<BlendTables> buildBlendTables();
