// Painting helpers for flat pictures (menus, panel, screens): bevelled plates lit
// from the top left, gradients, and text with a shadow or a glow.
#pragma once

#include <functional>
#include <string>

#include "image/canvas.h"
#include "image/raster.h"
#include "image/text.h"

namespace img {

// Paints the shape with a colour shader and a bevel: edges towards the top left
// catch the light, the others fall into shade. `depth` is the bevel's width.
void bevel(Canvas& c, const Shape& s, const std::function<Color(float x, float y)>& shader, float depth,
           float strength = 1.0f);

std::function<Color(float, float)> verticalGradient(Color top, Color bottom, float y0, float y1);
// A brushed-metal shader: colour with fine horizontal streaks and grain.
std::function<Color(float, float)> brushedMetal(Color base, uint32_t seed);

enum class Align { LEFT, CENTRE, RIGHT };

struct TextStyle {
    FontFace face = FontFace::SANS_BOLD;
    float size = 16;
    Color colour{1, 1, 1, 1};
    Align align = Align::LEFT;
    float shadow = 0.7f;  // opacity of a soft dark shadow one pixel down-right
    float glow = 0;       // opacity of a glow in the text's colour
    Color glowColour{1, 1, 1, 1};
};

// Draws text with its baseline at y; x is its left end, centre or right end.
void text(Canvas& c, float x, float y, const std::string& s, const TextStyle& style);

}  // namespace img
