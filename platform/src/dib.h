// dib.h - reads a BMP without its file header (a "device-independent bitmap"
// as bitmap resources hold it) into 0xAARRGGBB pixels, top-down. Internal;
// exported for the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kplat/api.h"

namespace kplat {

struct DecodedImage {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;  // width * height, rows top-down, alpha 0xFF
};

// Uncompressed 8 bits (with palette), 24 and 32 bits; rows bottom-up or
// top-down. False for anything else, or data too short for what the header
// says; *out is then empty.
KPLAT_API bool decodeDib(const uint8_t* data, size_t size, DecodedImage* out);

}  // namespace kplat
