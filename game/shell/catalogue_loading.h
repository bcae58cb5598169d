// catalogue_loading.h - filling the resource catalogue at start-up.
#pragma once

#include <cstddef>
#include <cstdint>

#include "audio_binding.h"
#include "graphics_binding.h"
#include "resource_catalogue.h"

namespace bulwark {

// What all pictures of the catalogue may take together, in bytes at 4 bytes a
// pixel: about eight times what the game's own pictures need.
inline constexpr uint64_t CATALOGUE_PICTURE_BUDGET = uint64_t(1) << 30;

// The pictures that did not load, for the player's warning at start-up: how many,
// and the first names that fit, separated by ", ".
struct MissingPictures {
    int32_t count = 0;
    int32_t listed = 0;  // names in `names`
    char names[200] = {};
    // Notes one picture (its path in the Data folder, "\\UI\\help_bk.jpg").
    void add(const char* path);
    // "UI\\help_bk.jpg, portal.bmp and 3 more"; empty when nothing is missing.
    void describe(char* out, std::size_t size) const;
};

// Loads every bitmap slot in the catalogue's order (the cursor from the program's
// resource BMP_CURSOR first). A failed load leaves its slot null, and so does a
// picture that would take the pictures past CATALOGUE_PICTURE_BUDGET (released
// again, with a log line); `missing`, when given, notes each picture that did
// not load. 0 without a binding, else 1.
int32_t LoadBitmaps(ResourceCatalogue& catalogue, const GraphicsBinding* graphics, MissingPictures* missing = nullptr);

// Loads the seven sound buffers while audio is available (else they stay null).
// Returns 1.
int32_t LoadSounds(ResourceCatalogue& catalogue, const AudioBinding& audio, const GraphicsBinding& graphics);

}  // namespace bulwark
