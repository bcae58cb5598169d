/*
 * Draws the floor, wall and object sheets of five themes procedurally and writes them as bitmaps,
 * one directory per theme. Each sheet has eight 42-pixel columns, and the column number v picks
 * the look and feeds the noise seeds. Walls, blocks, decorations and floor details are first
 * described as lists of parts (shape, albedo, height, bevel, gloss), which renderRelief then turns
 * into pixels. Floors start from a per-pixel ground function instead, and details or decorations
 * are laid over it with a shadow. The object sheet is put together last, because its left half
 * needs a colour key and its right half does not.
 */
#include "pictures/tiles.h"

#include <cmath>
#include <functional>

#include "image/noise.h"
#include "pictures/relief.h"

namespace pictures {
namespace {

using img::Canvas;
using img::Color;

// Many literals below are fractions of a 42-pixel tile (10.5 is a quarter, 21 a half, 14 a third),
// and part coordinates are absolute, so T cannot change alone. The split of variants into 0-3 and
// 4-7 is also written out in several functions.
constexpr int T = 42, VARIANTS = 8;
using img::PI;

// One row of the theme table. The two style numbers select branches in the drawing functions,
// while the palette entries recolour whatever those branches draw.
struct Theme {
    // Used as the directory name under Tiles/.
    const char* name;
    uint32_t ground, groundDark, groundLight;  // floor palette
    uint32_t wall, wallDark;                   // wall blocks
    uint32_t block, blockAccent;               // destructible blocks
    // Besides the ground pattern this also picks the row of DETAILS in floorDetail and the branch
    // in decorParts, so a new style needs an entry in each.
    int floorStyle;                            // 0 sand ripples, 1 grass, 2 snow, 3 steel plates, 4 flagstones
    int wallStyle;                             // 0 boulders, 1 tree crowns, 2 ice rocks, 3 containers, 4 bricks
    // The part builders multiply this by their own constant and add v. Forest (2) in floorDetail
    // at v = 5 gets 2 * 31 + 5 = 67; the multipliers all exceed 8, so within one builder no two
    // theme and variant pairs share a seed.
    uint32_t seed;
};

const Theme THEMES[5] = {
    {"desert", 0xCDAA72, 0xA9844E, 0xE3C48E, 0xA87A4E, 0x6E4C30, 0x9A6E3E, 0x5E4428, 0, 0, 1},
    {"forest", 0x5E7F3A, 0x3E5A26, 0x7E9E4E, 0x2E5A28, 0x1A3418, 0x7A5A36, 0x4A3420, 1, 1, 2},
    {"winter", 0xDCE6EE, 0xB4C4D2, 0xF6FAFE, 0x8A9AAE, 0x54627A, 0x9AC8E6, 0x5A7A96, 2, 2, 3},
    {"industrial", 0x7A7C7E, 0x5E6062, 0x96989A, 0x4E5864, 0x2E3440, 0xB08A30, 0x3A3A3A, 3, 3, 4},
    {"fortress", 0xB0A07E, 0x8A7C60, 0xC8BA98, 0x5A626E, 0x262A30, 0x7E6A50, 0x4A3E30, 4, 4, 5},
};

// The ground every floor variant shares: periodic over one tile, so any two
// variants meet without a seam.
Color groundAt(const Theme& t, float x, float y) {
    Color base = Color::hex(t.ground), dark = Color::hex(t.groundDark), light = Color::hex(t.groundLight);
    // Dividing by 10.5 makes the noise coordinate run from 0 to 4 across a tile, which matches the
    // 4 passed as the last argument. The two have to change together.
    float n = img::fbm(x / 10.5f, y / 10.5f, 4, t.seed, 4);
    // Grain that is constant within one pixel; the modulo repeats it every tile.
    float fine = img::hash01(int(x) % T, int(y) % T, t.seed + 9);
    switch (t.floorStyle) {
        case 0: {  // sand with wind ripples
            // Adding n * 6 to the phase bends the otherwise straight ripple lines with the same
            // noise that tints the sand.
            float ripple = 0.5f + 0.5f * std::sin((x * 0.6f + y * 0.25f) * 2 * PI / 10.5f + n * 6);
            Color c = img::mix(dark, light, 0.25f + 0.5f * n);
            return img::mix(c, light, ripple * 0.25f) * (0.96f + 0.08f * fine);
        }
        case 1: {  // grass with blades of light and shadow
            // Halving y before truncation gives rows 0 and 1 the same hash, rows 2 and 3 the next,
            // so each blade is one pixel wide and two tall.
            float blades = img::hash01(int(x) % T, int(y * 0.5f) % T, t.seed + 3);
            Color c = img::mix(dark, light, n);
            return c * (0.85f + 0.3f * blades);
        }
        case 2: {  // snow with faint sparkle
            Color c = img::mix(dark, light, 0.35f + 0.6f * n);
            return fine > 0.985f ? Color{1, 1, 1, 1} : c;
        }
        case 3: {  // steel plates, two by two a tile, with rivets
            float px = std::fmod(x, 21.0f), py = std::fmod(y, 21.0f);
            Color c = img::mix(dark, base, 0.6f + 0.4f * n) * (0.95f + 0.05f * fine);
            // Seams are tested before rivets and return at once. At pixel centres, px = 0.5 gives
            // the dark gap and px = 1.5 the lit edge beside it.
            if (px < 1.0f || py < 1.0f) return dark * 0.7f;
            if (px < 2.0f || py < 2.0f) return light;
            // Each value is near zero close to 4 or 17, so one test per axis covers both sides of
            // the plate. Pixel centres 3.5, 4.5, 16.5 and 17.5 pass, giving a 2 x 2 rivet in each
            // of the four corners.
            float rx = std::fmin(px - 4, 17 - px), ry = std::fmin(py - 4, 17 - py);
            if (std::fabs(rx) < 1.0f && std::fabs(ry) < 1.0f) return light * 1.1f;
            return c;
        }
        default: {  // flagstones, offset rows
            int row = int(y / 14.0f);
            float ox = std::fmod(x + (row % 2) * 10.5f, 21.0f), oy = std::fmod(y, 14.0f);
            // The modulo 2 gives both halves of a stone cut by the tile edge the same tone. In row
            // 1, x = 0.5 gives 11 / 21 = 0, and x = 35.5 gives 46 / 21 = 2, which wraps to 0.
            float stone = img::hash01(int((x + (row % 2) * 10.5f) / 21.0f) % 2, row % 3, t.seed);
            Color c = img::mix(dark, light, 0.3f + 0.4f * n + 0.25f * stone);
            if (ox < 1.2f || oy < 1.2f) return dark * 0.65f;
            return c * (0.94f + 0.1f * fine);
        }
    }
}

Canvas groundTile(const Theme& t) {
    Canvas c(T, T);
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            // Samples at pixel centres, so the thresholds in groundAt see values such as 0.5 and
            // 1.5 and never land on a tile border.
            Color g = groundAt(t, x + 0.5f, y + 0.5f);
            // Alpha is forced to 1, whatever the colour arithmetic in groundAt left there, so the
            // floor is opaque.
            c.at(x, y) = {g.r, g.g, g.b, 1};
        }
    return c;
}

// Albedo of a single colour. The colour is captured by value, so the returned function may outlive
// this call.
std::function<Color(float, float)> flat(uint32_t rgb) {
    Color c = Color::hex(rgb);
    return [c](float, float) { return c; };
}

// Shorthand for filling a Part. Albedo functions work in the same tile coordinates as the shapes,
// as the crater's distance from its own centre shows.
Part part(img::Shape s, std::function<Color(float, float)> a, float h, float bevel = 1.0f, float gloss = 0.2f) {
    Part p;
    p.shape = std::move(s);
    p.albedo = std::move(a);
    p.height = h;
    p.bevel = bevel;
    p.gloss = gloss;
    return p;
}

// Albedo that varies in brightness around the given colour: the factor runs from 1 - amount / 2 to
// 1 + amount / 2 for noise from 0 to 1, so an amount of 0.4 gives 0.8 to 1.2. A larger scale makes
// finer grain.
std::function<Color(float, float)> noisy(uint32_t rgb, float amount, uint32_t seed, float scale = 0.3f) {
    Color c = Color::hex(rgb);
    return [=](float u, float v) { return c * (1 - amount / 2 + amount * img::fbm(u * scale, v * scale, 3, seed)); };
}

// Small things lying on the floor: the details of variants 4-7.
std::vector<Part> floorDetail(const Theme& t, int v) {
    std::vector<Part> parts;
    uint32_t s = t.seed * 31 + uint32_t(v);
    // For hashes from 0 to 1 the centre falls between 12 and 30 on both axes, which leaves room
    // for the details placed around it.
    float cx = 12 + 18 * img::hash01(v, 1, s), cy = 12 + 18 * img::hash01(v, 2, s);
    // What lies about depends on the ground: one detail per variant 4-7.
    enum Detail { PEBBLES, BUSH, FLOWERS, CRATER, MOSS, ICE, GRATE, OIL, HAZARD, CRACK, RUBBLE };
    // Rows follow floorStyle and columns v - 4, so v must be 4 to 7; a smaller or larger v would
    // read outside the row. Winter at v = 5 reads row 2, column 1, which is ICE.
    static const Detail DETAILS[5][4] = {{PEBBLES, BUSH, PEBBLES, CRATER},
                                         {FLOWERS, PEBBLES, CRATER, MOSS},
                                         {PEBBLES, ICE, MOSS, ICE},
                                         {GRATE, OIL, HAZARD, CRACK},
                                         {MOSS, RUBBLE, CRATER, RUBBLE}};
    switch (DETAILS[t.floorStyle][v - 4]) {
        case PEBBLES:
            for (int k = 0; k < 4; ++k) {
                // Offsets reach at most 5 pixels from the centre and the radius at most 3.5, so
                // the pebbles stay inside the tile: 12 - 5 - 3.5 = 3.5.
                float px = cx + 10 * (img::hash01(k, 3, s) - 0.5f), py = cy + 10 * (img::hash01(k, 4, s) - 0.5f);
                float r = 1.5f + 2.0f * img::hash01(k, 5, s);
                parts.push_back(part(img::ellipse(px, py, r, r * 0.8f, 16),
                                     noisy(t.floorStyle == 2 ? 0x7A8696 : 0x8A7A68, 0.4f, s + k), 2.0f, 0.8f));
            }
            break;
        case BUSH:
        case FLOWERS: {
            Color leaf = Color::hex(t.floorStyle == 0 ? 0x7A6A3A : 0x3A7A2E);
            for (int k = 0; k < 6; ++k) {
                // Six leaves, 60 degrees apart, each turned by up to one radian so the clump looks
                // uneven.
                float a = k * PI / 3 + img::hash01(k, 6, s);
                parts.push_back(part(
                    img::ellipse(cx + 3.5f * std::cos(a), cy + 3.5f * std::sin(a), 3.2f, 3.2f, 16),
                    [=](float u, float w) { return leaf * (0.8f + 0.4f * img::fbm(u * 0.6f, w * 0.6f, 2, s)); }, 2.5f,
                    1.2f));
            }
            // Flowers reuse the bush as foliage and add three blossoms, whose height of 3.2 puts
            // them above the leaves at 2.5.
            if (DETAILS[t.floorStyle][v - 4] == FLOWERS)
                for (int k = 0; k < 3; ++k)
                    parts.push_back(part(img::ellipse(cx - 3 + k * 3, cy - 2 + (k % 2) * 3, 1.0f, 1.0f, 10),
                                         flat(k % 2 ? 0xF0E060 : 0xE07090), 3.2f, 0.4f, 0.5f));
            break;
        }
        case CRATER: {
            Color rim = Color::hex(t.groundDark);
            parts.push_back(part(
                img::ellipse(cx, cy, 7, 6, 24),
                [=](float u, float w) {
                    // The distance is scaled by the wide radius, so the tone rises from 0.6 in the
                    // middle to 1.0 at the left and right rim.
                    float r = std::sqrt((u - cx) * (u - cx) + (w - cy) * (w - cy)) / 7;
                    return rim * (0.6f + 0.4f * r);
                },
                0.6f, 2.5f));
            break;
        }
        case MOSS: {
            Color moss = Color::hex(t.floorStyle == 4 ? 0x5A6A3A : t.floorStyle == 1 ? 0x8A6A2E : 0xC4D2E0);
            parts.push_back(part(
                img::ellipse(cx, cy, 8, 5, 24),
                [=](float u, float w) { return moss * (0.75f + 0.5f * img::fbm(u * 0.5f, w * 0.5f, 3, s)); }, 0.4f,
                2.0f, 0.1f));
            break;
        }
        case ICE:
            parts.push_back(part(
                img::ellipse(cx, cy, 9, 6, 28), [](float, float) { return Color::hex(0xBCD8EE); }, 0.5f, 2.0f, 0.9f));
            break;
        case GRATE:
            parts.push_back(part(
                img::rect(9, 9, 24, 24),
                [](float u, float) { return int(u) % 3 == 0 ? Color::hex(0x202428) : Color::hex(0x4A4E54); }, 0.5f,
                0.5f, 0.5f));
            break;
        case OIL:
            parts.push_back(part(
                img::ellipse(cx, cy, 8, 6, 24), [](float, float) { return Color::hex(0x2A2A30); }, 0.2f, 3.0f, 1.0f));
            break;
        case HAZARD:
            parts.push_back(part(
                img::rect(3, 17, 36, 8),
                [](float u, float w) {
                    // Adding u and w makes the stripes diagonal: four pixels yellow, four dark,
                    // measured along either axis.
                    return std::fmod(u + w + 100, 8.0f) < 4 ? Color::hex(0xE0B020) : Color::hex(0x202020);
                },
                0.3f, 0.5f, 0.3f));
            break;
        case CRACK:
            // Both strokes share the point (20, 22), so they read as one bent crack that thins
            // towards its far end.
            parts.push_back(part(img::line({8, 30}, {20, 22}, 1.2f) + img::line({20, 22}, {34, 12}, 1.0f),
                                 flat(0x3A3C3E), 0.1f, 0.3f));
            break;
        case RUBBLE:
            for (int k = 0; k < 5; ++k) {
                float px = cx + 12 * (img::hash01(k, 7, s) - 0.5f), py = cy + 12 * (img::hash01(k, 8, s) - 0.5f);
                // Rubble takes the wall colour of the theme, so it looks like debris of the walls
                // nearby.
                parts.push_back(part(img::regular(px, py, 2.0f + 1.5f * img::hash01(k, 9, s), 5, k),
                                     noisy(t.wall, 0.4f, s + k), 2.0f, 0.6f));
            }
            break;
    }
    return parts;
}

// Lays rendered parts over fresh ground and returns an opaque tile. Used for floor details and
// decorations alike.
Canvas onGround(const Theme& t, const std::vector<Part>& parts) {
    Canvas c = groundTile(t);
    if (parts.empty()) return c;
    ReliefOptions o;
    Canvas things = renderRelief(parts, o);
    // The shadow is made from the rendered parts and shifted two pixels right and down. It has to
    // be drawn before them, or it would darken the parts themselves.
    c.draw(softShadow(things, 1.2f, 0.45f), 2, 2);
    c.draw(things, 0, 0);
    return c;
}

// A plain floor variant: the shared ground with gentle tone changes that fade out
// towards the edges.
Canvas floorVariant(const Theme& t, int v) {
    if (v >= 4) return onGround(t, floorDetail(t, v));
    Canvas c = groundTile(t);
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            // Distance to the nearest border in units of ten pixels. The outermost pixels get 0.05
            // and anything ten or more pixels inside gets full strength after the clamp, so tone
            // changes hardly reach the neighbouring tile.
            float edge = std::min({x + 0.5f, y + 0.5f, T - x - 0.5f, T - y - 0.5f}) / 10.0f;
            // At full strength the tone moves by at most 8 percent either way. The step of 13 per
            // variant exceeds the 6 noise units a tile spans, so variants read separate stretches
            // of noise.
            float k = (img::fbm(x / 7.0f + v * 13, y / 7.0f, 3, t.seed + 50) - 0.5f) * 0.16f * img::clamp01(edge);
            img::Pixel& p = c.at(x, y);
            p.r *= 1 + k, p.g *= 1 + k, p.b *= 1 + k;
        }
    return c;
}

