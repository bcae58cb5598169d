// Relief rendering: a picture built from parts, each a shape with a colour
// shader and a height. The heights make a relief that is lit from the top left
// in screen space, so that a part looks the same, and lit the same way, in
// whichever direction it is turned. Used for tanks, buildings, items and blocks.
#pragma once

#include <functional>
#include <vector>

#include "image/canvas.h"
#include "image/raster.h"

namespace pictures {

struct Part {
    img::Shape shape;  // in the picture's own units (before supersampling)
    // Colour at a point in the part's local (unturned) coordinates.
    std::function<img::Color(float u, float v)> albedo;
    float height = 1;   // top surface above the ground
    float bevel = 1.0;  // width of the rounded edge
    float gloss = 0.3;  // strength of the highlight
    // Extra height at a local point (grooves, ridges), may be empty.
    std::function<float(float u, float v)> detail;
    bool emissive = false;  // glows: not lit, not shadowed
};

struct ReliefOptions {
    int size = 42;  // picture width and height
    int supersample = 3;
    img::Xform place;  // local coordinates to picture coordinates
    float ambient = 0.45f;
    float castShadow = 0.35f;  // darkening where a higher part stands towards the light
};

// Renders the parts in order (later parts on top) into a size x size canvas.
img::Canvas renderRelief(const std::vector<Part>& parts, const ReliefOptions& options);

// A soft drop shadow of a picture's silhouette: blurred coverage in a dark colour.
img::Canvas softShadow(const img::Canvas& picture, float radius, float strength);

}  // namespace pictures
