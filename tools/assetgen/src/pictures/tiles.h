// The five tilesets: Tiles/<name>/floor_800.bmp, wall_800.bmp and object_800.bmp,
// each a row of eight 42 x 42 variants (objects with the damaged band below).
// Floors 0-3 are plain, 4-7 carry details; objects 0-3 are destructible blocks
// (colour-keyed), 4-7 opaque ground with something standing on it.
#pragma once

#include "pictures/output_dir.h"

namespace pictures {

void makeTiles(const OutputDir& out);

}  // namespace pictures