// Builds one wall tile. Every part added after the base has a height of at least 7 against the
// base's 2, so the base shows only in the gaps.
std::vector<Part> wallParts(const Theme& t, int v) {
    std::vector<Part> parts;
    uint32_t s = t.seed * 97 + uint32_t(v);
    // The base fills the whole tile, so walls are opaque and join each other.
    parts.push_back(part(img::rect(0, 0, T, T), noisy(t.wallDark, 0.4f, s), 2.0f, 0.1f));
    switch (t.wallStyle) {
        case 0:
        case 2: {  // boulders, or icy rocks
            // Gives three, four or five rocks in turn: v = 0 has three, v = 2 has five, v = 3 has
            // three again.
            int n = 3 + v % 3;
            for (int k = 0; k < n; ++k) {
                float cx = 8 + 26 * img::hash01(k, 1, s), cy = 8 + 26 * img::hash01(k, 2, s);
                // With centres from 8 to 34 and radii from 10 to 16, rocks may run past the tile,
                // where they are cut off.
                float r = 10 + 6 * img::hash01(k, 3, s);
                img::Shape rock = img::regular(cx, cy, r, 7, img::hash01(k, 4, s) * 3);
                uint32_t col = k % 2 ? t.wall : t.wallDark;
                parts.push_back(part(rock, noisy(k % 2 ? t.wall : (t.wall & 0xFEFEFE) >> 0, 0.45f, s + k, 0.25f), 7 + k,
                                     2.2f, t.wallStyle == 2 ? 0.6f : 0.15f));
                (void)col;
            }
            // The tallest possible rock has height 7 + 4 = 11, so a cap at 12 stays on top. Its
            // position shifts one pixel per variant.
            if (t.wallStyle == 2)  // snow caps
                parts.push_back(part(img::ellipse(14 + v, 12, 9, 6, 24), flat(0xF2F6FA), 12.0f, 2.0f, 0.3f));
            break;
        }
        case 1: {  // tree crowns
            for (int k = 0; k < 3; ++k) {
                float cx = 10 + 22 * img::hash01(k, 1, s), cy = 10 + 22 * img::hash01(k, 2, s);
                float r = 11 + 5 * img::hash01(k, 3, s);
                // The middle crown gets a fixed lighter green so that overlapping crowns can be
                // told apart.
                Color leaf = Color::hex(k == 1 ? 0x3E6E30 : t.wall);
                parts.push_back(part(
                    img::ellipse(cx, cy, r, r, 32),
                    [=](float u, float w) {
                        float n = img::fbm(u * 0.35f, w * 0.35f, 3, s + k);
                        return leaf * (0.65f + 0.6f * n);
                    },
                    9 + k * 2, 3.5f, 0.1f));
            }
            break;
        }
        case 3: {  // steel containers with ribs
            // Colour repeats every three variants and rib direction every two, so the combination
            // repeats after six: v = 6 looks like v = 0.
            Color body = Color::hex(v % 3 == 0 ? 0x3E5A78 : v % 3 == 1 ? 0x7A3A2E : t.wall);
            bool across = v % 2;
            parts.push_back(part(
                img::rect(1, 1, T - 2, T - 2),
                [=](float u, float w) {
                    // A dark rib of 1.2 pixels in every 4. The 100 keeps fmod's argument positive
                    // and, being a multiple of 4, does not move the ribs.
                    float rib = std::fmod((across ? u : w) + 100, 4.0f) < 1.2f ? 0.8f : 1.0f;
                    return body * rib;
                },
                9, 1.2f, 0.4f));
            parts.push_back(part(img::rect(4, 4, 4, 4), flat(0x202020), 9.5f, 0.5f));
            break;
        }
        default: {  // stone bricks, raised
            for (int row = 0; row < 3; ++row)
                for (int col = -1; col < 3; ++col) {
                    // Starting at column -1 fills the left edge when a row is shifted. With the
                    // largest shift, 10.5 + 5, column 0 begins at 15.5 and column -1 at -5.5.
                    float x = col * 21.0f + (row % 2) * 10.5f + ((v % 2) ? 5 : 0), y = row * 14.0f;
                    // A brick fills 19.4 of 21 pixels and 12.4 of 14, leaving 1.6 pixels of the
                    // dark base as mortar both ways.
                    parts.push_back(part(img::roundRect(x + 0.8f, y + 0.8f, 19.4f, 12.4f, 1.5f),
                                         noisy(t.wall, 0.4f, s + uint32_t(row * 7 + col + 2), 0.25f),
                                         8 + img::hash01(row, col + 3, s) * 2, 1.4f));
                }
            break;
        }
    }
    return parts;
}

