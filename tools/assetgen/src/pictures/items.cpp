/*
 * Models the pickups, the enemy building and the portal as stacks of lit and glowing parts and
 * writes each as a sheet of fifteen animation frames. For every frame a builder returns the list
 * of parts, the relief renderer turns it into a canvas, and sheet lines the canvases up, adding a
 * row of shadows where asked. Motion is derived from the frame number alone, mostly so that the
 * step after the last frame matches the first. Single item frames can also be rendered at a chosen
 * scale.
 */
#include "pictures/items.h"

#include <cmath>
#include <functional>

#include "image/noise.h"
#include "pictures/relief.h"

namespace pictures {
namespace {

using img::Color;
using img::Shape;

constexpr int FRAME = 42, FRAMES = 15;
// Centre of the 42-pixel frame; shapes are laid out around it and turns pivot on it.
constexpr float C = 21.0f;
using img::PI;

std::function<Color(float, float)> flat(uint32_t rgb) {
    Color c = Color::hex(rgb);
    return [c](float, float) { return c; };
}

Part part(Shape s, std::function<Color(float, float)> albedo, float height, float bevel = 1.0f, float gloss = 0.3f) {
    Part p;
    p.shape = std::move(s);
    p.albedo = std::move(albedo);
    p.height = height;
    p.bevel = bevel;
    p.gloss = gloss;
    return p;
}

// A part that gives off its own light: it is marked emissive and leaves height, bevel and gloss at
// their defaults.
Part glow(Shape s, std::function<Color(float, float)> colour) {
    Part p;
    p.shape = std::move(s);
    p.albedo = std::move(colour);
    p.emissive = true;
    return p;
}

// A wooden-slatted ammunition crate with its lid edge.
void crate(std::vector<Part>& parts, uint32_t colour) {
    Color base = Color::hex(colour);
    parts.push_back(part(
        img::roundRect(8, 10, 26, 23, 2.0f),
        [=](float u, float v) {
            // The crate is 23 high, which makes four slats of 5.75, each with a dark gap of 0.8.
            // The added 40 keeps the argument of fmod positive for points just above the crate's
            // top edge.
            float slat = std::fmod(v - 10.0f + 40.0f, 5.75f) < 0.8f ? 0.7f : 1.0f;
            return base * (slat * (0.9f + 0.2f * img::fbm(u * 0.5f, v * 0.5f, 2, 5)));
        },
        4.0f, 1.0f, 0.2f));
    // The two dark bands are higher than the crate's 4.0, so they stand out as raised edges.
    parts.push_back(part(img::rect(8, 10, 26, 2.2f), flat(0x2C2C2C), 4.6f, 0.5f));
    parts.push_back(part(img::rect(8, 30.8f, 26, 2.2f), flat(0x2C2C2C), 4.6f, 0.5f));
}

// A glint sweeping once across the pickup over the fifteen frames.
Part glint(int frame, const Shape& within) {
    float x = -10.0f + float(frame) * 4.5f;
    Part g = glow(within, [=](float u, float v) {
        // The bright line is slanted, because v counts for 0.6 of u. Its centre moves from 12.6 in
        // frame 0 to 75.6 in frame 14, while the shield's inner field spans about 19.8 to 42.7.
        // The glint is therefore seen in frames 1 to 7 and the emblem then rests until the loop
        // starts again.
        float d = std::fabs((u + v * 0.6f) - (x + 21.0f * 0.6f + 10.0f));
        float k = std::max(0.0f, 1.0f - d / 3.0f) * 0.35f;
        return Color{k, k, k * 0.9f, k};
    });
    return g;
}

// Builds one frame of an item, lowest parts first. The colour functions run later, during
// rendering, when this call has already returned, so they must capture local values by copy. An
// unknown item number gives an empty list.
std::vector<Part> itemParts(int item, int f) {
    std::vector<Part> parts;
    // Swings between 0 and 1 with one full period over the fifteen frames, so glows that follow it
    // repeat smoothly.
    float pulse = 0.5f + 0.5f * std::sin(2 * PI * float(f) / FRAMES);
    switch (item) {
        case 0: {  // cannon shells
            crate(parts, 0x6B7337);
            for (int k = 0; k < 3; ++k) {
                // The shells stand at 13.5, 21 and 28.5, which centres the middle one in the
                // frame.
                float x = 13.5f + k * 7.5f;
                parts.push_back(part(
                    img::roundRect(x - 2.6f, 14, 5.2f, 15, 2.4f),
                    [=](float u, float) {
                        // Runs from 0 at the shell's left side to 1 at its right, shading the
                        // brass from light to dark as on a cylinder.
                        float t = (u - (x - 2.6f)) / 5.2f;
                        return img::mix(Color::hex(0xF3D27A), Color::hex(0x9C6B22), t);
                    },
                    7.0f, 1.2f, 0.8f));
                parts.push_back(part(img::ellipse(x, 16.5f, 2.0f, 2.2f, 16), flat(0x6E5A3A), 7.6f, 0.6f, 0.6f));
            }
            break;
        }
        case 1: {  // missile
            crate(parts, 0x55606B);
            parts.push_back(
                part(img::polygon({{17, 29}, {21, 25}, {25, 29}, {25, 31}, {17, 31}}), flat(0x8A2A22), 6.0f, 0.6f));
            parts.push_back(part(img::roundRect(18.2f, 13, 5.6f, 16, 2.0f), flat(0xE8E8E0), 7.0f, 1.2f, 0.7f));
            parts.push_back(
                part(img::polygon({{18.2f, 15}, {21, 9.5f}, {23.8f, 15}}), flat(0xD23A2A), 7.4f, 1.0f, 0.7f));
            parts.push_back(glow(img::ellipse(21, 30.5f, 1.6f, 1.0f, 12),
                                 [=](float, float) { return Color::hex(0xFF9A30) * (0.6f + 0.4f * pulse); }));
            break;
        }
        case 2: {  // blaster energy cell
            parts.push_back(part(img::roundRect(13, 8, 16, 27, 6.0f), flat(0x3A4046), 6.0f, 1.6f, 0.6f));
            parts.push_back(part(img::rect(12, 12, 18, 2.5f), flat(0x7A8086), 6.6f, 0.5f, 0.6f));
            parts.push_back(part(img::rect(12, 29, 18, 2.5f), flat(0x7A8086), 6.6f, 0.5f, 0.6f));
            parts.push_back(glow(img::roundRect(16, 15.5f, 10, 12.5f, 3.0f), [=](float u, float v) {
                // The bands slide down the cell. Over fifteen frames the phase moves 12.75, close
                // to two full periods (12.57), so the restart hardly shows.
                float bands = 0.75f + 0.25f * std::sin(v * 1.6f - f * 0.85f);
                // Despite its name this is largest on the centre line: 1 at u = 21, falling to
                // about 0.17 at the sides.
                float edge = 1.0f - std::fabs(u - 21.0f) / 6.0f;
                Color g = Color::hex(0x7CFF6A) * ((0.55f + 0.45f * pulse) * bands);
                return img::mix(g, Color{1, 1, 1, 1}, 0.35f * edge * pulse);
            }));
            break;
        }
        case 3: {  // disruptor charge
            parts.push_back(part(img::regular(C, C, 15, 6, 0), flat(0x2E2A36), 5.0f, 1.6f, 0.5f));
            parts.push_back(part(img::ring(C, C, 11.5f, 8.5f, 40), flat(0x6A6478), 6.5f, 0.8f, 0.7f));
            for (int k = 0; k < 6; ++k) {
                // The six sparks move a sixth of a turn in fifteen frames, so each ends where the
                // next one began and the ring seems to turn endlessly.
                float a = 2 * PI * (float(k) / 6.0f + float(f) / (FRAMES * 6.0f));
                parts.push_back(glow(img::ellipse(C + 10 * std::cos(a), C + 10 * std::sin(a), 1.3f, 1.3f, 10),
                                     [](float, float) { return Color::hex(0xD0B0FF); }));
            }
            parts.push_back(glow(img::ellipse(C, C, 7.5f, 7.5f, 32), [=](float u, float v) {
                // Distance from the centre as a fraction of the radius. The white core has become
                // full violet at about 0.77, and the rim keeps 40 percent of the brightness.
                float r = std::sqrt((u - C) * (u - C) + (v - C) * (v - C)) / 7.5f;
                Color core = img::mix(Color{1, 1, 1, 1}, Color::hex(0xA070FF), img::clamp01(r * 1.3f));
                return core * (1.0f - 0.6f * r * r) * (0.75f + 0.25f * pulse);
            }));
            break;
        }
        case 4: {  // shield emblem
            Shape emblem = img::polygon({{C, 7}, {33, 11}, {32, 23}, {C, 35}, {10, 23}, {9, 11}});
            parts.push_back(part(emblem, flat(0xD8DEE6), 5.0f, 1.0f, 0.7f));
            Shape inner = img::polygon({{C, 10}, {30, 13}, {29.2f, 22.5f}, {C, 31.5f}, {12.8f, 22.5f}, {12, 13}});
            parts.push_back(part(
                inner,
                [](float, float v) {
                    return img::mix(Color::hex(0x5AA0F0), Color::hex(0x1E4A9A), img::clamp01((v - 10) / 22));
                },
                6.0f, 1.4f, 0.8f));
            parts.push_back(
                part(img::polygon({{C, 13}, {23.5f, 19}, {C, 28}, {18.5f, 19}}), flat(0xEAF2FF), 6.8f, 0.8f, 0.8f));
            parts.push_back(glint(f, inner));
            break;
        }
        case 5: {  // infocube, turning a quarter over the fifteen frames
            // A square looks the same after a quarter turn, so this is enough for its outline to
            // close the loop.
            float a = PI / 2 * float(f) / FRAMES;
            // Rotation works about the origin, so the centre is moved there first and back
            // afterwards.
            img::Xform turn =
                img::Xform::translate(-C, -C).then(img::Xform::rotate(a)).then(img::Xform::translate(C, C));
            parts.push_back(
                part(img::transform(img::roundRect(9.5f, 9.5f, 23, 23, 2.5f), turn), flat(0x1E6E86), 6.0f, 1.6f, 0.8f));
            parts.push_back(part(
                img::transform(img::rect(13, 13, 16, 16), turn),
                [=](float u, float v) {
                    // Colours are asked for in frame coordinates. Undoing the turn finds the point
                    // on the unturned face, so the grid lines rotate with the cube; adding 40, a
                    // multiple of both spacings, leaves them in place.
                    img::Vec2 l = turn.inverse().apply({u, v});
                    bool line = std::fmod(l.x + 40, 4.0f) < 0.8f || std::fmod(l.y + 40, 5.0f) < 0.7f;
                    return line ? Color::hex(0x8FF0FF) : Color::hex(0x2A90AA);
                },
                6.8f, 0.6f, 0.7f));
            parts.push_back(glow(img::transform(img::rect(18, 18, 6, 6), turn), [=](float, float) {
                return img::mix(Color::hex(0x60E8FF), Color{1, 1, 1, 1}, pulse * 0.6f);
            }));
            break;
        }
        case 6: {  // crystal, turning a sixth
            // With six equal facets a sixth of a turn brings each one onto its neighbour's place.
            float a = 2 * PI / 6 * float(f) / FRAMES;
            for (int k = 0; k < 6; ++k) {
                float a0 = a + 2 * PI * k / 6, a1 = a0 + 2 * PI / 6;
                // Brightness depends on where the facet points now, not on its number, so the
                // light stays fixed at the upper left while the crystal turns. Facets turned away
                // keep 0.55.
                float bright = 0.55f + 0.45f * std::max(0.0f, std::cos((a0 + a1) / 2 + 2.4f));
                Color facet = img::mix(Color::hex(0x8A2A9A), Color::hex(0xFFA8F0), bright);
                parts.push_back(part(
                    img::polygon({{C, C},
                                  {C + 14 * std::cos(a0), C + 14 * std::sin(a0)},
                                  {C + 14 * std::cos(a1), C + 14 * std::sin(a1)}}),
                    [=](float, float) { return facet; }, 6.0f + bright, 0.2f, 1.0f));
            }
            parts.push_back(glow(img::star(C, C, 6.5f, 2.0f, 4, a * 2), [=](float, float) {
                return Color{1, 0.9f, 1, 1} * (0.3f + 0.7f * pulse);
            }));
            break;
        }
        default: break;
    }
    return parts;
}

img::Canvas render(const std::vector<Part>& parts, float scale) {
    ReliefOptions o;
    // Scales about the centre of the frame, so a resized item stays in the middle of its cell.
    o.place = img::Xform::translate(-C, -C).then(img::Xform::scale(scale)).then(img::Xform::translate(C, C));
    return renderRelief(parts, o);
}

// A bunker with a turning radar dish and a blinking light.
std::vector<Part> buildingParts(int f) {
    std::vector<Part> parts;
    parts.push_back(part(
        img::roundRect(4, 4, 34, 34, 3.0f),
        [](float u, float v) {
            float n = img::fbm(u * 0.4f, v * 0.4f, 3, 77);
            return Color::hex(0x8C8A84) * (0.8f + 0.35f * n);
        },
        5.0f, 1.6f, 0.2f));
    for (int k = 0; k < 4; ++k) {  // corner pillboxes
        // The low bit of k picks the column and the next one the row: 0 is (11, 11), 1 is (31,
        // 11), 2 is (11, 31) and 3 is (31, 31). The lights further down use the same positions and
        // must move along with these.
        float x = k % 2 ? 31 : 11, y = k / 2 ? 31 : 11;
        parts.push_back(part(img::rect(x - 4, y - 4, 8, 8), flat(0x6E6C68), 7.0f, 1.0f, 0.2f));
    }
    parts.push_back(part(img::regular(C, C, 12, 8, PI / 8), flat(0x9C9A92), 8.0f, 1.4f, 0.3f));
    // One full turn a loop, 24 degrees a frame.
    float a = 2 * PI * float(f) / FRAMES;
    img::Xform turn = img::Xform::translate(-C, -C).then(img::Xform::rotate(a)).then(img::Xform::translate(C, C));
    parts.push_back(part(img::ellipse(C, C, 3, 3, 16), flat(0x3A3A3A), 10.0f, 0.6f));
    parts.push_back(
        part(img::transform(img::polygon({{C - 9, C - 5}, {C + 9, C - 5}, {C + 7, C - 1}, {C - 7, C - 1}}), turn),
             flat(0xC8CCD0), 12.0f, 0.7f, 0.9f));
    parts.push_back(part(img::transform(img::line({C, C}, {C, C - 3.5f}, 1.6f), turn), flat(0x505050), 11.0f, 0.4f));
    // Lit in two frames out of five. Fifteen is a multiple of five, so the loop holds three even
    // blinks.
    bool lit = (f % 5) < 2;
    for (int k = 0; k < 4; ++k) {
        float x = k % 2 ? 31 : 11, y = k / 2 ? 31 : 11;
        parts.push_back(glow(img::ellipse(x, y, 1.5f, 1.5f, 10),
                             [=](float, float) { return lit ? Color::hex(0xFF4030) : Color::hex(0x601810); }));
    }
    return parts;
}

// A teleporter pad with a turning spiral of light.
std::vector<Part> portalParts(int f) {
    std::vector<Part> parts;
    parts.push_back(part(img::regular(C, C, 20.5f, 8, PI / 8), flat(0x4C5058), 3.0f, 1.4f, 0.4f));
    parts.push_back(part(img::ring(C, C, 17.0f, 13.0f, 48), flat(0x9AA4B0), 5.0f, 1.0f, 0.8f));
    for (int k = 0; k < 8; ++k) {
        float a = 2 * PI * k / 8 + PI / 8;
        parts.push_back(
            glow(img::ellipse(C + 18.6f * std::cos(a), C + 18.6f * std::sin(a), 1.1f, 1.1f, 10),
                 [=](float, float) { return (k + f) % 4 == 0 ? Color::hex(0xFFFFFF) : Color::hex(0x50C0FF); }));
    }
    float phase = 2 * PI * float(f) / FRAMES;
    parts.push_back(glow(img::ellipse(C, C, 13.2f, 13.2f, 48), [=](float u, float v) {
        float dx = u - C, dy = v - C;
        float r = std::sqrt(dx * dx + dy * dy);
        float ang = std::atan2(dy, dx);
        // Three arms, wound by the term in r. The phase covers exactly one period over the sheet,
        // so the spiral turns by one arm and the loop closes.
        float arm = 0.5f + 0.5f * std::sin(3 * ang + r * 0.55f - phase * 1.0f);
        // Cubing narrows the arms and widens the dark gaps between them.
        arm = std::pow(arm, 3.0f);
        float core = std::max(0.0f, 1.0f - r / 6.0f);
        Color deep = Color::hex(0x0A1E3C), bright = Color::hex(0x60D8FF);
        Color c = img::mix(deep, bright, arm * (1.0f - r / 16.0f) + core * 0.8f);
        return img::mix(c, Color{1, 1, 1, 1}, core * core * 0.8f);
    }));
    return parts;
}

// The frame function is called once per frame, in order, and its canvas serves both the picture
// and the shadow, so the two always match.
void sheet(const OutputDir& out, const std::string& rel, const std::function<img::Canvas(int)>& frame, bool shadowRow) {
    img::Canvas images(FRAMES * FRAME, FRAME), shadows(FRAMES * FRAME, FRAME);
    for (int f = 0; f < FRAMES; ++f) {
        img::Canvas c = frame(f);
        img::copyInto(images, c, f * FRAME, 0);
        if (shadowRow) img::copyInto(shadows, softShadow(c, 1.3f, 0.8f), f * FRAME, 0);
    }
    // The sheet is 630 pixels wide and 84 high with shadows, or 42 without. The pixel buffer
    // starts empty and has to be sized before anything is pasted into it.
    img::Rgb8 pic{FRAMES * FRAME, shadowRow ? 2 * FRAME : FRAME, {}};
    pic.rgb.resize(static_cast<size_t>(pic.width) * pic.height * 3);
    paste(pic, img::flattenKeyed(images, MAGENTA, Color::hex(0x1A1A1C)), 0, 0);
    // Shadows are flattened apart from the images because they use black and a different last
    // setting.
    if (shadowRow) paste(pic, img::flattenKeyed(shadows, MAGENTA, Color::hex(0), true), 0, FRAME);
    out.bmp(rel, pic);
}

}  // namespace

img::Canvas itemFrame(int item, int frame, float scale) {
    // The item swells and shrinks by 5 percent once a loop. With the factor 0.92 its scale at size
    // 1 stays between about 0.87 and 0.97, which leaves a margin in the cell even at the peak.
    float bob = 1.0f + 0.05f * std::sin(2 * PI * float(frame) / FRAMES);
    return render(itemParts(item, frame), scale * bob * 0.92f);
}

void makeItems(const OutputDir& out) {
    // The position in this list is the item number, so the order must match the cases in
    // itemParts.
    static const char* NAMES[7] = {"cannon", "missile", "blaster", "disruptor", "shield", "infocube", "crystal"};
    for (int i = 0; i < 7; ++i) {
        std::string rel = std::string(NAMES[i]) + ".bmp";
        if (out.wants(rel))
            sheet(
                out, rel, [i](int f) { return itemFrame(i, f); }, true);
    }
    if (out.wants("enemy_building01.bmp"))
        sheet(
            out, "enemy_building01.bmp", [](int f) { return render(buildingParts(f), 1.0f); }, true);
    // The portal has no shadow row, so its sheet is only one frame high. Like the building it is
    // drawn at a fixed scale, without the pickups' swelling.
    if (out.wants("portal.bmp"))
        sheet(
            out, "portal.bmp", [](int f) { return render(portalParts(f), 1.0f); }, false);
}

}  // namespace pictures
