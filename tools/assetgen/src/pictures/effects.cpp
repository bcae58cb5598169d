/*
 * Computes the combat effect sheets from formulas. Most are a colour function of frame and
 * position, which additiveSheet samples frame by frame, laying the frames side by side on one
 * canvas and writing it as JPEG or as a BMP with black as the key. Smoke, particles and the
 * remaining shots are drawn straight onto canvases, because they need transparency, shadows or a
 * magenta key. The output filter is asked before a sheet is drawn, and the groups share no state
 * but the output.
 */
#include "pictures/effects.h"

#include <cmath>
#include <functional>

#include "image/noise.h"
#include "image/raster.h"
#include "pictures/relief.h"

namespace pictures {
namespace {

using img::Canvas;
using img::Color;

using img::PI;

// Light (additive) colour of a point; evaluated on a 3 x 3 grid a pixel.
using LightFn = std::function<Color(float x, float y)>;

// Fills one frame of a sheet whose left edge is at x0. The function gets coordinates local to the
// frame, so its formulas don't depend on where the frame lies.
void lightFrame(Canvas& c, int x0, int size, int height, const LightFn& fn) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < size; ++x) {
            Color sum{0, 0, 0, 1};
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i) {
                    // Samples sit at 1/6, 1/2 and 5/6 of the pixel in both directions, which
                    // smooths thin rings and rays.
                    Color v = fn(x + (i + 0.5f) / 3.0f, y + (j + 0.5f) / 3.0f);
                    sum.r += v.r, sum.g += v.g, sum.b += v.b;
                }
            // The average is clamped only after summing, so a sample brighter than 1 still lifts
            // its neighbours at an edge. Alpha stays 1, because brightness alone carries the
            // effect.
            c.at(x0 + x, y) = {img::clamp01(sum.r / 9), img::clamp01(sum.g / 9), img::clamp01(sum.b / 9), 1};
        }
}

// Black through deep red, orange and yellow to white.
Color fire(float v) {
    v = std::max(0.0f, v);
    // Each segment ends on the colour the next one starts with, so the ramp has no steps: 0.25
    // gives (0.6, 0.075, 0) from either side. White is reached at 1.25, and hotter values stay
    // there.
    if (v < 0.25f) return Color{v * 2.4f, v * 0.3f, 0, 1};
    if (v < 0.55f) return img::mix(Color{0.6f, 0.075f, 0, 1}, Color{1.0f, 0.45f, 0.05f, 1}, (v - 0.25f) / 0.3f);
    if (v < 0.85f) return img::mix(Color{1.0f, 0.45f, 0.05f, 1}, Color{1.0f, 0.9f, 0.35f, 1}, (v - 0.55f) / 0.3f);
    return img::mix(Color{1.0f, 0.9f, 0.35f, 1}, Color{1, 1, 1, 1}, std::min(1.0f, (v - 0.85f) / 0.4f));
}

float radius(float x, float y, float cx, float cy) { return std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)); }

// A turbulent fireball: `grow` its radius, `heat` its brightness.
Color fireball(float x, float y, float c, float grow, float heat, float time, uint32_t seed) {
    // The distance is measured in units of the ball's radius; the floor of 0.5 keeps a tiny radius
    // from dividing by zero.
    float r = radius(x, y, c, c) / std::max(grow, 0.5f);
    float a = std::atan2(y - c, x - c);
    // The noise is read along a circle through the cosine and sine of the angle. Using the angle
    // itself would leave a visible seam where atan2 jumps from PI to -PI.
    float turb = img::fbm(std::cos(a) * 2.0f + time, std::sin(a) * 2.0f + r * 2.0f - time * 1.5f, 3, seed);
    // Turbulence moves the rim in and out: at 0.5 the body ends exactly at r = 1, and higher
    // values pull it inwards.
    float body = std::max(0.0f, 1.0f - r * (0.75f + 0.5f * turb));
    return fire(body * heat * 1.5f);
}

