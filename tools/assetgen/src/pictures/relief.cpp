/*
 * Paints a list of parts into supersampled buffers of height, gloss, colour, coverage and glow,
 * then lights the finished relief as a whole and shrinks it to picture size. Lighting has to wait
 * until the last part is in, because slopes and cast shadows read neighbouring heights. A second
 * function turns a picture's alpha into a blurred dark shadow. Both compute colour premultiplied
 * by alpha.
 */
#include "pictures/relief.h"

#include <cmath>

namespace pictures {

using img::Canvas;
using img::Color;
using img::Mask;

Canvas renderRelief(const std::vector<Part>& parts, const ReliefOptions& o) {
    const int s = o.supersample, n = o.size * s;
    const img::Xform toPixels = o.place.then(img::Xform::scale(float(s)));
    // The inverse map gives the shaders unturned coordinates, so paint and grooves turn with the
    // part while the light, applied in pixels, stays put.
    const img::Xform toLocal = toPixels.inverse();

    std::vector<float> height(static_cast<size_t>(n) * n, 0.0f), gloss(height.size(), 0.0f);
    std::vector<Color> albedo(height.size(), Color{0, 0, 0, 0});
    std::vector<float> alpha(height.size(), 0.0f);
    std::vector<Color> glow(height.size(), Color{0, 0, 0, 0});

    for (const Part& part : parts) {
        Mask m = img::coverage(n, n, img::transform(part.shape, toPixels));
        Mask soft = m;
        img::blur(soft, part.bevel * float(s) * 0.6f);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                float k = m.at(x, y);
                if (k <= 0) continue;
                size_t i = static_cast<size_t>(y) * n + x;
                img::Vec2 local = toLocal.apply({x + 0.5f, y + 0.5f});
                Color c = part.albedo(local.x, local.y);
                // Emissive parts leave the height buffer alone, so they cast no shadow, and their
                // light is added after shading.
                if (part.emissive) {
                    glow[i] = img::mix(glow[i], c, k);
                    alpha[i] = 1 - (1 - alpha[i]) * (1 - k);
                    continue;
                }
                float edge = img::smoothstep(0.0f, 0.85f, soft.at(x, y));
                // Height climbs from 55% at the rim to the full value inside: a part of height 6
                // rises from 3.3 to 6.
                float h = part.height * (0.55f + 0.45f * edge);
                if (part.detail) h += part.detail(local.x, local.y);
                // A part laid over an emissive one hides the glow.
                glow[i] = img::mix(glow[i], Color{0, 0, 0, 0}, k);
                albedo[i] = img::mix(albedo[i], c, k);
                // Height is replaced, not raised: a later low part cuts into an earlier high one,
                // so list order decides what lies on top.
                height[i] = height[i] + (h - height[i]) * k;
                gloss[i] = gloss[i] + (part.gloss - gloss[i]) * k;
                alpha[i] = 1 - (1 - alpha[i]) * (1 - k);
            }
    }

    // Light from the top left, a little above the horizon.
    const float lx = -0.58f, ly = -0.66f, lz = 0.47f;
    const float hxv = lx, hyv = ly, hzv = lz + 1.0f;
    const float hl = std::sqrt(hxv * hxv + hyv * hyv + hzv * hzv);
    auto H = [&](int x, int y) {
        x = std::clamp(x, 0, n - 1), y = std::clamp(y, 0, n - 1);
        return height[static_cast<size_t>(y) * n + x];
    };
    Canvas big(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            size_t i = static_cast<size_t>(y) * n + x;
            if (alpha[i] <= 0) continue;
            // Heights are in picture units but pixels are 1/s unit apart, so the difference is
            // scaled by s to keep slopes independent of supersampling.
            float dx = (H(x + 1, y) - H(x - 1, y)) * 0.5f * float(s);
            float dy = (H(x, y + 1) - H(x, y - 1)) * 0.5f * float(s);
            float nx = -dx, ny = -dy, nz = 1.0f;
            float len = std::sqrt(nx * nx + ny * ny + nz * nz);
            nx /= len, ny /= len, nz /= len;
            // Dividing by lz gives level ground a diffuse value of 1, so flat tops keep their own
            // colour.
            float diffuse = std::max(0.0f, nx * lx + ny * ly + nz * lz) / lz;
            float shade = o.ambient + (1 - o.ambient) * diffuse;
            // Cast shadow: something higher stands between this point and the light.
            float here = height[i];
            // With s = 3 the probes land 1, 3 and 4 pixels up and left and need a lead of 0.9, 1.8
            // and 2.7 in height. The break darkens a point once at most.
            for (int step = 1; step <= 3; ++step) {
                int sx = x + int(std::lround(lx * 2.2f * step * s / 3.0f)),
                    sy = y + int(std::lround(ly * 2.2f * step * s / 3.0f));
                if (H(sx, sy) > here + 0.9f * step) {
                    shade *= 1 - o.castShadow;
                    break;
                }
            }
            float specular = std::pow(std::max(0.0f, (nx * hxv + ny * hyv + nz * hzv) / hl), 28.0f) * gloss[i];
            const Color& a = albedo[i];
            Color lit{a.r * shade + specular, a.g * shade + specular, a.b * shade + specular, 1};
            const Color& g = glow[i];
            lit = lit + Color{g.r * g.a, g.g * g.a, g.b * g.a, 1};
            float k = alpha[i];
            big.at(x, y) = {img::clamp01(lit.r) * k, img::clamp01(lit.g) * k, img::clamp01(lit.b) * k, k};
        }
    return img::downsample(big, s);
}

Canvas softShadow(const Canvas& picture, float radius, float strength) {
    Mask m(picture.width(), picture.height());
    for (int y = 0; y < m.height(); ++y)
        for (int x = 0; x < m.width(); ++x) m.at(x, y) = picture.at(x, y).a;
    img::blur(m, radius);
    Canvas out(picture.width(), picture.height());
    for (int y = 0; y < m.height(); ++y)
        for (int x = 0; x < m.width(); ++x) {
            // Coverage above about 0.71 reaches full strength, so the blur softens only the rim.
            float a = img::clamp01(m.at(x, y) * 1.4f) * strength;
            out.at(x, y) = {0.04f * a, 0.04f * a, 0.05f * a, a};
        }
    return out;
}

}  // namespace pictures
