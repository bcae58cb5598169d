// catalogue_loading.h - filling the resource catalogue at start-up.
#pragma once

#include <cstdint>

#include "audio_binding.h"
#include "graphics_binding.h"
#include "resource_catalogue.h"

namespace bulwark {

// Loads every bitmap slot in the catalogue's order (the cursor from the program's
// resource BMP_CURSOR first). A failed load leaves its slot null. 0 without a
// binding, else 1.
int32_t LoadBitmaps(ResourceCatalogue& catalogue, const GraphicsBinding* graphics);

// Loads the seven sound buffers while audio is available (else they stay null).
// Returns 1.
int32_t LoadSounds(ResourceCatalogue& catalogue, const AudioBinding& audio, const GraphicsBinding& graphics);

}  // namespace bulwark
