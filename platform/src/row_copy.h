// row_copy.h - plain copies of a block of pixel rows between two surfaces.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kplat {

// Copies h rows of rowBytes bytes (rowBytes >= 1), rows destPitch and
// sourcePitch bytes apart. Each row's source and destination bytes must not
// overlap. Rows of sprites and tiles are copied with vector moves inline
// rather than one memcpy call each, which for short rows costs more than the
// copy; 256-bit moves where the processor has them.
void copyRows(uint8_t* dest, std::ptrdiff_t destPitch, const uint8_t* source, std::ptrdiff_t sourcePitch,
              std::size_t rowBytes, int h);

// The same with 128-bit moves only (what every x86-64 processor runs); the
// tests compare both.
void copyRowsNarrow(uint8_t* dest, std::ptrdiff_t destPitch, const uint8_t* source, std::ptrdiff_t sourcePitch,
                    std::size_t rowBytes, int h);

}  // namespace kplat
