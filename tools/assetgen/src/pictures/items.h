// Pickups, the enemy building and the portal: rows of 15 animation frames of
// 42 x 42 (with a shadow row below for pickups and the building).
#pragma once

#include "pictures/output_dir.h"

namespace pictures {

// cannon, missile, blaster, disruptor, shield, infocube, crystal (.bmp),
// enemy_building01.bmp and portal.bmp.
void makeItems(const OutputDir& out);

// One frame of a pickup (0 cannon .. 6 crystal), for the help screen and icons.
img::Canvas itemFrame(int item, int frame, float scale = 1.0f);

}  // namespace pictures
