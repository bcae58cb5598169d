// Tank sheets: four rows (up, right, down, left) of 42 x 42 frames, columns 0-9
// the track animation, column 11 the soft shadow.
#pragma once

#include "pictures/output_dir.h"

namespace pictures {

// player_tank01-05.bmp, player2_tank01-05.bmp (the second player's, crimson)
// and enemy_tank01-19.bmp.
void makeTanks(const OutputDir& out);

}  // namespace pictures
