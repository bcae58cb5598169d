/*
 * Draws the sprite sheets of the players' and enemies' tanks from tables of designs. Each design
 * becomes an ordered list of relief parts, from the running gear up to the weapon head, and the
 * list is rendered anew for each direction, since the light stays fixed while the tank turns. The
 * frames and one soft shadow per direction are flattened onto the key colour and saved through
 * OutputDir. When previews are on, first frames are also collected in a shared gallery canvas,
 * which has to be sized before the first sheet is drawn.
 */
#include "pictures/tanks.h"

#include <cmath>
#include <string>

#include "image/noise.h"
#include "pictures/relief.h"

namespace pictures {
namespace {

using img::Color;
using img::Shape;
using img::Vec2;

// Has to equal the default ReliefOptions::size, which makeSheet leaves untouched; frames of
// another size would not fit the grid.
constexpr int FRAME = 42;
constexpr float C = 21.0f;  // centre of a frame
using img::PI;

// HEX is a rectangle with its four corners cut, so its outline has eight sides.
enum HullShape { BOX, WEDGE, HEX, ROUNDED, ARROW };
enum TurretShape { ROUND, SQUARE, HEXAGON, LONG, DOME };
// BRAKE is one barrel with a wider block at the muzzle. The two SHORT kinds get their own length
// rule in addBarrels, without the share of the turret radius that the others add.
enum Barrel { NO_BARREL, SINGLE, TWIN, BRAKE, SHORT, TWIN_SHORT };
enum Emitter { NO_EMITTER, BLASTER, HEAVY_BLASTER, DISRUPTOR, RIPPER };
enum Camo { PLAIN, BLOTCHES, STRIPE, HAZARD };

// One tank, measured in pixels of the finished frame, facing up (towards smaller y) and centred on
// (C, C). Shaders that need a Design capture a copy, so a temporary one, such as the result of
// secondPlayer, is fine.
struct Design {
    // Colours are 0xRRGGBB. The accent paints the markings and a ripper's hub; the track colour
    // also serves for a hovering machine's skirt.
    uint32_t hull, accent, track, turret;
    HullShape hullShape;
    float hullW, hullL;
    float trackW, trackL;  // trackW 0: a hovering machine with a skirt and fans
    TurretShape turretShape;
    // turretR is half the turret's width for most shapes; turretY shifts its centre towards the
    // rear, and barrels, pods and weapon heads move with it.
    float turretR, turretY;
    Barrel barrel;
    // The barrel starts at the turret's centre, so part of this length is hidden under the turret.
    float barrelLen, barrelW;
    int pods;  // missile pods beside the turret: 0, 1 (two tubes) or 2 (three)
    // BLASTER and HEAVY_BLASTER place their lights by the length rule of SINGLE and TWIN barrels,
    // so a design should pair them with one of those.
    Emitter emitter;
    // Light colour of blasters and disruptors; a ripper's head is drawn without it.
    uint32_t glow;
    Camo camo;
};

// Player tanks: one blue family, growing in size and armament.
const Design PLAYER[5] = {
    {0x3F78B5, 0xE8C547, 0x2A2C30, 0x4A86C4, BOX, 17, 27, 7, 31, ROUND, 6.0f, 1, SINGLE, 16, 2.4f, 0, NO_EMITTER, 0,
     STRIPE},
    {0x3A70AE, 0xE8C547, 0x2A2C30, 0x4680C0, WEDGE, 19, 29, 7.5f, 33, SQUARE, 6.8f, 1, BRAKE, 17, 3.0f, 0, NO_EMITTER,
     0, STRIPE},
    {0x356AA8, 0xF0F0F0, 0x26282C, 0x427CBC, HEX, 20, 30, 8, 34, HEXAGON, 7.4f, 1, TWIN, 17, 2.3f, 0, NO_EMITTER, 0,
     STRIPE},
    {0x30649F, 0xF0F0F0, 0x25272B, 0x3D76B5, BOX, 21, 32, 8, 35, LONG, 7.4f, 2, BRAKE, 16, 3.2f, 1, NO_EMITTER, 0,
     STRIPE},
    {0x2B5C96, 0xE8C547, 0x222428, 0x3870B0, WEDGE, 22, 34, 8.5f, 37, ROUND, 8.6f, 1, BRAKE, 19, 3.6f, 2, NO_EMITTER, 0,
     STRIPE},
};

// The second player's tanks: the first player's, painted crimson so that the
// two are told apart at a glance (and from the rust and orange enemies).
Design secondPlayer(Design d, int model) {
    // Both tables are indexed by model, 0 to 4, in step with PLAYER. The design arrives by value,
    // so PLAYER itself stays blue.
    static constexpr uint32_t HULL[5] = {0xB8323C, 0xB02F39, 0xA82C36, 0xA02933, 0x982630};
    static constexpr uint32_t TURRET[5] = {0xCC4450, 0xC4404C, 0xBC3C48, 0xB43844, 0xAC3440};
    d.hull = HULL[model];
    d.turret = TURRET[model];
    d.accent = 0xF0F0F0;
    return d;
}

// Enemy kinds 14 to 32, each its own colour, hull, turret and weapon.
const Design ENEMY[19] = {
    /*14 gun*/ {0x9A7A48, 0x5E4426, 0x3A342C, 0xB08E58, BOX, 15, 24, 6, 27, ROUND, 5.4f, 1, SINGLE, 15, 2.1f, 0,
                NO_EMITTER, 0, BLOTCHES},
    /*15 cannon*/
    {0x6F7A3A, 0x3F4A22, 0x2E3024, 0x7B8742, WEDGE, 18, 28, 7, 31, SQUARE, 6.4f, 1, BRAKE, 17, 2.9f, 0, NO_EMITTER, 0,
     BLOTCHES},
    /*16 missile*/
    {0x9C8F5A, 0xB03A2E, 0x34322A, 0xA89A63, BOX, 19, 29, 7, 32, SQUARE, 5.8f, 2, SHORT, 11, 2.6f, 1, NO_EMITTER, 0,
     PLAIN},
    /*17 blaster*/
    {0x3E6B3A, 0x9ED36A, 0x262C24, 0x4A7A44, ROUNDED, 18, 27, 7, 30, DOME, 6.2f, 1, SINGLE, 14, 3.0f, 0, BLASTER,
     0x7CFF6A, BLOTCHES},
    /*18 fast blaster*/
    {0x2F4F3A, 0xD9E36A, 0x22281F, 0x3A5E46, ARROW, 16, 28, 6, 30, HEXAGON, 5.6f, 2, TWIN, 14, 2.0f, 0, BLASTER,
     0xB8FF4A, STRIPE},
    /*19 light*/
    {0x8A8F94, 0xD0532F, 0x2C2E31, 0x979CA1, ROUNDED, 13, 20, 5.5f, 23, ROUND, 4.4f, 1, SHORT, 12, 2.2f, 0, NO_EMITTER,
     0, STRIPE},
    /*20 cannon*/
    {0x8E4E2E, 0x3B2418, 0x302622, 0x9A5834, BOX, 19, 30, 7.5f, 33, ROUND, 7.0f, 1, BRAKE, 18, 3.0f, 0, NO_EMITTER, 0,
     BLOTCHES},
    /*21 heavy missile*/
    {0x4F5559, 0xC8402F, 0x26282A, 0x5A6165, HEX, 22, 33, 8.5f, 36, LONG, 7.4f, 2, BRAKE, 15, 3.4f, 2, NO_EMITTER, 0,
     STRIPE},
    /*22 cannon*/
    {0x3A3C40, 0xC23B30, 0x1F2023, 0x45484D, WEDGE, 18, 29, 7, 32, HEXAGON, 6.4f, 1, SINGLE, 18, 2.8f, 0, NO_EMITTER, 0,
     STRIPE},
    /*23 blaster*/
    {0x3B8C8C, 0xBFF5F0, 0x233030, 0x45A0A0, ROUNDED, 18, 28, 7, 31, DOME, 6.4f, 1, SINGLE, 14, 3.0f, 0, BLASTER,
     0x5AF2FF, PLAIN},
    /*24 ripper*/
    {0x2F2F31, 0xE9B824, 0x1C1C1E, 0x3A3A3D, BOX, 22, 33, 9, 36, SQUARE, 7.4f, 2, NO_BARREL, 0, 0, 0, RIPPER, 0xFFD24A,
     HAZARD},
    /*25 heavy blaster*/
    {0x7F9DB8, 0x46627E, 0x2E3338, 0x8EABC4, HEX, 21, 32, 8, 35, ROUND, 7.4f, 1, SINGLE, 15, 4.0f, 0, HEAVY_BLASTER,
     0x6FA8FF, BLOTCHES},
    /*26 ripper*/
    {0x5C6F86, 0xA9C3DE, 0x262C34, 0x687C94, ARROW, 19, 30, 7.5f, 33, HEXAGON, 6.4f, 2, NO_BARREL, 0, 0, 0, RIPPER,
     0x9FE0FF, STRIPE},
    /*27 armoured*/
    {0x5A4330, 0xB89A62, 0x262018, 0x654B36, BOX, 24, 35, 9.5f, 38, SQUARE, 8.4f, 2, TWIN_SHORT, 13, 2.6f, 0,
     NO_EMITTER, 0, BLOTCHES},
    /*28 ripper*/
    {0xC7692B, 0x3A3A3A, 0x2C2620, 0xD2763A, WEDGE, 19, 29, 7.5f, 32, ROUND, 6.4f, 1, NO_BARREL, 0, 0, 0, RIPPER,
     0xFFB060, HAZARD},
    /*29 blaster*/
    {0x6B4A8C, 0xE07AF0, 0x2A2233, 0x7A569E, HEX, 20, 30, 7.5f, 33, DOME, 6.8f, 1, TWIN, 14, 2.2f, 0, BLASTER, 0xF070F8,
     STRIPE},
    /*30 disruptor*/
    {0x8C1F24, 0x1E1E22, 0x1E1A1C, 0x9C2A2E, WEDGE, 25, 37, 10, 40, HEXAGON, 9.2f, 3, NO_BARREL, 0, 0, 0, DISRUPTOR,
     0xB080FF, STRIPE},
    /*31 hover*/
    {0xA8B0B8, 0x2F6FB0, 0x15171A, 0xB6BEC6, ROUNDED, 27, 32, 0, 0, ROUND, 6.4f, 2, BRAKE, 16, 2.8f, 0, NO_EMITTER, 0,
     STRIPE},
    /*32 hover*/
    {0xD8A930, 0x303030, 0x15171A, 0xE2B640, ROUNDED, 27, 33, 0, 0, SQUARE, 6.2f, 2, SHORT, 11, 2.6f, 1, NO_EMITTER, 0,
     HAZARD},
};

// The colour is converted once and held by value, so the returned shader can outlive this call.
std::function<Color(float, float)> flat(uint32_t rgb) {
    Color c = Color::hex(rgb);
    return [c](float, float) { return c; };
}

// Hull paint with wear and the design's markings, in local coordinates.
std::function<Color(float, float)> hullPaint(const Design& d, uint32_t seed) {
    // The capture by value copies the whole design as well as the two colours, so the shader stays
    // valid after the caller's Design is gone.
    Color base = Color::hex(d.hull), accent = Color::hex(d.accent);
    return [=](float u, float v) {
        // Wear depends only on position and seed, so it stays fixed on the hull from frame to
        // frame and in all four directions.
        float wear = img::fbm(u * 0.35f, v * 0.35f, 3, seed);
        Color c = base * (0.86f + 0.26f * wear);
        switch (d.camo) {
            case BLOTCHES:
                // The other seed and the coarser scale keep the blotches from following the wear
                // pattern.
                if (img::fbm(u * 0.16f + 3, v * 0.16f, 2, seed + 7) > 0.56f) c = img::mix(c, accent, 0.75f);
                break;
            case STRIPE:
                if (std::fabs(u - C) < 1.3f && v > C - d.hullL / 2 + 2) c = img::mix(c, accent, 0.85f);
                break;
            case HAZARD: {
                // Diagonal bands, 3 painted out of every 6, limited to the last 6 units at the
                // rear. The added 100 keeps fmod's argument positive, as fmod returns negative
                // values for negative input.
                float band = std::fmod(u + v + 100.0f, 6.0f);
                if (v > C + d.hullL / 2 - 6 && band < 3.0f) c = img::mix(c, accent, 0.9f);
                break;
            }
            default: break;
        }
        return c;
    };
}

Shape hullShape(const Design& d) {
    float w = d.hullW, l = d.hullL, x0 = C - w / 2, y0 = C - l / 2, x1 = C + w / 2, y1 = C + l / 2;
    switch (d.hullShape) {
        case BOX: return img::roundRect(x0, y0, w, l, 2.0f);
        // The nose is 3 narrower on each side and widens to full width over the first 6 units; the
        // rear corners are cut by 1.
        case WEDGE:
            return img::polygon({{x0 + 3, y0},
                                 {x1 - 3, y0},
                                 {x1, y0 + 6},
                                 {x1, y1 - 1},
                                 {x1 - 1, y1},
                                 {x0 + 1, y1},
                                 {x0, y1 - 1},
                                 {x0, y0 + 6}});
        case HEX:
            return img::polygon({{x0 + 4, y0},
                                 {x1 - 4, y0},
                                 {x1, y0 + 4},
                                 {x1, y1 - 4},
                                 {x1 - 4, y1},
                                 {x0 + 4, y1},
                                 {x0, y1 - 4},
                                 {x0, y0 + 4}});
        // The shorter side sets the radius: a 27 by 32 deck gets 27 * 0.32 = 8.64.
        case ROUNDED: return img::roundRect(x0, y0, w, l, std::min(w, l) * 0.32f);
        // The tip lies on the centre line and the shoulders 30% of the length behind it.
        case ARROW: return img::polygon({{C, y0}, {x1, y0 + l * 0.3f}, {x1, y1}, {x0, y1}, {x0, y0 + l * 0.3f}});
    }
    // Reached only with a value outside the enum; the tank would then have no hull outline.
    return {};
}

Shape turretShape(const Design& d) {
    float r = d.turretR, cy = C + d.turretY;
    switch (d.turretShape) {
        case ROUND: return img::ellipse(C, cy, r, r, 40);
        case SQUARE: return img::roundRect(C - r, cy - r, 2 * r, 2 * r, 2.2f);
        case HEXAGON: return img::regular(C, cy, r * 1.08f, 6, PI / 6);
        // Reaches 0.9 r forward but 1.4 r back, which gives the turret a bustle at the rear.
        case LONG: return img::roundRect(C - r * 0.85f, cy - r * 0.9f, r * 1.7f, r * 2.3f, 2.5f);
        case DOME: return img::ellipse(C, cy, r, r * 1.05f, 40);
    }
    return {};
}

// Two treads beside the hull; `frame` moves their links.
void addTreads(std::vector<Part>& parts, const Design& d, int frame) {
    // The phase is added to v in the shader, so the pattern moves towards the front as frames
    // advance.
    float phase = float(frame) * 0.8f;  // ten frames move the treads two links
    for (int side = -1; side <= 1; side += 2) {
        // Each tread reaches 1.2 under the hull so that no gap opens between them. With hullW 15
        // and trackW 6 the left tread spans 8.7 to 14.7, while the hull starts at 13.5.
        float x = side < 0 ? C - d.hullW / 2 - d.trackW + 1.2f : C + d.hullW / 2 - 1.2f;
        Part track;
        track.shape = img::roundRect(x, C - d.trackL / 2, d.trackW, d.trackL, 2.2f);
        Color rubber = Color::hex(d.track);
        track.albedo = [=](float u, float v) {
            // A link is 4 long, 1.3 of it a dark gap. Adding 400, a multiple of 4, keeps the
            // argument positive without shifting the pattern.
            float t = std::fmod(v + phase + 400.0f, 4.0f);
            float link = t < 1.3f ? 0.6f : 1.0f;
            // The outer 1.2 on both sides of the tread is brightened as a rim.
            float rim = std::fabs(u - (x + d.trackW / 2)) > d.trackW / 2 - 1.2f ? 1.25f : 1.0f;
            return rubber * (1.35f * link * rim);
        };
        // Uses the same expression as the colour above, so that the grooves lie exactly in the
        // dark gaps; change both together.
        track.detail = [=](float, float v) { return std::fmod(v + phase + 400.0f, 4.0f) < 1.3f ? -0.5f : 0.0f; };
        track.height = 3.0f;
        track.bevel = 0.8f;
        track.gloss = 0.15f;
        parts.push_back(track);
    }
}

// The skirt of a hovering machine: a dark rubber ring a little larger than the deck.
void addSkirt(std::vector<Part>& parts, const Design& d, uint32_t seed) {
    Part skirt;
    // Stands out 1.5 on each side: a deck of 27 by 32 gets a skirt of 30 by 35. addHull then
    // covers the middle, leaving the ring.
    skirt.shape = img::roundRect(C - d.hullW / 2 - 1.5f, C - d.hullL / 2 - 1.5f, d.hullW + 3, d.hullL + 3,
                                 std::min(d.hullW, d.hullL) * 0.4f);
    Color dark = Color::hex(d.track);
    skirt.albedo = [=](float u, float v) { return dark * (0.9f + 0.3f * img::fbm(u, v, 2, seed)); };
    skirt.height = 2.0f;
    skirt.bevel = 1.6f;
    skirt.gloss = 0.1f;
    parts.push_back(skirt);
}

// The painted hull with its engine deck grille across the rear.
void addHull(std::vector<Part>& parts, const Design& d, uint32_t seed) {
    Part hull;
    hull.shape = hullShape(d);
    hull.albedo = hullPaint(d, seed);
    hull.height = 6.0f;
    hull.bevel = 1.3f;
    hull.gloss = 0.35f;
    // Engine deck grille across the rear of the hull.
    const float rear = C + d.hullL / 2;
    // Grooves 0.6 deep, 0.7 wide and 1.6 apart, kept 3 away from the sides and 1.5 from the rear
    // edge. Only the height changes, so the slats show through the lighting alone.
    hull.detail = [=](float u, float v) {
        if (v > rear - 6.5f && v < rear - 1.5f && std::fabs(u - C) < d.hullW / 2 - 3.0f)
            return std::fmod(v + 100.0f, 1.6f) < 0.7f ? -0.6f : 0.0f;
        return 0.0f;
    };
    parts.push_back(hull);
}

// Two ducted fans at the rear of a hovering machine, turning with `frame`.
void addFans(std::vector<Part>& parts, const Design& d, int frame) {
    const float rear = C + d.hullL / 2;
    // Three blades repeat every third of a turn.
    float angle = float(frame) * (2 * PI / 3) / 10.0f;
    for (int side = -1; side <= 1; side += 2) {
        // With hullW 27 the centres lie 7.29 from the middle, so the ducts, 4.3 in radius, neither
        // touch each other nor reach the deck's edge.
        float fx = C + side * d.hullW * 0.27f, fy = rear - 6.0f;
        Part duct;
        duct.shape = img::ellipse(fx, fy, 4.3f, 4.3f, 28);
        duct.albedo = flat(0x202226);
        duct.height = 5.5f;
        duct.bevel = 0.7f;
        parts.push_back(duct);
        Part blades;
        // The shape starts empty and the loop joins three blades into it, which makes them one
        // part with one relief.
        blades.shape = {};
        for (int b = 0; b < 3; ++b) {
            // Multiplying by side turns the two fans in opposite directions.
            float a = angle * side + b * 2 * PI / 3;
            Vec2 tip{fx + 3.6f * std::cos(a), fy + 3.6f * std::sin(a)};
            blades.shape = blades.shape + img::line({fx, fy}, tip, 1.5f);
        }
        blades.albedo = flat(0x9AA2AA);
        // Slightly lower than the duct, which in turn is lower than the hull, so the fan looks
        // sunk into the deck.
        blades.height = 5.2f;
        blades.bevel = 0.4f;
        blades.gloss = 0.6f;
        parts.push_back(blades);
    }
}

// The front glacis: a lighter plate with a cast edge (an arrow hull has none).
void addGlacis(std::vector<Part>& parts, const Design& d) {
    const float front = C - d.hullL / 2;
    Part glacis;
    // The plate starts 1 behind the front and 3 in from the sides, which is just where the cut
    // corners of a HEX hull have widened enough to hold it.
    glacis.shape = img::rect(C - d.hullW / 2 + 3.0f, front + 1.0f, d.hullW - 6.0f, 3.0f);
    Color plate = Color::hex(d.hull) * 1.12f;
    glacis.albedo = [=](float, float) { return plate; };
    glacis.height = 6.6f;
    glacis.bevel = 0.6f;
    glacis.gloss = 0.5f;
    // The point of an ARROW hull is too narrow at the front for a plate of this width.
    if (d.hullShape != ARROW) parts.push_back(glacis);
}

// Missile pods beside the turret, their warheads showing at the front.
void addPods(std::vector<Part>& parts, const Design& d) {
    if (d.pods > 0) {
        int tubes = d.pods == 1 ? 2 : 3;
        // Two tubes give a pod of 5.6 by 8, three give 7.8 by 10.
        float podW = tubes * 2.2f + 1.2f, podL = d.pods == 1 ? 8.0f : 10.0f;
        for (int side = -1; side <= 1; side += 2) {
            // Both pods keep a gap of 0.2 to the turret's radius, the left one measured from its
            // right edge.
            float px = side < 0 ? C - d.turretR - podW - 0.2f : C + d.turretR + 0.2f;
            float py = C + d.turretY - podL / 2 - 1.0f;
            Part pod;
            pod.shape = img::roundRect(px, py, podW, podL, 1.0f);
            // These two accents belong to enemies 16 and 21, whose pods get a drab colour of their
            // own; other pods match the turret. Changing either accent in the table also changes
            // the pods.
            pod.albedo = flat(d.accent == 0xB03A2E || d.accent == 0xC8402F ? 0x5A5C52 : d.turret);
            pod.height = 9.0f;
            pod.bevel = 0.7f;
            parts.push_back(pod);
            for (int t = 0; t < tubes; ++t) {
                Part tip;
                // Tubes are 2.2 apart with 1.7 left at both ends: in a pod 5.6 wide the tips sit
                // at 1.7 and 3.9.
                tip.shape = img::ellipse(px + 1.7f + t * 2.2f, py + 1.6f, 0.95f, 0.95f, 12);
                tip.albedo = flat(t % 2 ? 0xF2F2EA : 0xD8402F);
                tip.height = 9.6f;
                tip.bevel = 0.3f;
                tip.gloss = 0.8f;
                parts.push_back(tip);
            }
        }
    }
}

// Barrels, drawn before the turret so that the turret covers their roots.
void addBarrels(std::vector<Part>& parts, const Design& d) {
    // A share of the turret's colour is mixed in, so the metal suits each design.
    const Color metal = img::mix(Color::hex(0x4A4E55), Color::hex(d.turret), 0.35f);
    auto barrel = [&](float x, float len, float w) {
        Part b;
        // Runs from the turret's centre forward. Enemy 14 has a centre at y = 22 and a length of
        // 15 + 0.4 * 5.4 = 17.16, so its muzzle lies at 4.84 and about 11.8 shows in front of the
        // turret.
        b.shape = img::rect(x - w / 2, C + d.turretY - len, w, len);
        b.albedo = [metal](float u, float) {
            return metal * (0.85f + 0.3f * img::clamp01(1.0f - std::fabs(u - C) * 0.0f));
        };
        b.height = 9.0f;
        b.bevel = 0.6f;
        b.gloss = 0.6f;
        parts.push_back(b);
    };
    float y0 = C + d.turretY;
    switch (d.barrel) {
        case SINGLE: barrel(C, d.barrelLen + d.turretR * 0.4f, d.barrelW); break;
        case TWIN:
            // addWeaponHead repeats the offset of 1.9 for its glowing tips, so the two places have
            // to agree.
            barrel(C - 1.9f, d.barrelLen + d.turretR * 0.4f, d.barrelW);
            barrel(C + 1.9f, d.barrelLen + d.turretR * 0.4f, d.barrelW);
            break;
        case BRAKE: {
            barrel(C, d.barrelLen + d.turretR * 0.4f, d.barrelW);
            Part brake;
            // Has to repeat the length passed to barrel() above, so that the block sits flush with
            // the muzzle.
            float top = y0 - d.barrelLen - d.turretR * 0.4f;
            brake.shape = img::rect(C - d.barrelW / 2 - 1.0f, top, d.barrelW + 2.0f, 2.6f);
            brake.albedo = flat(0x3A3C40);
            brake.height = 9.6f;
            brake.bevel = 0.4f;
            parts.push_back(brake);
            break;
        }
        case SHORT: barrel(C, d.barrelLen, d.barrelW); break;
        case TWIN_SHORT:
            barrel(C - 2.4f, d.barrelLen + 2, d.barrelW);
            barrel(C + 2.4f, d.barrelLen + 2, d.barrelW);
            break;
        // NO_BARREL adds nothing; those designs get their weapon from addWeaponHead.
        default: break;
    }
}

// The turret, with a hatch and periscope unless it carries a disruptor.
void addTurret(std::vector<Part>& parts, const Design& d, uint32_t seed) {
    const float y0 = C + d.turretY;
    Part turret;
    turret.shape = turretShape(d);
    Color tc = Color::hex(d.turret);
    turret.albedo = [=](float u, float v) {
        // Other offsets and another seed than the hull's keep the two wear patterns from matching.
        return tc * (1.0f + 0.2f * img::fbm(u * 0.4f + 9, v * 0.4f, 2, seed + 3));
    };
    turret.height = 11.0f;
    turret.bevel = 1.6f;
    turret.gloss = d.turretShape == DOME ? 0.9f : 0.45f;
    parts.push_back(turret);

    // Hatch and periscope on the turret.
    Part hatch;
    // Sits left of the centre and towards the rear, scaled with the radius so that it stays on
    // turrets of any size.
    hatch.shape = img::ellipse(C - d.turretR * 0.35f, y0 + d.turretR * 0.35f, d.turretR * 0.32f, d.turretR * 0.32f, 20);
    Color hatchColour = Color::hex(d.turret) * 0.62f;
    hatch.albedo = [=](float, float) { return hatchColour; };
    hatch.height = 11.8f;
    hatch.bevel = 0.5f;
    hatch.gloss = 0.5f;
    // A disruptor's glowing core takes up the middle of the turret, where it would overlap the
    // hatch.
    if (d.emitter != DISRUPTOR) parts.push_back(hatch);
}

// A ripper's launcher arm with a toothed disc at its front.
void addRipperHead(std::vector<Part>& parts, const Design& d, int frame) {
    const float y0 = C + d.turretY;
    Part arm;
    // Ends at the turret's centre and is added after the turret, so it lies visibly across the
    // front half even though its height is lower.
    arm.shape = img::roundRect(C - 2.2f, y0 - d.turretR - 6.0f, 4.4f, d.turretR + 6.0f, 1.0f);
    arm.albedo = flat(0x3C3E42);
    arm.height = 9.2f;
    arm.bevel = 0.6f;
    parts.push_back(arm);
    Part disc;
    // The disc's centre is half a unit beyond the arm's end. For enemy 24 that is 23 - 7.4 - 6.5 =
    // 9.1, and the teeth reach up to 4.5.
    float dy = y0 - d.turretR - 6.5f;
    disc.shape = img::star(C, dy, 4.6f, 3.3f, 8, float(frame) * 0.0f);
    Color steel = Color::hex(0xC8CCD2);
    disc.albedo = [=](float u, float v) {
        float r = std::sqrt((u - C) * (u - C) + (v - dy) * (v - dy));
        // The hub takes the accent colour; the steel brightens from the hub outwards, up to a
        // factor of 1.05 at the tips of the teeth.
        return r < 1.4f ? Color::hex(d.accent) : steel * (0.8f + 0.25f * (r / 4.6f));
    };
    disc.height = 9.8f;
    disc.bevel = 0.5f;
    disc.gloss = 0.9f;
    parts.push_back(disc);
}

// A disruptor's two prongs with coils between them and an orb at their tips, and
// a core on the turret glowing through a vent.
void addDisruptorHead(std::vector<Part>& parts, const Design& d) {
    const float y0 = C + d.turretY;
    Color glow = Color::hex(d.glow);
    float len = 11.0f;
    for (int side = -1; side <= 1; side += 2) {
        Part prong;
        // The prongs start 2 inside the turret's front edge and spread and taper forwards, their
        // centres moving from 2.2 to 3.4 off the middle.
        prong.shape = img::polygon({{C + side * 2.2f - 1.2f, y0 - d.turretR + 2},
                                    {C + side * 2.2f + 1.2f, y0 - d.turretR + 2},
                                    {C + side * 3.4f + 0.9f, y0 - d.turretR - len},
                                    {C + side * 3.4f - 0.9f, y0 - d.turretR - len}});
        prong.albedo = flat(0x2A2A30);
        prong.height = 9.4f;
        prong.bevel = 0.5f;
        prong.gloss = 0.7f;
        parts.push_back(prong);
    }
    for (int k = 0; k < 3; ++k) {
        Part coil;
        // The rungs lie 2, 5.2 and 8.4 in front of the turret and are 9.2 wide, so they reach
        // across both prongs. Being emissive, they add light without altering the prongs' relief.
        coil.shape = img::rect(C - 4.6f, y0 - d.turretR - 2.0f - k * 3.2f, 9.2f, 1.1f);
        coil.albedo = [=](float, float) { return glow * 0.8f; };
        coil.emissive = true;
        parts.push_back(coil);
    }
    Part orb;
    // The centre is 1.2 short of the prongs' tips: for enemy 30 at y = 24 - 9.2 - 11 + 1.2 = 5.
    orb.shape = img::ellipse(C, y0 - d.turretR - len + 1.2f, 2.3f, 2.3f, 20);
    orb.albedo = [=](float u, float v) {
        float r =
            std::sqrt((u - C) * (u - C) + (v - (y0 - d.turretR - len + 1.2f)) * (v - (y0 - d.turretR - len + 1.2f)));
        // White in the middle, fading to the full glow colour at the rim; the 2.3 is the orb's
        // radius from the ellipse above.
        return img::mix(Color{1, 1, 1, 1}, glow, img::clamp01(r / 2.3f));
    };
    orb.emissive = true;
    parts.push_back(orb);
    // A core on the turret, glowing through a vent.
    Part core;
    core.shape = img::regular(C, y0 + 1.0f, d.turretR * 0.42f, 6, PI / 6);
    core.albedo = [=](float, float) { return glow * 0.9f; };
    core.emissive = true;
    parts.push_back(core);
}

// The weapon head of an emitter: glowing tips, rings, a ripper's disc or a
// disruptor's prongs, coils and orb.
void addWeaponHead(std::vector<Part>& parts, const Design& d, int frame) {
    const float y0 = C + d.turretY;
    Color glow = Color::hex(d.glow);
    switch (d.emitter) {
        case BLASTER: {
            // The same length as in addBarrels, which puts the tip 0.8 behind the muzzle.
            float len = d.barrelLen + d.turretR * 0.4f;
            // Only the first entry is used unless the barrel is TWIN.
            float offs[2] = {d.barrel == TWIN ? -1.9f : 0.0f, d.barrel == TWIN ? 1.9f : 0.0f};
            for (int k = 0; k < (d.barrel == TWIN ? 2 : 1); ++k) {
                Part tip;
                tip.shape = img::ellipse(C + offs[k], y0 - len + 0.8f, d.barrelW * 0.62f + 0.3f, 1.6f, 16);
                tip.albedo = [=](float, float) { return glow; };
                tip.emissive = true;
                parts.push_back(tip);
            }
            break;
        }
        case HEAVY_BLASTER: {
            float len = d.barrelLen + d.turretR * 0.4f;
            for (int k = 0; k < 3; ++k) {
                Part ring;
                // Rings begin 1, 4.2 and 7.4 behind the muzzle and dim towards the turret, at
                // 100%, 80% and 60% of the glow.
                ring.shape = img::rect(C - d.barrelW / 2 - 0.6f, y0 - len + 1.0f + k * 3.2f, d.barrelW + 1.2f, 1.3f);
                ring.albedo = [=](float, float) { return glow * (1.0f - 0.2f * k); };
                ring.emissive = true;
                parts.push_back(ring);
            }
            break;
        }
        case RIPPER: addRipperHead(parts, d, frame); break;
        case DISRUPTOR: addDisruptorHead(parts, d); break;
        default: break;
    }
}

// Everything of a tank in its own frame, facing up; `frame` moves the treads and
// turns the fans.
std::vector<Part> tankParts(const Design& d, int frame, uint32_t seed) {
    // The order of the calls is the stacking order, as later parts replace the relief below them.
    // Hull over treads or skirt, turret over barrel roots and weapon head last all depend on it.
    std::vector<Part> parts;
    const bool hover = d.trackW <= 0;
    if (hover)
        addSkirt(parts, d, seed);
    else
        addTreads(parts, d, frame);
    addHull(parts, d, seed);
    if (hover) addFans(parts, d, frame);
    addGlacis(parts, d);
    addPods(parts, d);
    addBarrels(parts, d);
    addTurret(parts, d, seed);
    addWeaponHead(parts, d, frame);
    return parts;
}

// All tanks' first frames in four directions on sand, with shadows, to judge them together.
img::Canvas gallery;

// Makes one sheet of 12 by 4 frames, or 504 x 168: a row per direction, columns 0 to 9 for the
// animation, column 10 empty and column 11 for the shadow. A negative index keeps the tank out of
// the gallery.
void makeSheet(const OutputDir& out, const std::string& rel, const Design& d, uint32_t seed, int index) {
    img::Canvas sheet(12 * FRAME, 4 * FRAME), shadows(FRAME, 4 * FRAME);
    for (int dir = 0; dir < 4; ++dir) {
        ReliefOptions o;
        // The parts are turned before rendering rather than the finished picture, because turning
        // the picture would turn its light and shadows too.
        o.place = img::Xform::quarterTurns(dir, C, C);
        const bool hover = d.trackW <= 0;
        img::Canvas cached[5];
        for (int f = 0; f < 10; ++f) {
            // Treads repeat after five frames (two links); fans turn through all ten.
            img::Canvas frame = hover || f < 5 ? renderRelief(tankParts(d, f, seed), o) : cached[f - 5];
            if (!hover && f < 5) cached[f] = frame;
            img::copyInto(sheet, frame, f * FRAME, dir * FRAME);
            // One shadow serves the whole row, since the outline hardly depends on the frame.
            if (f == 0) img::copyInto(shadows, softShadow(frame, 1.1f, 0.78f), 0, dir * FRAME);
            if (f == 0 && out.previewing() && index >= 0) {
                // Four tanks to a row, each with its four directions side by side: index 5,
                // direction 2 lands at x = 184 + 92 + 4 = 280, y = 52.
                int gx = (index % 4) * 4 * 46 + dir * 46 + 4, gy = (index / 4) * 48 + 4;
                gallery.draw(softShadow(frame, 1.1f, 0.78f), gx + 2, gy + 2);
                gallery.draw(frame, gx, gy);
            }
        }
    }
    // The frames' edges are composed over a dark matte, which outlines the tank on
    // any ground; the shadow is dithered so that it reads as translucent.
    img::Rgb8 pic = img::flattenKeyed(sheet, MAGENTA, Color::hex(0x1A1A1C));
    // Flattened separately because only the shadow is dithered, then pasted over the last column,
    // which is still plain key colour.
    paste(pic, img::flattenKeyed(shadows, MAGENTA, Color::hex(0), true), 11 * FRAME, 0);
    out.bmp(rel, pic);
}

}  // namespace

void makeTanks(const OutputDir& out) {
    if (out.previewing()) {
        // Room for 24 tanks, 4 across and 6 down, which fits the 5 player and 19 enemy designs; a
        // longer table needs more rows here.
        gallery = img::Canvas(4 * 4 * 46 + 4, 6 * 48 + 4);
        gallery.fill(Color::hex(0xB89A6A));
    }
    for (int i = 0; i < 5; ++i) {
        char rel[32];
        std::snprintf(rel, sizeof rel, "player_tank%02d.bmp", i + 1);
        if (out.wants(rel)) makeSheet(out, rel, PLAYER[i], 100u + uint32_t(i), i);
    }
    for (int i = 0; i < 5; ++i) {
        char rel[32];
        std::snprintf(rel, sizeof rel, "player2_tank%02d.bmp", i + 1);
        // The same seeds as for the first player give the same wear pattern; only the colours
        // differ.
        if (out.wants(rel)) makeSheet(out, rel, secondPlayer(PLAYER[i], i), 100u + uint32_t(i), -1);
    }
    for (int i = 0; i < 19; ++i) {
        char rel[32];
        std::snprintf(rel, sizeof rel, "enemy_tank%02d.bmp", i + 1);
        // File numbers start at 1, so kind 14 becomes enemy_tank01.bmp. Gallery places follow the
        // five player tanks.
        if (out.wants(rel)) makeSheet(out, rel, ENEMY[i], 200u + uint32_t(i), 5 + i);
    }
    // The filter is searched for within "tank", so the gallery is written with no filter or one
    // such as "tank", but not when a single file like enemy_tank03 is asked for.
    if (out.previewing() && out.wants("tank")) out.previewOnly("gallery_tanks", img::flatten(gallery, Color::hex(0)));
}

}  // namespace pictures
