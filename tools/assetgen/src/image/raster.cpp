/*
 * Builds polygon shapes, moves them with affine transforms and turns them into anti-aliased masks
 * to paint through. The builders return closed contours of points. coverage cuts these into
 * directed edges and adds up, row by row, how much of each pixel lies inside; the painting
 * functions pass that value to the canvas as blend strength. Contour direction matters when shapes
 * are joined: overlaps wound the same way merge, while opposite ones cancel.
 */
#include "image/raster.h"

#include <algorithm>
#include <cmath>

namespace img {

// o multiplies from the left, so it also acts on this transform's translation. translate(3,
// 0).then(scale(2)) sends x = 1 to 8; the reverse order gives 5.
Xform Xform::then(const Xform& o) const {
    return {o.a * a + o.b * c, o.a * b + o.b * d,          o.c * a + o.d * c,
            o.c * b + o.d * d, o.a * tx + o.b * ty + o.tx, o.c * tx + o.d * ty + o.ty};
}

// Inverts the 2 x 2 part, then runs the negated translation through it. The determinant must not
// be zero, so scale(0) has no inverse.
Xform Xform::inverse() const {
    float det = a * d - b * c;
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ib * ty), -(ic * tx + id * ty)};
}

Xform Xform::rotate(float r) {
    float cs = std::cos(r), sn = std::sin(r);
    return {cs, -sn, sn, cs, 0, 0};
}

Xform Xform::quarterTurns(int q, float cx, float cy) {
    q = ((q % 4) + 4) % 4;
    // Exact table values avoid the rounding of cos and sin, which would push corners slightly off
    // the pixel grid. One turn sends (1, 0) to (0, 1), right to down.
    static const float C[4] = {1, 0, -1, 0}, S[4] = {0, 1, 0, -1};
    Xform r{C[q], -S[q], S[q], C[q], 0, 0};
    return translate(-cx, -cy).then(r).then(translate(cx, cy));
}

Shape transform(const Shape& s, const Xform& x) {
    Shape out = s;
    for (auto& c : out)
        for (auto& p : c) p = x.apply(p);
    return out;
}

Shape operator+(Shape a, const Shape& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Shape rect(float x, float y, float w, float h) { return {{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}}; }

Shape roundRect(float x, float y, float w, float h, float r) {
    // A 10 x 4 rectangle with r = 5 uses 2, so its short sides become half circles.
    r = std::min({r, w / 2, h / 2});
    if (r <= 0) return rect(x, y, w, h);
    Contour c;
    const int n = 8;
    Vec2 centres[4] = {{x + w - r, y + r}, {x + w - r, y + h - r}, {x + r, y + h - r}, {x + r, y + r}};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i <= n; ++i) {
            // Corner k covers one quarter turn in nine points, the first from straight up to the
            // right. The centres must stay in this clockwise order, since the straight sides come
            // from joining one arc's end to the next arc's start.
            float a = -PI / 2 + (k + float(i) / n) * PI / 2;
            c.push_back({centres[k].x + r * std::cos(a), centres[k].y + r * std::sin(a)});
        }
    return {c};
}

