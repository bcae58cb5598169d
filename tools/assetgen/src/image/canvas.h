// Float RGBA canvases (premultiplied alpha) and single-channel masks: what the
// picture generators draw into before the result is written as BMP or JPEG.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace img {

struct Color {
    float r = 0, g = 0, b = 0, a = 1;  // straight (not premultiplied), 0-1
    static Color hex(uint32_t rgb, float alpha = 1.0f) {
        return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, alpha};
    }
    Color operator*(float k) const { return {r * k, g * k, b * k, a}; }
    Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a}; }
};

inline Color mix(const Color& x, const Color& y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
inline float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }
inline float smoothstep(float a, float b, float x) {
    float t = clamp01((x - a) / (b - a));
    return t * t * (3 - 2 * t);
}

// Premultiplied pixel.
struct Pixel {
    float r = 0, g = 0, b = 0, a = 0;
};

class Mask {
public:
    Mask() = default;
    Mask(int w, int h, float v = 0) : w_(w), h_(h), v_(static_cast<size_t>(w) * h, v) {}
    int width() const { return w_; }
    int height() const { return h_; }
    float& at(int x, int y) { return v_[static_cast<size_t>(y) * w_ + x]; }
    float at(int x, int y) const { return v_[static_cast<size_t>(y) * w_ + x]; }
    float sample(int x, int y) const {  // clamped to the edge
        return at(std::clamp(x, 0, w_ - 1), std::clamp(y, 0, h_ - 1));
    }
    std::vector<float>& data() { return v_; }
    const std::vector<float>& data() const { return v_; }

private:
    int w_ = 0, h_ = 0;
    std::vector<float> v_;
};

class Canvas {
public:
    Canvas() = default;
    Canvas(int w, int h) : w_(w), h_(h), p_(static_cast<size_t>(w) * h) {}
    int width() const { return w_; }
    int height() const { return h_; }
    Pixel& at(int x, int y) { return p_[static_cast<size_t>(y) * w_ + x]; }
    const Pixel& at(int x, int y) const { return p_[static_cast<size_t>(y) * w_ + x]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }

    void fill(const Color& c) {
        for (auto& p : p_) p = {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
    }
    // Source-over with coverage k (0-1).
    void blend(int x, int y, const Color& c, float k) {
        if (!inside(x, y)) return;
        float a = c.a * k;
        if (a <= 0) return;
        Pixel& d = at(x, y);
        d.r = c.r * a + d.r * (1 - a);
        d.g = c.g * a + d.g * (1 - a);
        d.b = c.b * a + d.b * (1 - a);
        d.a = a + d.a * (1 - a);
    }
    // Additive light (for glows on black).
    void add(int x, int y, const Color& c, float k) {
        if (!inside(x, y)) return;
        Pixel& d = at(x, y);
        float a = c.a * k;
        d.r += c.r * a;
        d.g += c.g * a;
        d.b += c.b * a;
        d.a = std::min(1.0f, d.a + a);
    }
    // Draws another canvas at (dx, dy), source-over.
    void draw(const Canvas& src, int dx, int dy, float opacity = 1.0f);
    std::vector<Pixel>& pixels() { return p_; }

private:
    int w_ = 0, h_ = 0;
    std::vector<Pixel> p_;
};

// Box-filters a canvas down by an integer factor (for supersampled drawing).
Canvas downsample(const Canvas& src, int factor);
Mask downsample(const Mask& src, int factor);

// Approximate Gaussian blur (three box passes) with the given radius in pixels.
void blur(Mask& m, float radius);
void blur(Canvas& c, float radius);

// The canvas rotated clockwise by quarter turns.
Canvas rotate90(const Canvas& src, int quarterTurns);

// Copies a rectangle of src into dst at (dx, dy), replacing what is there.
void copyInto(Canvas& dst, const Canvas& src, int dx, int dy);

}  // namespace img