// The callback gets the frame number and a position inside that frame. The last argument chooses
// JPEG, which has no key colour, or BMP keyed on black.
void additiveSheet(const OutputDir& out, const std::string& rel, int frames, int size, int height,
                   const std::function<Color(int f, float x, float y)>& fn, bool jpeg) {
    Canvas c(frames * size, height);
    for (int f = 0; f < frames; ++f)
        lightFrame(c, f * size, size, height, [&](float x, float y) { return fn(f, x, y); });
    img::Rgb8 pic = img::flatten(c, Color::hex(0));
    if (jpeg)
        out.jpeg(rel, pic, 94, true);
    else
        out.bmp(rel, img::flattenKeyed(c, 0x000000, Color::hex(0)));
}

void explosions(const OutputDir& out) {
    if (out.wants("expl01"))
        additiveSheet(
            out, "expl01.jpg", 12, 42, 42,
            [](int f, float x, float y) {
                // Time runs from 0 to 1 over the sheet. In the last frame both the ball's heat and
                // the ring's factor are 0, so the explosion ends on black.
                float t = f / 11.0f;
                Color ball = fireball(x, y, 21, 5 + 14 * std::sqrt(t), std::pow(1 - t, 1.3f) * 1.2f, t * 3, 11);
                // A soft ring about 1.5 pixels wide travels from radius 6 to 22, ahead of the
                // ball, which grows from 5 to 19.
                float ring = std::exp(-std::pow((radius(x, y, 21, 21) - (6 + 16 * t)) / 1.5f, 2.0f)) * (1 - t) * 0.5f;
                return ball + Color{ring, ring * 0.7f, ring * 0.3f, 1};
            },
            true);
    if (out.wants("expl02"))
        additiveSheet(
            out, "expl02.jpg", 4, 32, 32,
            [](int f, float x, float y) {
                float t = f / 3.0f;
                float r = radius(x, y, 16, 16);
                float a = std::atan2(y - 16, x - 16);
                // The absolute cosine of three times the angle peaks six times around the circle,
                // and the eighth power narrows those peaks to rays. Their reach shrinks from 15 to
                // 10 pixels, and adding t turns them slightly.
                float rays = std::pow(std::fabs(std::cos(3 * a + t)), 8.0f) * std::max(0.0f, 1 - r / (15 - 5 * t));
                float core = std::max(0.0f, 1 - r / (8 - 3 * t));
                float k = (1 - 0.75f * t);
                Color g = Color::hex(0x70FFB0);
                // The squared core is added equally to the three channels, so the middle turns
                // white while the rays stay green.
                return Color{g.r * (rays + core) * k + core * core * k, g.g * (rays + core) * k + core * core * k,
                             g.b * (rays + core) * k + core * core * k, 1};
            },
            true);
    if (out.wants("expl03"))
        additiveSheet(
            out, "expl03.jpg", 22, 64, 64,
            [](int f, float x, float y) {
                float t = f / 21.0f;
                // Growth is finished early: the radius reaches its full 30 once t passes 0.625,
                // from frame 14 on, and the rest of the sheet only cools.
                float grow = 6 + 24 * std::sqrt(std::min(1.0f, t * 1.6f));
                // Frames 0 to 2 hold a steady flash of 1.4; frame 3 drops to about 1.1 and the
                // heat then fades to 0 in the last frame.
                float heat = f < 3 ? 1.4f : std::pow(1 - t, 1.1f) * 1.3f;
                Color ball = fireball(x, y, 32, grow, heat, t * 4, 33);
                // A second, offset burst for an irregular shape.
                Color second =
                    fireball(x - 6 * std::sin(t * 3), y + 5 * std::cos(t * 2), 32, grow * 0.7f, heat * 0.8f, t * 5, 34);
                // The shock front moves fast, from radius 8 to 30 at frame 7, just inside the
                // 32-pixel half frame. Its strength, 1 - 2.5t, would turn negative after t = 0.4,
                // so the front is dropped from frame 8 on.
                float shock = f < 8 ? std::exp(-std::pow((radius(x, y, 32, 32) - (8 + 30 * t * 2.2f)) / 1.8f, 2.0f)) *
                                          (1 - t * 2.5f)
                                    : 0;
                Color c = ball + second * 0.6f;
                float s = std::max(0.0f, shock);
                return c + Color{s * 0.9f, s * 0.7f, s * 0.5f, 1};
            },
            true);
    if (out.wants("expl05"))
        additiveSheet(
            out, "expl05.jpg", 6, 80, 80,
            [](int f, float x, float y) {
                float t = f / 5.0f;
                float r = radius(x, y, 40, 40);
                float a = std::atan2(y - 40, x - 40);
                float ringR = 8 + 30 * std::sqrt(t);
                float jag = img::fbm(a * 3.0f + 10, t * 4, 3, 55) * 6 - 3;
                float ring = std::exp(-std::pow((r - ringR - jag) / (2.2f + 2 * t), 2.0f)) * (1.2f - 0.9f * t);
                // The added 4 keeps the divisor above zero in the last frame, where the core's own
                // size has shrunk to nothing.
                float core = std::max(0.0f, 1 - r / (20 * (1 - t) + 4)) * (1 - t);
                float arcs =
                    std::pow(img::valueNoise(a * 5 + f * 7.0f, r * 0.3f, 56), 6.0f) * 3 * (r < ringR ? 1 : 0) * (1 - t);
                Color v = Color::hex(0xA070FF);
                float k = ring + arcs;
                return Color{v.r * k + core, v.g * k + core * 0.85f, v.b * k + core, 1};
            },
            true);
}

