/*
 * Paints the menu, help, credits and mission panel pictures in code and hands them to an
 * OutputDir. makeUi runs three groups, and within a group a picture is painted only if the
 * OutputDir wants its path, so one picture can be made again without the rest. A picture starts as
 * a Canvas, is layered from back to front with fills, bevels and text, and is then flattened to a
 * JPEG or to a BMP with a magenta colour key. Positions are fixed pixels, many of which
 * preview/scene.cpp repeats as plain numbers, so moving a button band, icon well or map area here
 * means changing them there too.
 */
#include "pictures/ui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "image/noise.h"
#include "image/paint.h"
#include "pictures/items.h"

namespace pictures {
namespace {

using img::Align;
using img::Canvas;
using img::Color;
using img::FontFace;
using img::TextStyle;

using img::PI;
const Color AMBER = Color::hex(0xFFB040), STEEL = Color::hex(0x2C3440), INK = Color::hex(0x0E1116);

// The dark backdrop of every screen: blue-grey steel with a faint grid and a vignette.
Canvas backdrop(int w, int h, uint32_t seed) {
    Canvas c(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Dividing by 90 stretches the noise into soft patches much larger than a grid cell.
            // The seed gives a screen its own pattern and makes it come out the same on a later
            // run.
            float n = img::fbm(x / 90.0f, y / 90.0f, 4, seed);
            float grid = (x % 40 == 0 || y % 40 == 0) ? 0.05f : 0.0f;
            float dx = (x - w / 2.0f) / w, dy = (y - h / 2.0f) / h;
            // Distances are fractions of the canvas size, so the fade follows its proportions. The
            // centre keeps full brightness, while a corner, with dx and dy both 0.5, drops to 1 -
            // 1.3 * 0.5 = 0.35.
            float vig = 1.0f - 1.3f * (dx * dx + dy * dy);
            Color col = img::mix(Color::hex(0x0C1218), Color::hex(0x243242), n * 0.9f);
            // The grid scales the light instead of adding to it, so its lines fade out with the
            // vignette towards the corners.
            float k = vig * (1.0f + grid);
            c.at(x, y) = {col.r * k, col.g * k, col.b * k, 1};
        }
    return c;
}

// --- the campaign map -------------------------------------------------------

struct Area {
    // Bounding box in the map's own pixels, not the screen's. The menu places the map at (60, 35),
    // so an area at x 140 appears at screen x 200.
    int x, y, w, h;
    const char* name;
    // Colours are 0xRRGGBB values for Color::hex; the ground noise runs between dark and light.
    uint32_t land, dark, light;
};
// The order matters: the index gives the campaign number on the marker, the seed of the outline
// and the next stop of the road. The loops below count to 5 by hand, so a sixth area needs them
// changed as well.
const Area AREAS[5] = {
    {75, 0, 105, 105, "Dune Sea", 0xC8A46A, 0x8E6E40, 0xE8CC92},
    {5, 95, 85, 90, "Greenwood", 0x4E7A34, 0x2C4A1E, 0x78A250},
    {140, 150, 115, 115, "Frostline", 0xDCE6F0, 0x9AB0C4, 0xFFFFFF},
    {155, 265, 100, 100, "Foundry", 0x76787C, 0x46484C, 0x9C9EA2},
    {45, 340, 125, 123, "The Bulwark", 0x8A7E6C, 0x5A5044, 0xB0A48E},
};
// Must hold all the boxes above: the furthest right edge is 140 + 115 = 255 and the lowest edge is
// 340 + 123 = 463.
constexpr int MAP_W = 270, MAP_H = 470;

// A distance-like value of an area's irregular shape: below 1 inside.
float areaShape(const Area& a, float x, float y, uint32_t seed) {
    float cx = a.x + a.w / 2.0f, cy = a.y + a.h / 2.0f;
    // Scaled by half the box, so without the wobble a value of 1 would be the ellipse that just
    // touches the four sides.
    float dx = (x - cx) / (a.w * 0.5f), dy = (y - cy) / (a.h * 0.5f);
    float ang = std::atan2(dy, dx);
    // The noise is sampled along a circle through the cosine and sine, not by the angle itself.
    // The outline therefore closes without a step where atan2 jumps from pi to -pi.
    float wobble = 0.82f + 0.22f * img::fbm(std::cos(ang) * 1.5f + 5, std::sin(ang) * 1.5f, 3, seed);
    // Dividing by the wobble moves the coast in or out: where it is 0.9, the value reaches 1 at
    // 90% of the way to the ellipse.
    return std::sqrt(dx * dx + dy * dy) / wobble;
}

// The map of the five campaigns in its own coordinates; `lit` draws the
// selected look (bright, outlined, name in amber).
Canvas campaignMap(bool lit) {
    Canvas c(MAP_W, MAP_H);
    for (int y = 0; y < MAP_H; ++y)
        for (int x = 0; x < MAP_W; ++x) {
            // Sea and a continent joining the areas.
            float land = 0;
            int nearest = 0;
            // Starts above the coast value of 1, so a point far from all areas still counts as
            // sea. The index then stays 0, which does no harm because the ground colour is used
            // only on land.
            float best = 9;
            for (int i = 0; i < 5; ++i) {
                // One seed per area gives it its own coast. The seeds don't depend on `lit`, so
                // both looks have the same coastline and a piece of the lit map fits exactly over
                // the dim one.
                float d = areaShape(AREAS[i], x, y, 40u + uint32_t(i));
                if (d < best) best = d, nearest = i;
            }
            land = best;
            float n = img::fbm(x / 30.0f, y / 30.0f, 4, 91);
            Color sea = img::mix(Color::hex(0x0C2A44), Color::hex(0x164A6E), n);
            const Area& a = AREAS[nearest];
            // The ground takes the colours and the noise seed of the nearest area, so where two
            // areas overlap the terrain changes along the line where their shape values are equal.
            Color ground = img::mix(Color::hex(a.dark), Color::hex(a.light),
                                    img::fbm(x / 12.0f, y / 12.0f, 4, 92 + uint32_t(nearest)));
            Color col;
            if (land < 1.0f) {
                // Sand blends in over the outer tenth of the shape value and reaches 60% at the
                // water's edge.
                float shore = img::smoothstep(0.9f, 1.0f, land);
                col = img::mix(ground, Color::hex(0xD8C890), shore * 0.6f);
                if (!lit) col = col * 0.62f;
            } else {
                // Shallow water is strongest at the coast and fades quickly: at 1.0 the mix is
                // 70%, at 1.1 it is exp(-1.4) * 0.7, about 17%.
                float coast = std::exp(-(land - 1.0f) * 14.0f);
                col = img::mix(sea, Color::hex(0x3A7A9A), coast * 0.7f);
                if (!lit) col = col * 0.7f;
            }
            // Alpha is set to 1 here whatever the mixing and dimming above did to it, so the map
            // covers what lies behind it.
            c.at(x, y) = {col.r, col.g, col.b, 1};
        }
    // Roads between the areas, dashed.
    for (int i = 0; i + 1 < 5; ++i) {
        const Area &a = AREAS[i], &b = AREAS[i + 1];
        // Roads run from box centre to box centre in table order, and are painted before the
        // markers and names so that those stay readable on top.
        img::Vec2 p{a.x + a.w / 2.0f, a.y + a.h / 2.0f}, q{b.x + b.w / 2.0f, b.y + b.h / 2.0f};
        for (int k = 0; k < 12; k += 2) {
            // The road is cut into twelfths and k steps by 2, so six dashes are drawn with equal
            // gaps. The first covers 0 to 1/12 and the last 10/12 to 11/12, which leaves the far
            // end open.
            float t0 = k / 12.0f, t1 = (k + 1) / 12.0f;
            img::fill(c,
                      img::line({p.x + (q.x - p.x) * t0, p.y + (q.y - p.y) * t0},
                                {p.x + (q.x - p.x) * t1, p.y + (q.y - p.y) * t1}, 2.2f),
                      Color{0.95f, 0.85f, 0.6f, lit ? 0.7f : 0.35f});
        }
    }
    for (int i = 0; i < 5; ++i) {
        const Area& a = AREAS[i];
        // The marker sits 24 pixels above the centre and the name 20 below it, which keeps the two
        // apart where the roads meet.
        float cx = a.x + a.w / 2.0f, cy = a.y + a.h / 2.0f;
        // A base marker: a ring with the campaign's number.
        img::fill(c, img::ring(cx, cy - 24, 11, 8.5f, 40), lit ? AMBER : Color{0.6f, 0.6f, 0.6f, 0.8f});
        img::fill(c, img::ellipse(cx, cy - 24, 8.5f, 8.5f, 40), Color{0.05f, 0.07f, 0.1f, 0.85f});
        std::string num = std::to_string(i + 1);
        TextStyle st{FontFace::SANS_BOLD, 13, lit ? AMBER : Color{0.8f, 0.8f, 0.8f, 1}, Align::CENTRE, 0.8f};
        img::text(c, cx, cy - 19.5f, num, st);
        TextStyle name{FontFace::SANS_BOLD, 12, lit ? Color::hex(0xFFE6A0) : Color{0.85f, 0.85f, 0.85f, 1},
                       Align::CENTRE, 0.9f};
        if (lit) name.glow = 0.5f, name.glowColour = AMBER;
        img::text(c, cx, cy + 20, a.name, name);
    }
    if (lit)  // an amber frame around each area, so the selected one stands out
        for (const Area& a : AREAS) {
            img::Shape outer = img::roundRect(a.x + 2.0f, a.y + 2.0f, a.w - 4.0f, a.h - 4.0f, 8);
            img::Shape inner = img::roundRect(a.x + 4.0f, a.y + 4.0f, a.w - 8.0f, a.h - 8.0f, 6);
            // The inner outline is turned round so that it winds against the outer one and cuts a
            // hole. What remains is a band 2 pixels wide, from an inset of 2 to an inset of 4;
            // without the reversal a winding fill would cover the whole area.
            std::reverse(inner[0].begin(), inner[0].end());
            img::fill(c, outer + inner, Color{1.0f, 0.7f, 0.25f, 0.9f});
        }
    return c;
}

// Paints the menu background, the lit map and the seven buttons. The background carries the dim
// map, and the lit one is a separate picture of the same size, so a selected area can be shown by
// copying its box from one over the other.
void menu(const OutputDir& out) {
    if (out.wants("UI/Main/background.jpg")) {
        // Painted in the order backdrop, frame, map, plate, text, since later layers cover earlier
        // ones. The frame is 24 pixels larger than the map in both directions, which leaves a 12
        // pixel border around it.
        Canvas c = backdrop(800, 600, 3);
        // A framed window for the map, at (60, 35).
        img::bevel(c, img::roundRect(48, 23, MAP_W + 24, MAP_H + 24, 10), img::brushedMetal(Color::hex(0x3A4656), 5),
                   3.0f);
        c.draw(campaignMap(false), 60, 35);
        // The button column's backing plate, down past the row of command buttons
        // the game draws at y 498 to 528.
        img::bevel(c, img::roundRect(486, 24, 288, 516, 12), img::brushedMetal(Color::hex(0x1E2630), 6), 3.0f, 0.7f);
        TextStyle title{FontFace::SANS_BOLD, 58, Color::hex(0xE8ECF0), Align::LEFT, 0.9f, 0.35f, AMBER};
        img::text(c, 362, 588, "BULWARK", title);
        // The hint goes under the map, below the row of setup choices the game draws
        // at y 526 to 552.
        TextStyle sub{FontFace::SANS, 13, Color::hex(0xA8B4C0), Align::LEFT, 0.8f};
        img::text(c, 62, 572, "Click a region to choose it,", sub);
        img::text(c, 62, 588, "click it again to start.", sub);
        out.jpeg("UI/Main/background.jpg", img::flatten(c, Color::hex(0)), 92, false);
    }
    if (out.wants("UI/Main/campaign_sel.jpg"))
        out.jpeg("UI/Main/campaign_sel.jpg", img::flatten(campaignMap(true), Color::hex(0)), 92, false);

    // Buttons: two frames of 260 x 56 side by side, normal and highlighted.
    struct Button {
        // Name without folder or extension; the loop below adds both.
        const char* file;
        const char* label;
        // True for buttons that carry a track, which makes the picture one band taller and moves
        // the label up.
        bool slider;
    } buttons[7] = {{"btn00", "Resume mission", false},
                    {"btn01", "Start campaign", false},
                    {"btn02", "Gamma", true},
                    {"btn03", "Sound volume", true},
                    {"btn04", "Music volume", true},
                    {"btn05", "Credits", false},
                    {"btn06", "Quit", false}};
    // FACE is four times BAND, so on a slider the face fills the first four bands and the fifth is
    // free for the track parts. The preview relies on this when it takes a fifth of the height as
    // a band.
    const int W = 260, FACE = 56, BAND = 14;
    for (const Button& b : buttons) {
        std::string rel = std::string("UI/Main/") + b.file + ".bmp";
        if (!out.wants(rel)) continue;
        // A slider is 5 * 14 = 70 pixels high and a plain button 56.
        int height = b.slider ? 5 * BAND : FACE;
        Canvas c(2 * W, height);
        for (int hl = 0; hl < 2; ++hl) {
            // Frame 0 starts at x 0 and the highlighted one at x 260. The reader finds the second
            // frame by halving the picture's width.
            float x0 = float(hl * W);
            Color face = hl ? Color::hex(0x4A5E78) : Color::hex(0x2E3A4A);
            // The orange shape goes down first and is 2 pixels larger on each side than the face
            // painted over it, so just a thin rim of it shows.
            if (hl) img::fill(c, img::roundRect(x0 + 1, 1, W - 2, FACE - 2, 12), Color{1.0f, 0.65f, 0.2f, 1});
            img::bevel(c, img::roundRect(x0 + 3, 3, W - 6, FACE - 6, 10), img::brushedMetal(face, 7 + uint32_t(hl)),
                       2.5f);
            TextStyle st{FontFace::SANS_BOLD, 19, hl ? Color::hex(0xFFE2A8) : Color::hex(0xD8DEE6), Align::CENTRE,
                         0.9f};
            if (hl) st.glow = 0.45f, st.glowColour = AMBER;
            // On a slider the label sits higher, at 24 instead of 35, to leave room for the slot
            // below it.
            img::text(c, x0 + W / 2.0f, b.slider ? 24.0f : 35.0f, b.label, st);
            // The slot is slightly larger than the 160 x 14 track that is laid over it at (50,
            // 28): 2 pixels wider at each end and 1 pixel higher at top and bottom.
            if (b.slider)  // the slot the track sits in
                img::fill(c, img::roundRect(x0 + 48, 27, 164, 16, 4), Color::hex(0x10141A));
        }
        if (b.slider) {
            // Fifth band: the empty track with its arrows, then the filling strip.
            const int track = (W / 8) * 5;
            float y0 = 4.0f * BAND;
            img::fill(c, img::rect(0, y0, track, BAND), Color::hex(0x10141A));
            // The groove lies between the two arrow boxes and has the same inset of 3 pixels at
            // top and bottom as the filling strip, so the strip covers it neatly.
            img::bevel(
                c, img::roundRect(BAND + 1, y0 + 3, track - 2 * BAND - 2, BAND - 6, 3),
                [](float, float) { return Color::hex(0x242C36); }, 1.0f);
            for (int side = 0; side < 2; ++side) {
                // Side 0 is the left end and side 1 the right end, at 160 - 14 = 146. The arrows
                // point outwards.
                float ax = side ? track - BAND : 0;
                img::bevel(c, img::roundRect(ax + 1, y0 + 1, BAND - 2, BAND - 2, 3),
                           img::brushedMetal(Color::hex(0x5A6C82), 9), 1.2f);
                float m = ax + BAND / 2.0f, my = y0 + BAND / 2.0f;
                img::fill(c,
                          side ? img::polygon({{m - 2.5f, my - 4}, {m + 3, my}, {m - 2.5f, my + 4}})
                               : img::polygon({{m + 2.5f, my - 4}, {m - 3, my}, {m + 2.5f, my + 4}}),
                          Color::hex(0xFFD080));
            }
            // The strip takes the rest of the fifth band, 520 - 160 = 360 pixels. A full slider
            // needs 160 - 2 * 14 = 132 of them, so any setting can be cut from its left end.
            img::bevel(
                c, img::rect(track, y0 + 3, 2 * W - track, BAND - 6),
                [](float x, float) {
                    // The sine swings the mix between 0 and 1 and repeats about every 21 pixels,
                    // which gives the strip its soft orange and yellow stripes.
                    return img::mix(Color::hex(0xFF8A20), Color::hex(0xFFD060), 0.5f + 0.5f * std::sin(x * 0.3f));
                },
                1.0f);
        }
        // The corners outside the rounded face are left unpainted and become the magenta key, so
        // the menu background shows through there. The dark colour is passed along as the backing
        // for the flattening.
        out.bmp(rel, img::flattenKeyed(c, MAGENTA, Color::hex(0x1A2028)));
    }
}

// --- help and credits -------------------------------------------------------

void screens(const OutputDir& out) {
    if (out.wants("UI/help_bk.jpg")) {
        Canvas c = backdrop(800, 600, 11);
        TextStyle h1{FontFace::SANS_BOLD, 40, Color::hex(0xE8ECF0), Align::CENTRE, 0.9f, 0.3f, AMBER};
        img::text(c, 400, 62, "HOW TO PLAY", h1);
        TextStyle head{FontFace::SANS_BOLD, 18, AMBER, Align::LEFT, 0.8f};
        TextStyle body{FontFace::SANS, 15, Color::hex(0xD0D8E0), Align::LEFT, 0.8f};
        img::bevel(c, img::roundRect(40, 90, 350, 290, 10), img::brushedMetal(Color::hex(0x1E2630), 12), 2.5f, 0.6f);
        img::bevel(c, img::roundRect(410, 90, 350, 290, 10), img::brushedMetal(Color::hex(0x1E2630), 13), 2.5f, 0.6f);
        img::text(c, 60, 122, "Controls", head);
        const char* controls[][2] = {{"Arrow keys", "drive and turn"},
                                     {"SPACE", "fire"},
                                     {"1 - 5", "choose a weapon"},
                                     {"F1", "this help"},
                                     {"ESC", "the menu (resume later)"},
                                     {"F11", "frame rate"},
                                     {"F12", "quit the game"}};
        // Copied from the body style so that size, alignment and the remaining settings stay equal
        // and the two columns line up.
        TextStyle key = body;
        key.face = FontFace::SANS_BOLD;
        key.colour = Color::hex(0xE8ECF0);
        // The count is written by hand while the table takes its size from its rows, so a new row
        // also needs a new count here.
        for (int i = 0; i < 7; ++i) {
            img::text(c, 60, 152 + 30.0f * i, controls[i][0], key);
            img::text(c, 170, 152 + 30.0f * i, controls[i][1], body);
        }
        img::text(c, 430, 122, "Missions", head);
        const char* rules[] = {"Meet the objective of the briefing:", "destroy all enemies, all buildings,",
                               "the marked targets, or collect",      "every item. Some missions then want",
                               "you on a portal to teleport out.",    "Green markers show marked targets.",
                               "Items refill weapons and the shield."};
        for (int i = 0; i < 7; ++i) img::text(c, 430, 152 + 30.0f * i, rules[i], body);
        img::text(c, 60, 418, "Pick-ups", head);
        const char* names[7] = {"Cannon", "Missiles", "Blaster", "Disruptor", "Shield", "Infocube", "Crystal"};
        TextStyle small{FontFace::SANS_BOLD, 13, Color::hex(0xD0D8E0), Align::CENTRE, 0.8f};
        for (int i = 0; i < 7; ++i) {
            // Left edge of a 42 pixel picture. The well starts 8 pixels before it and is 42 + 2 *
            // 8 = 58 wide, and the name is centred at x + 21. No pickup is painted here, just its
            // empty well.
            float x = 80 + 100.0f * i;
            img::bevel(
                c, img::roundRect(x - 8, 422, 58, 58, 8), [](float, float) { return Color::hex(0x121820); }, 2.0f,
                -0.8f);
            img::text(c, x + 21, 500, names[i], small);
        }
        TextStyle foot{FontFace::SANS, 15, Color::hex(0x90A0B0), Align::CENTRE, 0.8f};
        img::text(c, 400, 560, "Press SPACE or ESC to return", foot);
        out.jpeg("UI/help_bk.jpg", img::flatten(c, Color::hex(0)), 92, false);
    }
    if (out.wants("Screens/credits.jpg")) {
        // A different seed from the menu and help screens, so the clouds of the backdrop differ.
        Canvas c = backdrop(800, 600, 21);
        TextStyle title{FontFace::SANS_BOLD, 72, Color::hex(0xE8ECF0), Align::CENTRE, 0.9f, 0.35f, AMBER};
        img::text(c, 400, 150, "BULWARK", title);
        TextStyle head{FontFace::SANS_BOLD, 18, AMBER, Align::CENTRE, 0.8f};
        TextStyle body{FontFace::SANS, 16, Color::hex(0xD0D8E0), Align::CENTRE, 0.8f};
        const char* lines[][2] = {{"Game and engine", "The Bulwark team, on the Kestrel engine"},
                                  {"Published by", "Arven"},
                                  {"Pictures, sounds, music and maps", "Made in code from the game's own sources"},
                                  {"Text", "DejaVu fonts"}};
        // Pairs are 70 pixels apart with the value 26 below its heading. The last value lands at
        // 256 + 210 = 466, clear of the closing line at 560.
        for (int i = 0; i < 4; ++i) {
            img::text(c, 400, 230 + 70.0f * i, lines[i][0], head);
            img::text(c, 400, 256 + 70.0f * i, lines[i][1], body);
        }
        TextStyle foot{FontFace::SANS, 14, Color::hex(0x8090A0), Align::CENTRE, 0.8f};
        img::text(c, 400, 560, "Press any key", foot);
        out.jpeg("Screens/credits.jpg", img::flatten(c, Color::hex(0)), 92, false);
    }
}

// --- the mission panel ------------------------------------------------------

// A weapon icon, 60 x 60: the pickup's picture on a round plate with the
// weapon's number.
Canvas weaponIcon(int w, bool lit) {
    Canvas c(60, 60);
    // The whole square is filled, corners included, so a lit icon copied over the dim one in the
    // panel replaces it completely and needs no colour key.
    c.fill(lit ? Color::hex(0x1A2430) : Color::hex(0x10151C));
    img::bevel(
        c, img::roundRect(2, 2, 56, 56, 8),
        [=](float, float) { return lit ? Color::hex(0x2A3C52) : Color::hex(0x18202A); }, 2.0f);
    if (lit) img::fill(c, img::ring(30, 30, 28, 26, 48), Color{1.0f, 0.65f, 0.2f, 0.9f});
    Canvas pic;
    if (w == 0) {  // the gun has no pickup: a bullet drawn here
        pic = Canvas(42, 42);
        img::fill(pic, img::roundRect(17, 9, 8, 22, 3.5f), Color::hex(0xD8A040));
        img::fill(pic, img::ellipse(21, 12, 4, 5, 24), Color::hex(0xF0D090));
        img::fill(pic, img::rect(16, 29, 10, 4), Color::hex(0x8A6A30));
    } else {
        // Weapon 0 has no pickup, so weapon w uses picture w - 1. A valid w is therefore 0 to 4,
        // as in the panel's five slots.
        pic = itemFrame(w - 1, 3, 1.05f);
    }
    // The 42 pixel picture is centred across the 60 pixel icon, with 9 on either side. An unlit
    // weapon is drawn at 45% strength so that the dark plate shows through.
    c.draw(pic, 9, 7, lit ? 1.0f : 0.45f);
    std::string num = std::to_string(w + 1);
    TextStyle st{FontFace::SANS_BOLD, 12, lit ? AMBER : Color::hex(0x6A7888), Align::LEFT, 0.9f};
    img::text(c, 6, 55, num, st);
    return c;
}

// The side view of a tank: the hit point gauge's picture (164 x 52).
void sideTank(Canvas& c, float x0, float y0, Color body, Color light) {
    // Built from back to front: track, wheels, hull, turret and barrel. Later parts hide the
    // joints of the earlier ones, so the order must stay.
    img::bevel(
        c, img::roundRect(x0 + 8, y0 + 30, 148, 16, 8), [=](float, float) { return body * 0.6f; }, 2.0f);
    for (int k = 0; k < 7; ++k) img::fill(c, img::ring(x0 + 20 + k * 20.7f, y0 + 38, 6, 3.2f, 24), light * 0.9f);
    // The hull shades from light at its top edge, y0 + 18, to the body colour 12 pixels lower. The
    // y passed to the function is a canvas position, which is why y0 is taken off.
    img::bevel(
        c, img::polygon({{x0 + 4, y0 + 30}, {x0 + 24, y0 + 18}, {x0 + 146, y0 + 18}, {x0 + 160, y0 + 30}}),
        [=](float, float y) { return img::mix(light, body, (y - y0 - 18) / 12); }, 2.0f);
    img::bevel(
        c, img::polygon({{x0 + 52, y0 + 18}, {x0 + 62, y0 + 6}, {x0 + 104, y0 + 6}, {x0 + 112, y0 + 18}}),
        [=](float, float) { return light; }, 2.0f);
    img::bevel(
        c, img::rect(x0 + 104, y0 + 9, 56, 5), [=](float, float) { return body; }, 1.2f);
}

// Paints the four pictures of the mission panel: the background with its gauges empty, the lit
// weapon icons, the filled gauges and the digits. The last three are cut up and laid over the
// background, so the positions in them have to agree.
void panel(const OutputDir& out) {
    const char* WEAPONS[5] = {"GUN", "CANNON", "MISSILE", "BLASTER", "DISRUPT"};
    if (out.wants("UI/Panel/panel.jpg")) {
        Canvas c(210, 600);
        img::bevel(c, img::rect(0, 0, 210, 600), img::brushedMetal(Color::hex(0x2A323E), 31), 4.0f, 0.8f);
        // Gauge window: shield bars around the tank gauge.
        img::bevel(
            c, img::roundRect(8, 8, 194, 193, 10), [](float, float) { return Color::hex(0x0C1016); }, 2.5f, -0.8f);
        // The gauges' empty look: dim bars and a dim tank.
        for (int k = 0; k < 12; ++k) {
            // Twelve bars at a step of 15.3; the last begins at 14 + 11 * 15.3 = 182.3 and ends
            // inside the window.
            float y = 14 + k * 15.3f;
            img::fill(c, img::roundRect(14, y, 8, 12, 2), Color::hex(0x16263A));
            img::fill(c, img::roundRect(188, y, 8, 12, 2), Color::hex(0x16263A));
        }
        // The dim tank is the same drawing as the filled one in panel_tank.bmp, so a partly filled
        // gauge still shows the whole outline. Its box ends at y 73 + 52 = 125, the line the fill
        // rises from.
        sideTank(c, 23, 73, Color::hex(0x14241A), Color::hex(0x1E3426));
        TextStyle lab{FontFace::SANS_BOLD, 11, Color::hex(0x7A8898), Align::CENTRE, 0.8f};
        img::text(c, 105, 40, "SHIELD", lab);
        img::text(c, 105, 150, "ARMOUR", lab);
        // Weapon slots: icon wells, names and number displays.
        TextStyle name{FontFace::SANS_BOLD, 10, Color::hex(0xA8B4C2), Align::LEFT, 0.8f};
        for (int w = 0; w < 5; ++w) {
            // Slots are 70 pixels apart, and the icon's top left corner is at (20, y). The lit
            // icon is copied to exactly this spot, so both numbers are shared with the preview.
            float y = 230 + 70.0f * w;
            img::bevel(
                c, img::roundRect(16, y - 4, 178, 68, 8), [](float, float) { return Color::hex(0x1A2029); }, 2.0f,
                -0.6f);
            c.draw(weaponIcon(w, false), 20, int(y));
            img::text(c, 84, y + 33, WEAPONS[w], name);
            // The display well holds two digit cells of 20 x 25 with a margin of 4 pixels on all
            // four sides.
            img::fill(c, img::roundRect(136, y + 13, 48, 33, 4), Color::hex(0x0A0E0C));
            // The first weapon shows a fixed sign painted into the background. The other wells
            // stay blank, for digits drawn over them.
            if (w == 0) {
                TextStyle inf{FontFace::SANS_BOLD, 22, Color::hex(0x5A9A6A), Align::CENTRE, 0.6f};
                img::text(c, 160, y + 38, "\xE2\x88\x9E", inf);
            }
        }
        TextStyle brand{FontFace::SANS_BOLD, 13, Color::hex(0x5A6878), Align::CENTRE, 0.8f};
        img::text(c, 105, 592, "BULWARK", brand);
        out.jpeg("UI/Panel/panel.jpg", img::flatten(c, Color::hex(0)), 93, false);
    }
    if (out.wants("UI/Panel/icons.jpg")) {
        Canvas c(60, 300);
        // The lit icons are stacked in weapon order, so weapon w is the 60 pixel square starting
        // at y = 60 * w.
        for (int w = 0; w < 5; ++w) c.draw(weaponIcon(w, true), 0, w * 60);
        out.jpeg("UI/Panel/icons.jpg", img::flatten(c, Color::hex(0)), 94, true);
    }
    if (out.wants("UI/Panel/panel_tank.bmp")) {
        // Rows 0-51: the tank that fills up with hit points; rows 52-236: the shield
        // bars, which fill from the bottom and leave the tank's window open.
        Canvas c(186, 237);
        sideTank(c, 0, 0, Color::hex(0x2E8A44), Color::hex(0x6AE08A));
        for (int k = 0; k < 12; ++k) {
            float y = 52 + 2 + k * 15.3f;
            // The top bar is the palest and the bottom one the deepest blue: k / 11 runs from 0 to
            // exactly 1 over the twelve bars.
            Color bar = img::mix(Color::hex(0x70D0FF), Color::hex(0x2A70E0), k / 11.0f);
            img::bevel(
                c, img::roundRect(12, y, 8, 12, 2), [=](float, float) { return bar; }, 1.0f);
            img::bevel(
                c, img::roundRect(174, y, 8, 12, 2), [=](float, float) { return bar; }, 1.0f);
        }
        out.bmp("UI/Panel/panel_tank.bmp", img::flattenKeyed(c, MAGENTA, Color::hex(0x0C1016)));
    }
    if (out.wants("UI/Panel/digits.jpg")) {
        // Seven-segment style digits on a dark, not quite black, display (drawn with
        // black as the colour key, so the cell itself stays visible).
        Canvas c(200, 50);
        for (int row = 0; row < 2; ++row)
            for (int d = 0; d < 10; ++d) {
                float x0 = d * 20.0f, y0 = row * 25.0f;
                // Row 0 is the bright amber set for the selected weapon, row 1 the dim green one
                // for the others. Digit d starts at x = 20 * d.
                img::fill(c, img::rect(x0, y0, 20, 25), Color::hex(row ? 0x0E1410 : 0x1A1408));
                // A one-character string with its closing zero, since the text call takes a string
                // and not a single character.
                char s[2] = {char('0' + d), 0};
                Color col = row ? Color::hex(0x4A8A5A) : Color::hex(0xFFC040);
                // The glow is switched off for the dim row, which makes the selected weapon's
                // number stand out.
                TextStyle st{FontFace::MONO_BOLD, 21, col, Align::CENTRE, 0.0f, row ? 0.0f : 0.6f, col};
                img::text(c, x0 + 10, y0 + 20, s, st);
            }
        out.jpeg("UI/Panel/digits.jpg", img::flatten(c, Color::hex(0)), 95, true);
    }
}

}  // namespace

// The groups don't depend on one another, so their order doesn't affect the pictures.
void makeUi(const OutputDir& out) {
    menu(out);
    screens(out);
    panel(out);
}

}  // namespace pictures
