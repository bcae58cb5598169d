// blitters.h - the software blends of locked surfaces.
//
// Each function blends a w x h block of source pixels over destination pixels
// (rows pitch bytes apart), channel by channel, with the results of the 8-bit
// tables of BlendTables. The x8r8g8b8 and 565 layouts run vector loops (SSE2,
// and AVX2 where the processor has it) that reproduce the tables exactly;
// other layouts, and any table the builder could not match, run table
// look-ups. The mode and the colour key pick the loop once per call, never per
// pixel. Nothing allocates.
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

enum class BlendKind { Alpha, Add, Multiply, Multiply2x };

struct BlendMode {
    BlendKind kind;
    int level;  // 1..30 for BlendKind::Alpha
};

// The table of a mode.
BlendTable blendTable(const BlendTables& tables, BlendMode mode);

// With wideVectors (the default) the x8r8g8b8 and 565 loops take 256-bit
// vectors where the processor has them (checked once, at the first blend);
// with it false they keep to the 128-bit loops every x86-64 processor runs.
// Both give the same pixels (the tests compare them).

// Constant blends. With useKey, source pixels equal to key leave the
// destination as it is.
void blend32(const BlendBlock& block, const BlendTables& tables, BlendMode mode, const DisplayPixelFormat& format,
             bool useKey, uint32_t key, bool wideVectors = true);
void blend16(const BlendBlock& block, const BlendTables& tables, BlendMode mode, const DisplayPixelFormat& format,
             const ChannelTables& channels, bool useKey, uint32_t key, bool wideVectors = true);

// Per-pixel alpha: the level of each pixel (0 to 31; larger values count as
// 31) comes from levels, rows levelPitch bytes apart, aligned with the source.
void blendAlphaMap32(const BlendBlock& block, const BlendTables& tables, const uint8_t* levels, int levelPitch,
                     const DisplayPixelFormat& format, bool wideVectors = true);
void blendAlphaMap16(const BlendBlock& block, const BlendTables& tables, const uint8_t* levels, int levelPitch,
                     const DisplayPixelFormat& format, const ChannelTables& channels, bool wideVectors = true);