void smokeAndFlame(const OutputDir& out) {
    if (out.wants("missile_smoke")) {
        // Drawn opaque with black as the key, so the puff's thinning is a dither.
        Canvas c(15 * 24, 24);
        for (int f = 0; f < 15; ++f) {
            float t = f / 14.0f;
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 24; ++x) {
                    float r = radius(x + 0.5f, y + 0.5f, 12, 12) / (4 + 7 * std::sqrt(t));
                    float n = img::fbm(x * 0.3f + f * 0.4f, y * 0.3f, 3, 66);
                    // The puff widens from 4 to 11 pixels while the factor 1 - t thins it out, so
                    // the last frame is empty.
                    float density = std::max(0.0f, 1 - r * (0.8f + 0.5f * n)) * (1 - t) * 1.3f;
                    float grey = 0.5f + 0.3f * n + 0.15f * (1 - t);
                    float a = img::clamp01(density);
                    // Canvas colours are premultiplied, hence grey times alpha; the blue channel
                    // is a touch stronger for a cool tint.
                    c.at(f * 24 + x, y) = {grey * a, grey * a, grey * a * 1.02f, a};
                }
        }
        out.bmp("missile_smoke.bmp", img::flattenKeyed(c, 0x000000, Color::hex(0), true));
    }
    if (out.wants("missile_flame"))
        additiveSheet(
            out, "missile_flame.bmp", 1, 16, 16,
            [](int, float x, float y) {
                float r = radius(x, y, 8, 8);
                // The centre value of 1.4 lies past the white end of the fire ramp, and the glow
                // reaches black at 7.5 pixels, inside the 8-pixel half frame.
                return fire(std::max(0.0f, 1 - r / 7.5f) * 1.4f) * 1.0f;
            },
            false);
}

void shield(const OutputDir& out) {
    if (!out.wants("shield_fx")) return;
    additiveSheet(
        out, "shield_fx.bmp", 20, 42, 42,
        [](int f, float x, float y) {
            float r = radius(x, y, 21, 21);
            // Everything outside the bubble must be pure black, or the faint base light added
            // below would show as a square.
            if (r > 20.5f) return Color{0, 0, 0, 1};
            float rim = std::exp(-std::pow((r - 19.0f) / 1.6f, 2.0f));
            // A hexagonal mesh that a bright band sweeps across.
            float u = x / 4.0f, v = y / 3.46f;
            // Odd rows are shifted by half a cell, which gives the staggered pattern. The added
            // 100 keeps the argument of fmod positive without changing its fraction.
            float hx = std::fabs(std::fmod(u + (int(std::floor(v)) % 2) * 0.5f + 100, 1.0f) - 0.5f);
            float hy = std::fabs(std::fmod(v + 100, 1.0f) - 0.5f);
            // The mesh is lit where a point lies close to a line in either direction; with hx it
            // fades out at a sixth of a cell.
            float mesh = std::max(0.0f, 1 - std::min(hx * 6, hy * 7)) * 0.35f;
            // The band's centre runs diagonally from -10 to 50, while the bubble covers only about
            // 6 to 36 on that axis. It is therefore out of sight in the first and last frames, and
            // the sheet can repeat without a jump.
            float sweep = std::exp(-std::pow((x + y) * 0.5f - (f / 19.0f * 60 - 10), 2.0f) / 18.0f);
            float k = rim * 0.7f + mesh * (0.2f + 1.6f * sweep) * (0.4f + 0.6f * r / 20.5f) + 0.03f;
            return Color{0.3f * k, 0.65f * k, 1.0f * k, 1};
        },
        false);
}

