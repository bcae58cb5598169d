/*
 * Paints lit shapes and text onto a canvas through coverage masks. bevel takes its light from the
 * slope of a blurred mask and scales the shader's colour by it. The shader factories capture their
 * arguments by value, so the returned functions stay valid after the call. text draws its letters
 * into a mask once, then paints glow, shadow and letters from it in that order, so the letters end
 * on top.
 */
#include "image/paint.h"

#include <cmath>

#include "image/noise.h"

namespace img {

void bevel(Canvas& c, const Shape& s, const std::function<Color(float, float)>& shader, float depth, float strength) {
    Mask m = coverage(c.width(), c.height(), s);
    Mask b = m;
    blur(b, depth);
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            float k = m.at(x, y);
            if (k <= 0) continue;
            // The blurred mask serves as a height map: it rises inwards from the top left edges
            // and falls towards the bottom right ones. A wider blur has gentler slopes, which the
            // factor depth below makes up for.
            float gx = b.sample(x + 1, y) - b.sample(x - 1, y), gy = b.sample(x, y + 1) - b.sample(x, y - 1);
            float light = (gx + gy) * 1.6f * strength * depth;  // rising towards the bottom right: lit
            Color col = shader(x + 0.5f, y + 0.5f);
            float f = 1.0f + std::clamp(light, -0.6f, 0.8f);
            c.blend(x, y, Color{clamp01(col.r * f), clamp01(col.g * f), clamp01(col.b * f), col.a}, k);
        }
}

std::function<Color(float, float)> verticalGradient(Color top, Color bottom, float y0, float y1) {
    // Rows beyond y0 and y1 keep the end colours. The two must differ, as their difference is the
    // divisor.
    return [=](float, float y) { return mix(top, bottom, clamp01((y - y0) / (y1 - y0))); };
}

std::function<Color(float, float)> brushedMetal(Color base, uint32_t seed) {
    return [=](float x, float y) {
        // A noise cell is 50 pixels wide but less than one pixel high, which stretches the noise
        // into horizontal streaks.
        float streak = valueNoise(x * 0.02f, y * 1.3f, seed);
        float grain = hash01(int(x), int(y), seed + 1);
        float k = 0.88f + 0.16f * streak + 0.05f * grain;
        return Color{base.r * k, base.g * k, base.b * k, base.a};
    };
}

void text(Canvas& c, float x, float y, const std::string& s, const TextStyle& st) {
    float w = measureText(st.face, st.size, s);
    if (st.align == Align::CENTRE) x -= w / 2;
    if (st.align == Align::RIGHT) x -= w;
    Mask m(c.width(), c.height());
    drawText(m, st.face, st.size, x, y, s);
    if (st.glow > 0) {
        Mask g = m;
        blur(g, st.size * 0.18f);
        for (int j = 0; j < c.height(); ++j)
            for (int i = 0; i < c.width(); ++i)
                if (float k = g.at(i, j); k > 0) c.add(i, j, st.glowColour, clamp01(k * 2.0f) * st.glow);
    }
    if (st.shadow > 0) {
        Mask sh(c.width(), c.height());
        // Starts at 1 because each pixel reads its upper left neighbour; the first row and column
        // stay empty.
        for (int j = 1; j < c.height(); ++j)
            for (int i = 1; i < c.width(); ++i) sh.at(i, j) = m.at(i - 1, j - 1);
        blur(sh, 0.8f);
        paint(c, sh, Color{0, 0, 0, st.shadow});
    }
    paint(c, m, st.colour);
}

}  // namespace img
