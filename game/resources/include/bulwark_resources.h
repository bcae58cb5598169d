// bulwark_resources.h - the game program's own bitmaps, generated at build time:
// the publisher logo "LOGO_ARVEN", the cursor "BMP_CURSOR" (magenta is its
// transparent colour) and the start-up dialog's banner, bitmap number 121.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bulwark {

struct ProgramResource {
    const char* name;    // the resource name, or null for a numbered one
    uint16_t number;     // the resource number when name is null
    const uint8_t* bmp;  // a whole BMP file (file header included)
    std::size_t size;    // in bytes
};

inline constexpr int PROGRAM_RESOURCE_COUNT = 3;
extern const ProgramResource PROGRAM_RESOURCES[PROGRAM_RESOURCE_COUNT];

// Registers the three as bitmap resources of the program module with kplat, so
// that klLoadBitmapRes and the dialog find them. True when all three took.
bool registerProgramResources();

}  // namespace bulwark
