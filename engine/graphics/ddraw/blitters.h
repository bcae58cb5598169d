// blitters.h - the software blends of locked surfaces.
//
// Each function blends a w x h block of source pixels over destination pixels
// (rows pitch bytes apart), channel by channel through an 8-bit table
// (BlendTables). The mode is chosen by the table the caller passes, so every
// mode runs the same tight loop; the colour key and the depth pick the loop
// once per call, never per pixel. Nothing allocates.
#pragma once

#include <cstdint>

#include "blend_tables.h"
#include "pixel_format.h"

struct BlendBlock {
    uint8_t* dest;
    int destPitch;
    const uint8_t* source;
    int sourcePitch;
    int width;
    int height;
};

// Constant-table blends (alpha levels 1 to 30, add, multiply, doubled
// multiply). With useKey, source pixels equal to key leave the destination.
void blend32(const BlendBlock& block, BlendTable table, const DisplayPixelFormat& format, bool useKey, uint32_t key);
void blend16(const BlendBlock& block, BlendTable table, const ChannelTables& channels, bool useKey, uint32_t key);

// Per-pixel alpha: the level of each pixel (0 to 31; larger values count as
// 31) comes from levels, rows levelPitch bytes apart, aligned with the source.
void blendAlphaMap32(const BlendBlock& block, const BlendTables& tables, const uint8_t* levels, int levelPitch,
                     const DisplayPixelFormat& format);
void blendAlphaMap16(const BlendBlock& block, const BlendTables& tables, const uint8_t* levels, int levelPitch,
                     const ChannelTables& channels);
