// Turns canvases into the 24-bit pictures the game loads and writes them: BMP
// for colour-keyed and exact pictures, JPEG for photographs and effects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/canvas.h"

namespace img {

struct Rgb8 {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // rows top-down, 3 bytes a pixel
};

// Opaque picture: the canvas over a matte colour.
Rgb8 flatten(const Canvas& c, const Color& matte);

// Colour-keyed picture: transparent pixels become the key colour, opaque ones
// keep their colour (never the key itself). Edges: with `dither` off, pixels at
// least half covered are composed over the matte; with it on, coverage is
// turned into an ordered dither of full-colour pixels, which the game's opaque
// keyed drawing shows as translucency (shadows, smoke).
Rgb8 flattenKeyed(const Canvas& c, uint32_t key, const Color& matte, bool dither = false);

// Writes a 24-bit uncompressed BMP atomically, through the image library's
// writer. Throws on failure.
void saveBmp(const std::string& path, const Rgb8& picture);
// Writes a baseline JPEG (4:4:4 when `fullChroma`) atomically. Throws on failure.
void saveJpeg(const std::string& path, const Rgb8& picture, int quality, bool fullChroma);

}  // namespace img