// Destructible blocks (0-3), drawn over floor with the colour key; `damaged`
// gives the band below: cracked, chipped and darker.
std::vector<Part> blockParts(const Theme& t, int v, bool damaged) {
    std::vector<Part> parts;
    // The seed ignores `damaged`, so the intact and broken versions of a block share their grain
    // and read as the same object.
    uint32_t s = t.seed * 53 + uint32_t(v);
    // A multiplier per channel: white leaves an intact block unchanged, while the other value
    // darkens it and takes slightly more from blue than from red.
    Color dmg = damaged ? Color{0.72f, 0.7f, 0.68f, 1} : Color{1, 1, 1, 1};
    // Wraps noisy with the damage look. The result is an albedo function holding its own copies of
    // everything it needs, so it can be stored in a Part.
    auto tone = [=](uint32_t rgb, float amount, uint32_t seed) {
        auto f = noisy(rgb, amount, seed);
        return [=](float u, float w) {
            Color c = f(u, w);
            if (damaged) {
                // Noise close to 0.5 forms thin winding contours, which serve as cracks. They
                // return before the tint is applied, and the seed offset of 99 keeps them from
                // following the colour grain.
                float crack = std::fabs(img::fbm(u * 0.2f, w * 0.2f, 3, seed + 99) - 0.5f);
                if (crack < 0.03f) return Color::hex(0x141414);
            }
            return Color{c.r * dmg.r, c.g * dmg.g, c.b * dmg.b, 1};
        };
    };
    float inset = damaged ? 5.0f : 4.0f;
    switch (v) {
        case 0: {  // crate with a cross brace
            // The broken outline cuts the corners unevenly. With an inset of 5 it runs through (5,
            // 7), (34, 5), (37, 33), (35, 37), (8, 37) and (5, 31).
            img::Shape box = damaged ? img::polygon({{inset, inset + 2},
                                                     {T - inset - 3, inset},
                                                     {T - inset, T - inset - 4},
                                                     {T - inset - 2, T - inset},
                                                     {inset + 3, T - inset},
                                                     {inset, T - inset - 6}})
                                     : img::rect(inset, inset, T - 2 * inset, T - 2 * inset);
            parts.push_back(part(box, tone(t.block, 0.35f, s), 8, 1.2f, 0.15f));
            // Only the intact crate has its cross brace, at height 9 over the box's 8.
            if (!damaged) {
                parts.push_back(part(img::line({inset + 2, inset + 2}, {T - inset - 2, T - inset - 2}, 3.0f),
                                     tone(t.blockAccent, 0.3f, s + 1), 9, 0.8f));
                parts.push_back(part(img::line({T - inset - 2, inset + 2}, {inset + 2, T - inset - 2}, 3.0f),
                                     tone(t.blockAccent, 0.3f, s + 2), 9, 0.8f));
            }
            parts.push_back(part(img::ring(T / 2.0f, T / 2.0f, 0, 0), flat(0), 0));
            parts.pop_back();
            break;
        }
        case 1: {  // four barrels
            for (int k = 0; k < 4; ++k) {
                // Barrel 2 is the lower left one, since 2 % 2 = 0 and 2 / 2 = 1. The broken
                // version leaves its place empty.
                if (damaged && k == 2) continue;
                // Intact barrels span 2 to 21 and 21 to 40, so they just touch at the middle of
                // the tile.
                float bx = k % 2 ? 30.5f : 11.5f, by = k / 2 ? 30.5f : 11.5f, r = damaged ? 8.5f : 9.5f;
                // 0xB08A30 is the industrial block colour in THEMES, so this singles out that
                // theme. Editing that palette entry turns the yellow off, and the right-hand
                // barrels fall back to blockAccent.
                uint32_t colour = t.block == 0xB08A30 ? 0xC8A020 : t.blockAccent;
                parts.push_back(
                    part(img::ellipse(bx, by, r, r, 32), tone(k % 2 ? colour : t.block, 0.3f, s + k), 9, 2.5f, 0.5f));
                parts.push_back(
                    part(img::ring(bx, by, r - 2.0f, r - 3.4f, 32), tone(0x3A3A3A, 0.2f, s + 5 + k), 9.5f, 0.5f, 0.6f));
                parts.push_back(part(img::ellipse(bx + 3, by - 3, 1.6f, 1.6f, 12), flat(0x2A2A2A), 9.6f, 0.4f, 0.6f));
            }
            break;
        }
        case 2: {  // sandbags or stones piled in three rows
            for (int row = 0; row < 3; ++row)
                for (int k = 0; k < 3; ++k) {
                    // Drops bags 1 and 5 of the nine: the middle one of the first row and the last
                    // one of the second.
                    if (damaged && (row * 3 + k) % 4 == 1) continue;
                    // Bags are 13 wide on a pitch of 12.5, so neighbours overlap slightly, and the
                    // middle row is shifted by 2.5 like a real stack.
                    float x = 2 + k * 12.5f + (row % 2) * 2.5f, y = 3 + row * 12.3f;
                    parts.push_back(part(img::roundRect(x, y, 13, 12, 5),
                                         tone(t.block, 0.4f, s + uint32_t(row * 3 + k)), 7 + row, 2.0f, 0.1f));
                }
            break;
        }
        default: {  // a heavy block with a metal band
            parts.push_back(part(img::roundRect(inset - 1, inset - 1, T - 2 * inset + 2, T - 2 * inset + 2, 3),
                                 tone(t.wall, 0.4f, s), 9, 2.0f, 0.2f));
            // The band covers 18 to 24, the vertical middle of the tile, and lies half a unit
            // above the block.
            parts.push_back(
                part(img::rect(inset - 1, 18, T - 2 * inset + 2, 6), tone(0x505458, 0.2f, s + 3), 9.5f, 0.6f, 0.6f));
            break;
        }
    }
    return parts;
}