// Shots for the four directions, each drawn facing up and turned.
void weaponShots(const OutputDir& out) {
    if (!out.wants("weapon_fx.bmp")) return;
    // The three layers have the sheet's full size, so a cell has the same coordinates in each.
    // Cells are 20 pixels apart with an 18-pixel picture inside a 1-pixel margin: columns 0 to 3
    // hold the shots by direction, columns 4 to 7 their shadows, and the bottom row the blaster
    // bolts.
    Canvas shots(160, 80), shadows(160, 80), glows(160, 80);
    auto cell = [](int d, int x0, int y0) {
        // The turn is about (9, 9), the middle of the 18-pixel picture, and must come before the
        // move. For direction 2 and row 1 the shot lands at (41, 21) and its shadow at (121, 21).
        return img::Xform::quarterTurns(d, 9, 9).then(img::Xform::translate(float(x0), float(y0)));
    };
    for (int d = 0; d < 4; ++d) {
        for (int row = 0; row < 3; ++row) {
            img::Xform at = cell(d, d * 20 + 1, row * 20 + 1), shadowAt = cell(d, d * 20 + 81, row * 20 + 1);
            img::Shape body, head;
            Color bodyColour, headColour;
            if (row == 0) {  // gun: a hot slug
                body = img::ellipse(9, 9.5f, 1.6f, 3.6f, 20);
                head = img::ellipse(9, 7.5f, 1.1f, 1.6f, 16);
                bodyColour = Color::hex(0xE8B040), headColour = Color::hex(0xFFF6C0);
            } else if (row == 1) {  // cannon: a bigger glowing shell
                body = img::roundRect(7, 5, 4, 9, 1.8f);
                head = img::ellipse(9, 5.8f, 1.8f, 2.0f, 16);
                bodyColour = Color::hex(0xC87830), headColour = Color::hex(0xFFE080);
            } else {  // missile: body, red nose and fins
                body = img::roundRect(7.6f, 3, 2.8f, 11, 1.2f) +
                       img::polygon({{6, 14}, {12, 14}, {10.4f, 11}, {7.6f, 11}});
                head = img::polygon({{7.6f, 4.5f}, {9, 1.5f}, {10.4f, 4.5f}});
                bodyColour = Color::hex(0xE4E6E8), headColour = Color::hex(0xD83A2A);
            }
            img::fill(shots, img::transform(body, at), bodyColour);
            img::fill(shots, img::transform(head, at), headColour);
            // Shots are too small for a dithered shadow; a solid dark one reads better.
            img::Mask sm = img::coverage(160, 80, img::transform(body + head, shadowAt));
            img::paint(shadows, sm, Color::hex(0x1C1C20));
        }
        // Blaster bolt (drawn additively): a bright core in a green glow, on black.
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 18; ++x) {
                // Shapes are turned forwards by d, but here each pixel is taken back to the
                // upright bolt, so the turn is -d. With +d the two sideways bolts would point the
                // opposite way from the other shots.
                img::Vec2 p = img::Xform::quarterTurns(-d, 9, 9).apply({x + 0.5f, y + 0.5f});
                // Scaling the axes by 2.2 and 6.5 makes the round falloff a long, narrow bolt.
                float dx = (p.x - 9) / 2.2f, dy = (p.y - 9) / 6.5f;
                float r2 = dx * dx + dy * dy;
                float glow = std::exp(-r2 * 2.4f), core = std::exp(-r2 * 7.0f);
                glows.at(d * 20 + 1 + x, 61 + y) = {img::clamp01(0.35f * glow + core), img::clamp01(1.0f * glow + core),
                                                    img::clamp01(0.55f * glow + core), 1};
            }
    }
    // The layers are flattened separately because each blends differently: shots and shadows
    // against their own dark colours with a magenta key, bolts on black with no key.
    img::Rgb8 pic = img::flattenKeyed(shots, MAGENTA, Color::hex(0x301808));
    img::Rgb8 sh = img::flattenKeyed(shadows, MAGENTA, Color::hex(0x1C1C20));
    for (int d = 0; d < 4; ++d)
        for (int row = 0; row < 3; ++row) {
            for (int y = 0; y < 18; ++y)
                for (int x = 0; x < 18; ++x) {
                    int sx = d * 20 + 81 + x, sy = row * 20 + 1 + y;
                    // Three bytes a pixel in rows of 160: the first shadow pixel, (81, 1), starts
                    // at byte 723.
                    size_t i = (static_cast<size_t>(sy) * 160 + sx) * 3;
                    for (int k = 0; k < 3; ++k) pic.rgb[i + k] = sh.rgb[i + k];
                }
        }
    // The bolt cells replace the magenta with black, since black adds nothing when the bolt is
    // drawn additively.
    img::Rgb8 bolts = img::flatten(glows, Color::hex(0));
    for (int d = 0; d < 4; ++d)
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 18; ++x) {
                size_t i = (static_cast<size_t>(61 + y) * 160 + d * 20 + 1 + x) * 3;
                for (int k = 0; k < 3; ++k) pic.rgb[i + k] = bolts.rgb[i + k];
            }
    out.bmp("weapon_fx.bmp", pic);
}