Shape ellipse(float cx, float cy, float rx, float ry, int segments) {
    Contour c;
    for (int i = 0; i < segments; ++i) {
        float a = 2 * PI * float(i) / float(segments);
        c.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return {c};
}

Shape ring(float cx, float cy, float outer, float inner, int segments) {
    Shape s = ellipse(cx, cy, outer, outer, segments);
    Shape in = ellipse(cx, cy, inner, inner, segments);
    // Reversed, the inner circle takes the winding back to 0, which leaves the hole empty.
    std::reverse(in[0].begin(), in[0].end());
    return s + in;
}

Shape polygon(std::initializer_list<Vec2> points) { return {Contour(points)}; }
Shape polygon(const std::vector<Vec2>& points) { return {points}; }

Shape line(Vec2 a, Vec2 b, float width) {
    float dx = b.x - a.x, dy = b.y - a.y;
    float len = std::sqrt(dx * dx + dy * dy);
    // A line of no length has no direction and would divide by zero; the empty shape covers
    // nothing.
    if (len <= 0) return {};
    // The normal is scaled to half the width, and the ends are cut square at a and b.
    float nx = -dy / len * width / 2, ny = dx / len * width / 2;
    return {{{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}}};
}

Shape regular(float cx, float cy, float r, int n, float offset) {
    Contour c;
    for (int i = 0; i < n; ++i) {
        float a = -PI / 2 + offset + 2 * PI * float(i) / float(n);
        c.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return {c};
}

Shape star(float cx, float cy, float outer, float inner, int points, float offset) {
    Contour c;
    for (int i = 0; i < points * 2; ++i) {
        // Corners alternate between the radii at even angles: 5 points make 10 corners, 36 degrees
        // apart.
        float r = i % 2 ? inner : outer;
        float a = -PI / 2 + offset + PI * float(i) / float(points);
        c.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return {c};
}

Mask coverage(int w, int h, const Shape& s) {
    Mask m(w, h);
    constexpr int SUB = 5;
    struct Edge {
        float x0, y0, x1, y1;
        int dir;
    };
    std::vector<Edge> edges;
    float minY = 1e9f, maxY = -1e9f;
    for (const auto& c : s) {
        for (size_t i = 0; i < c.size(); ++i) {
            Vec2 p = c[i], q = c[(i + 1) % c.size()];
            // Horizontal edges add no crossing, and dropping them keeps y1 - y0 above zero for the
            // division below.
            if (p.y == q.y) continue;
            int dir = q.y > p.y ? 1 : -1;
            // Edges are stored top to bottom; dir remembers which way the contour ran.
            if (dir < 0) std::swap(p, q);
            edges.push_back({p.x, p.y, q.x, q.y, dir});
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, q.y);
        }
    }
    if (edges.empty()) return m;
    int y0 = std::max(0, int(std::floor(minY))), y1 = std::min(h - 1, int(std::ceil(maxY)));
    std::vector<float> acc(static_cast<size_t>(w) + 2);
    std::vector<std::pair<float, int>> cross;
    for (int y = y0; y <= y1; ++y) {
        std::fill(acc.begin(), acc.end(), 0.0f);
        bool any = false;
        for (int k = 0; k < SUB; ++k) {
            // Samples lie at 0.1, 0.3, 0.5, 0.7 and 0.9 of the row's height.
            float sy = float(y) + (float(k) + 0.5f) / SUB;
            cross.clear();
            // The lower end is excluded, so a corner where one edge ends and the next begins
            // counts once and the winding stays balanced.
            for (const auto& e : edges)
                if (sy >= e.y0 && sy < e.y1)
                    cross.push_back({e.x0 + (sy - e.y0) / (e.y1 - e.y0) * (e.x1 - e.x0), e.dir});
            if (cross.size() < 2) continue;
            std::sort(cross.begin(), cross.end());
            int winding = 0;
            float start = 0;
            for (const auto& [x, dir] : cross) {
                // A span opens when the winding leaves 0 and closes when it returns, so crossings
                // inside overlapping contours do not split it.
                int before = winding;
                winding += dir;
                if (before == 0 && winding != 0) start = x;
                if (before != 0 && winding == 0) {
                    float xa = std::max(0.0f, start), xb = std::min(float(w), x);
                    if (xb <= xa) continue;
                    any = true;
                    int ia = int(xa), ib = int(xb);
                    const float wgt = 1.0f / SUB;
                    if (ia == ib) {
                        acc[static_cast<size_t>(ia)] += (xb - xa) * wgt;
                    } else {
                        // A span from 1.25 to 3.5 adds 0.75 to pixel 1, 1 to pixel 2 and 0.5 to
                        // pixel 3, each times 1/5.
                        acc[static_cast<size_t>(ia)] += (float(ia + 1) - xa) * wgt;
                        for (int i = ia + 1; i < ib; ++i) acc[static_cast<size_t>(i)] += wgt;
                        // A span reaching the right edge has ib equal to w, where there is no
                        // pixel to fill.
                        if (ib < w) acc[static_cast<size_t>(ib)] += (xb - float(ib)) * wgt;
                    }
                }
            }
        }
        // Rows without spans keep the mask's initial 0. The limit of 1 absorbs rounding from
        // adding fifths.
        if (any)
            for (int x = 0; x < w; ++x) m.at(x, y) = std::min(1.0f, acc[static_cast<size_t>(x)]);
    }
    return m;
}

void unite(Mask& a, const Mask& b) {
    // Treats the coverages as independent: 0.5 and 0.5 give 0.75. Values pair up by index, so both
    // masks must have the same size.
    for (size_t i = 0; i < a.data().size(); ++i) a.data()[i] = 1 - (1 - a.data()[i]) * (1 - b.data()[i]);
}

void subtract(Mask& a, const Mask& b) {
    // Keeps the share that b leaves uncovered: 0.8 cut by 0.5 leaves 0.4.
    for (size_t i = 0; i < a.data().size(); ++i) a.data()[i] *= 1 - b.data()[i];
}

// Mask access is unchecked and the loops follow the canvas, so the mask must be at least as large
// in both directions.
void paint(Canvas& c, const Mask& m, const Color& color) {
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (float k = m.at(x, y); k > 0) c.blend(x, y, color, k);
}

void paint(Canvas& c, const Mask& m, const std::function<Color(float, float)>& shader) {
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (float k = m.at(x, y); k > 0) c.blend(x, y, shader(x + 0.5f, y + 0.5f), k);
}

// Canvas::add caps alpha but not colour, so overlapping lights may exceed 1 until conversion to
// bytes clamps them.
void paintAdd(Canvas& c, const Mask& m, const std::function<Color(float, float)>& shader) {
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (float k = m.at(x, y); k > 0) c.add(x, y, shader(x + 0.5f, y + 0.5f), k);
}

// Each fill rasterises into a new mask of the canvas's size, so shape coordinates are canvas
// pixels and parts outside are cut off.
void fill(Canvas& c, const Shape& s, const Color& color) { paint(c, coverage(c.width(), c.height(), s), color); }
void fill(Canvas& c, const Shape& s, const std::function<Color(float, float)>& shader) {
    paint(c, coverage(c.width(), c.height(), s), shader);
}

}  // namespace img