// Object tiles 4-7: ground with something on it, drawn opaque into the background.
std::vector<Part> decorParts(const Theme& t, int v) {
    std::vector<Part> parts;
    uint32_t s = t.seed * 71 + uint32_t(v);
    switch (t.floorStyle) {
        case 0:  // cactus, rocks
            // In the desert, variants 4 and 6 are cacti that differ only in grain; 5 and 7 fall
            // through to the rocks below.
            if (v % 2 == 0) {
                parts.push_back(part(img::roundRect(18, 8, 6, 26, 3), noisy(0x4E7A3A, 0.3f, s), 9, 2, 0.2f));
                parts.push_back(part(img::roundRect(10, 14, 5, 12, 2.5f), noisy(0x4E7A3A, 0.3f, s + 1), 8, 2, 0.2f));
                parts.push_back(part(img::roundRect(27, 11, 5, 12, 2.5f), noisy(0x4E7A3A, 0.3f, s + 2), 8, 2, 0.2f));
                break;
            }
            [[fallthrough]];
        default:
            for (int k = 0; k < 4; ++k) {
                // As v is 4 to 7, the second hash arguments v, v + 9 and 3 never coincide, which
                // keeps position and size independent. Centres from 12 to 30 and radii up to 9
                // hold every piece between 3 and 39.
                float cx = 12 + 18 * img::hash01(k, v, s), cy = 12 + 18 * img::hash01(k, v + 9, s);
                float r = 5 + 4 * img::hash01(k, 3, s);
                uint32_t col = t.floorStyle == 1   ? 0x2E5A28
                               : t.floorStyle == 2 ? 0xE8F0F6
                               : t.floorStyle == 3 ? 0x5A5E64
                                                   : t.wall;
                // Forest growth and the snow heaps of odd winter variants are round and soft;
                // everything else is a hexagonal chunk.
                if (t.floorStyle == 1 || (t.floorStyle == 2 && v % 2))
                    parts.push_back(part(
                        img::ellipse(cx, cy, r, r, 24),
                        [=](float u, float w) {
                            return Color::hex(col) * (0.7f + 0.5f * img::fbm(u * 0.5f, w * 0.5f, 3, s + k));
                        },
                        6, 2.5f, 0.2f));
                else
                    parts.push_back(part(img::regular(cx, cy, r, 6, k), noisy(col, 0.4f, s + k), 5 + k, 1.5f, 0.3f));
            }
            break;
    }
    return parts;
}

