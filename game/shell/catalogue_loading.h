// catalogue_loading.h - filling the resource catalogue at start-up.
#pragma once

#include <cstdint>

#include "audio_binding.h"
#include "graphics_binding.h"
#include "resource_catalogue.h"

namespace bulwark {

// What all pictures of the catalogue may take together, in bytes at 4 bytes a
// pixel: about eight times what the game's own pictures need.
inline constexpr uint64_t CATALOGUE_PICTURE_BUDGET = uint64_t(1) << 30;

// Loads every bitmap slot in the catalogue's order (the cursor from the program's
// resource BMP_CURSOR first). A failed load leaves its slot null, and so does a
// picture that would take the pictures past CATALOGUE_PICTURE_BUDGET (released
// again, with a log line). 0 without a binding, else 1.
int32_t LoadBitmaps(ResourceCatalogue& catalogue, const GraphicsBinding* graphics);

// Loads the seven sound buffers while audio is available (else they stay null).
// Returns 1.
int32_t LoadSounds(ResourceCatalogue& catalogue, const AudioBinding& audio, const GraphicsBinding& graphics);

}  // namespace bulwark
