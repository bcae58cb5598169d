// Anti-aliased filling of polygon shapes into coverage masks: exact horizontal
// coverage on five sub-scanlines a pixel row, non-zero winding, several contours
// a shape (reverse a contour to cut a hole).
#pragma once

#include <functional>
#include <vector>

#include "image/canvas.h"

namespace img {

// Half a turn, for the angles (in radians) of the shapes below and of their users.
inline constexpr float PI = 3.14159265f;

struct Vec2 {
    float x = 0, y = 0;
};
using Contour = std::vector<Vec2>;
using Shape = std::vector<Contour>;

// Affine transform: p' = (a x + b y + tx, c x + d y + ty).
struct Xform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 apply(Vec2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
    Xform then(const Xform& o) const;  // this, then o
    Xform inverse() const;
    static Xform translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static Xform scale(float s) { return {s, 0, 0, s, 0, 0}; }
    static Xform rotate(float radians);
    // Quarter turns clockwise (screen y down) about the point (cx, cy).
    static Xform quarterTurns(int q, float cx, float cy);
};

Shape transform(const Shape& s, const Xform& x);
Shape operator+(Shape a, const Shape& b);  // both shapes' contours

Shape rect(float x, float y, float w, float h);
Shape roundRect(float x, float y, float w, float h, float r);
Shape ellipse(float cx, float cy, float rx, float ry, int segments = 48);
Shape ring(float cx, float cy, float outer, float inner, int segments = 48);
Shape polygon(std::initializer_list<Vec2> points);
Shape polygon(const std::vector<Vec2>& points);
Shape line(Vec2 a, Vec2 b, float width);
// A regular polygon with n corners, the first pointing up (angle offset in radians).
Shape regular(float cx, float cy, float r, int n, float offset = 0);
Shape star(float cx, float cy, float outer, float inner, int points, float offset = 0);

// Coverage (0-1) of the shape in a w x h mask.
Mask coverage(int w, int h, const Shape& s);

// Union and cut-out of masks, in place on a.
void unite(Mask& a, const Mask& b);
void subtract(Mask& a, const Mask& b);

// Paints a colour, or a shader's colour at each pixel centre, through a mask.
void paint(Canvas& c, const Mask& m, const Color& color);
void paint(Canvas& c, const Mask& m, const std::function<Color(float x, float y)>& shader);
void paintAdd(Canvas& c, const Mask& m, const std::function<Color(float x, float y)>& shader);
// Fills a shape directly.
void fill(Canvas& c, const Shape& s, const Color& color);
void fill(Canvas& c, const Shape& s, const std::function<Color(float x, float y)>& shader);

}  // namespace img