void specialShots(const OutputDir& out) {
    if (out.wants("weapon_fx_disruptor"))
        additiveSheet(
            out, "weapon_fx_disruptor.bmp", 6, 32, 32,
            [](int f, float x, float y) {
                float r = radius(x, y, 16, 16);
                float a = std::atan2(y - 16, x - 16);
                // Three spiral arms; the phase advances one full period over six frames, so frame
                // 5 leads smoothly back to frame 0.
                float swirl = std::pow(0.5f + 0.5f * std::sin(3 * a - r * 0.5f + f * (2 * PI / 6)), 4.0f);
                float body = std::max(0.0f, 1 - r / 13.0f);
                float core = std::max(0.0f, 1 - r / 5.0f);
                Color v = Color::hex(0xA070FF);
                float k = body * (0.4f + 0.8f * swirl);
                return Color{v.r * k + core, v.g * k + core * 0.8f, v.b * k + core, 1};
            },
            false);
    if (out.wants("weapon_fx_ripper")) {
        Canvas c(120, 40);
        // Six steps turn the blade by 45 degrees, exactly one tooth, so the loop closes although
        // the disc never makes a full turn.
        for (int f = 0; f < 6; ++f) {
            float a = float(f) * (2 * PI / 8) / 6.0f;  // eight teeth: a sixth of a tooth a frame
            Part disc;
            disc.shape = img::star(10, 10, 8.5f, 6.0f, 8, a);
            disc.albedo = [](float u, float v) {
                float r = radius(u, v, 10, 10);
                return r < 2.2f ? Color::hex(0xF0A030) : img::mix(Color::hex(0x9AA0A8), Color::hex(0xE8ECF0), r / 8.5f);
            };
            disc.height = 3, disc.bevel = 0.6f, disc.gloss = 1.0f;
            Part hub;
            hub.shape = img::ring(10, 10, 4.5f, 2.5f, 24);
            hub.albedo = [](float, float) { return Color::hex(0x505860); };
            hub.height = 3.6f, hub.bevel = 0.5f;
            ReliefOptions o;
            o.size = 20;
            Canvas frame = renderRelief({disc, hub}, o);
            img::copyInto(c, frame, f * 20, 0);
            // The shadow is made from the finished frame and goes into the row below it, so it
            // keeps the exact outline of the blade.
            img::copyInto(c, softShadow(frame, 0.9f, 0.75f), f * 20, 20);
        }
        img::Rgb8 pic = img::flattenKeyed(c, MAGENTA, Color::hex(0x202020));
        // The shadow row needs different flattening from the blades, so it is copied out,
        // flattened alone and pasted over the lower half of the picture.
        Canvas shadowPart(120, 20);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 120; ++x) shadowPart.at(x, y) = c.at(x, y + 20);
        paste(pic, img::flattenKeyed(shadowPart, MAGENTA, Color::hex(0), true), 0, 20);
        out.bmp("weapon_fx_ripper.bmp", pic);
    }
}