// Renders and writes the three sheets of one theme.
void makeTileset(const OutputDir& out, const Theme& t) {
    std::string dir = std::string("Tiles/") + t.name + "/";
    // Checked before any drawing, so a theme that is not wanted costs no rendering.
    if (!out.wants(dir)) return;
    // Object and block sheets have two bands, intact above and broken below. Blocks stay on their
    // own canvas because they are flattened differently.
    Canvas floor(VARIANTS * T, T), wall(VARIANTS * T, T), object(VARIANTS * T, 2 * T), blocks(VARIANTS * T, 2 * T);
    for (int v = 0; v < VARIANTS; ++v) {
        img::copyInto(floor, floorVariant(t, v), v * T, 0);
        ReliefOptions o;
        img::copyInto(wall, renderRelief(wallParts(t, v), o), v * T, 0);
        if (v < 4) {
            Canvas intact = renderRelief(blockParts(t, v, false), o), broken = renderRelief(blockParts(t, v, true), o);
            img::copyInto(blocks, intact, v * T, 0);
            img::copyInto(blocks, broken, v * T, T);
        } else {
            // Decorations have no broken version, so the same tile fills both bands.
            Canvas d = onGround(t, decorParts(t, v));
            img::copyInto(object, d, v * T, 0);
            img::copyInto(object, d, v * T, T);
        }
    }
    out.bmp(dir + "floor_800.bmp", img::flatten(floor, Color::hex(0)));
    out.bmp(dir + "wall_800.bmp", img::flatten(wall, Color::hex(0)));
    img::Rgb8 obj = img::flatten(object, Color::hex(0));
    // Uncovered pixels around a block become the key colour here. Flattened onto black like the
    // rest, the floor behind a block could not show through.
    img::Rgb8 keyed = img::flattenKeyed(blocks, MAGENTA, Color::hex(0x202020));
    for (int y = 0; y < 2 * T; ++y)
        for (int x = 0; x < 4 * T; ++x)
            for (int k = 0; k < 3; ++k) {
                // Both images are 336 pixels wide with three bytes per pixel, so one index serves
                // both: x = 1, y = 1 gives (336 + 1) * 3 = 1011 for k = 0. Only x below 168 is
                // copied, which leaves the decorations in columns 4-7 untouched.
                size_t i = (static_cast<size_t>(y) * VARIANTS * T + x) * 3 + k;
                obj.rgb[i] = keyed.rgb[i];
            }
    out.bmp(dir + "object_800.bmp", obj);
}

}  // namespace

void makeTiles(const OutputDir& out) {
    for (const auto& t : THEMES) makeTileset(out, t);
}

}  // namespace pictures
