// Explosions, smoke, shots, the shield, the target marker and the teleport:
// additive pictures on black and colour-keyed shots with their shadows.
#pragma once

#include "pictures/output_dir.h"

namespace pictures {

void makeEffects(const OutputDir& out);

}  // namespace pictures