void particles(const OutputDir& out) {
    // Drawn opaque with black as the key: small solid chunks, no black inside.
    if (out.wants("expl_particle01")) {
        Canvas c(5, 5);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x) {
                float r = radius(x + 0.5f, y + 0.5f, 2.5f, 2.5f);
                // Skipped pixels stay transparent and turn into the black key. In the 5 x 5 chunk
                // only the four corners, 2.83 from the centre, are cut, which leaves 21 pixels.
                if (r > 2.4f) continue;
                Color col = r < 1.0f ? Color::hex(0xFFC040) : r < 1.8f ? Color::hex(0xC05018) : Color::hex(0x5A3020);
                c.at(x, y) = {col.r, col.g, col.b, 1};
            }
        out.bmp("expl_particle01.bmp", img::flattenKeyed(c, 0, Color::hex(0)));
    }
    if (out.wants("expl_particle02")) {
        Canvas c(4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                float r = radius(x + 0.5f, y + 0.5f, 2, 2);
                // This cuts the four corners again and leaves twelve pixels, with the pale centre
                // colour in the middle 2 x 2.
                if (r > 1.9f) continue;
                Color col = r < 1.0f ? Color::hex(0xFFFFE0) : Color::hex(0xFFC850);
                c.at(x, y) = {col.r, col.g, col.b, 1};
            }
        out.bmp("expl_particle02.bmp", img::flattenKeyed(c, 0, Color::hex(0)));
    }
}

void markers(const OutputDir& out) {
    if (out.wants("green_marker"))
        additiveSheet(
            out, "green_marker.bmp", 16, 20, 20,
            [](int f, float x, float y) {
                // The marker turns a quarter over sixteen frames. The brackets look the same after
                // a quarter turn and the dot's pulse completes one period, so the loop has no
                // jump.
                float a = float(f) * (PI / 2) / 16.0f;
                img::Vec2 p = {x - 10, y - 10};
                float cs = std::cos(-a), sn = std::sin(-a);
                // The point is turned back by the angle instead of turning the brackets, so the
                // tests below can use fixed, upright limits.
                float u = p.x * cs - p.y * sn, v = p.x * sn + p.y * cs;
                float r = std::sqrt(u * u + v * v);
                // Four corner brackets and a pulsing centre dot.
                float bx = std::fabs(u), by = std::fabs(v);
                // Taking absolute values folds the four corners into one, so two bars describe all
                // the brackets.
                bool bracket = (bx > 5.5f && bx < 8.5f && by > 7.0f && by < 8.6f) ||
                               (by > 5.5f && by < 8.5f && bx > 7.0f && bx < 8.6f);
                float pulse = 0.6f + 0.4f * std::sin(2 * PI * f / 16.0f);
                float dot = std::max(0.0f, 1 - r / 2.5f) * pulse;
                float k = (bracket ? 1.0f : 0.0f) + dot;
                return Color{0.25f * k, 1.0f * k, 0.3f * k, 1};
            },
            false);
    if (out.wants("teleport_fx"))
        additiveSheet(
            out, "teleport_fx.jpg", 14, 64, 64,
            [](int f, float x, float y) {
                float t = f / 13.0f;
                float r = radius(x, y, 32, 32);
                // The ring closes in from radius 30 to 4 while it brightens from 0.4 to 1, as the
                // beam narrows and fades out.
                float ringR = 4 + 26 * (1 - t);
                float ring = std::exp(-std::pow((r - ringR) / 1.8f, 2.0f)) * (0.4f + 0.6f * t);
                float beam = std::exp(-std::pow((x - 32) / (3 + 6 * (1 - t)), 2.0f)) *
                             std::max(0.0f, 1 - std::fabs(y - 32) / 30) * (1 - t) * 1.2f;
                float core = std::max(0.0f, 1 - r / (18 * (1 - t) + 3)) * (1 - t * 0.7f);
                float sparks =
                    std::pow(img::hash01(int(x), int(y), 900 + uint32_t(f)), 40.0f) * 2 * (r < ringR + 4 ? 1 : 0);
                float k = ring + beam + core * 0.7f + sparks;
                return Color{0.4f * k + core * 0.3f, 0.85f * k + core * 0.3f, 1.0f * k + core * 0.3f, 1};
            },
            true);
}

}  // namespace

void makeEffects(const OutputDir& out) {
    explosions(out);
    smokeAndFlame(out);
    shield(out);
    weaponShots(out);
    specialShots(out);
    particles(out);
    markers(out);
}

}  // namespace pictures
