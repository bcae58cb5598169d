/*
 * Composes still pictures of a mission, of the menu or of a single image file without running the
 * game. Source pictures are loaded through the Pictures cache, copied piece by piece into an 800 x
 * 600 Frame and passed to OutputDir::previewOnly at the end. Later draws cover earlier ones, so
 * the order of calls decides what lies on top: tiles first, then portals, items, tanks,
 * structures, effects and markers, with the panel last. Animation frames, directions and damage
 * come from grid positions or fixed numbers, so the same input gives the same picture.
 */
#include "preview/scene.h"

#include <kbitmapgl.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "image/output.h"
#include "map_binary.h"
#include "pictures/output_dir.h"

namespace mapdata = bulwark::mapdata;

namespace preview {
namespace {

// OPAQUE ignores the key. KEYED skips pixels equal to it, and ADDITIVE skips them too and adds the
// rest to what is already there.
enum Mode { OPAQUE, KEYED, ADDITIVE };

// The 800 x 600 target, three bytes per pixel with the top row first, black at the start.
class Frame {
public:
    Frame() : pic_{800, 600, std::vector<uint8_t>(800 * 600 * 3, 0)} {}
    img::Rgb8& picture() { return pic_; }

    // Draws a part of a picture like the game's klDrawBitmap: plain copy, colour
    // key, or additive with the key.
    void draw(TPixelMap* src, int sx, int sy, int w, int h, int dx, int dy, Mode mode, uint32_t key) {
        // A picture that failed to load arrives as null and is left out, so callers can pass the
        // result of Pictures::get straight on.
        if (!src) return;
        // A negative size means the full width or height of the source. With a start column above
        // 0 this reaches past the edge, and the check below drops the excess.
        if (w < 0) w = src->width;
        if (h < 0) h = src->height;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int px = sx + x, py = sy + y, tx = dx + x, ty = dy + y;
                // Clipping is done per pixel on both sides, so pieces may hang over the edge of
                // the source or the frame.
                if (px < 0 || py < 0 || px >= src->width || py >= src->height) continue;
                if (tx < 0 || ty < 0 || tx >= 800 || ty >= 600) continue;
                // Source rows are stored bottom up, so row 0 of the picture is the last one in
                // memory. A pixel takes 4 bytes, of which the first three are read as red, green
                // and blue.
                const uint8_t* s = src->pixels + static_cast<size_t>(src->height - 1 - py) * src->stride + px * 4;
                uint32_t rgb = (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | s[2];
                if (mode != OPAQUE && rgb == key) continue;
                uint8_t* d = pic_.rgb.data() + (static_cast<size_t>(ty) * 800 + tx) * 3;
                // Additive sums stop at 255; without the limit a bright effect would wrap round to
                // dark.
                for (int c = 0; c < 3; ++c) d[c] = mode == ADDITIVE ? uint8_t(std::min(255, d[c] + s[c])) : s[c];
            }
    }

private:
    img::Rgb8 pic_;
};

// Loads a picture on first use and keeps it until the object is destroyed. It owns the pointers it
// hands out, so they must not be released by callers or used after it is gone, and it has to be
// passed by reference, since a copy would release them a second time.
class Pictures {
public:
    explicit Pictures(std::string data) : data_(std::move(data)) {}
    ~Pictures() {
        for (auto& [k, v] : cache_) kbRelease(v);
    }
    TPixelMap* get(const std::string& rel) {
        auto it = cache_.find(rel);
        if (it != cache_.end()) return it->second;
        TPixelMap* p = kbLoadFile((data_ + "/" + rel).c_str(), KB_FILE_NONE);
        if (!p) std::fprintf(stderr, "preview: cannot load %s\n", rel.c_str());
        // A failed load is stored as well, so a missing picture is reported once and not again for
        // each tile that uses it.
        cache_[rel] = p;
        return p;
    }

private:
    std::string data_;
    std::map<std::string, TPixelMap*> cache_;
};

constexpr uint32_t MAGENTA = 0xFF00FF;

void panel(Frame& f, Pictures& p, int model, int selected) {
    f.draw(p.get("UI/Panel/panel.jpg"), 0, 0, 210, 600, 590, 0, OPAQUE, 0);
    f.draw(p.get("UI/Panel/icons.jpg"), 0, 60 * selected, 60, 60, 610, 230 + 70 * selected, OPAQUE, 0);
    // Sample gauge levels: 34 of the tank's 52 rows and 92 of the 185 shield rows.
    int h = 52 * 2 / 3, s = 185 / 2;
    (void)model;
    // Gauges fill from the bottom, so the lowest rows are cut out and the lower edge stays fixed.
    // The tank takes rows 18 to 51 and lands at y 91, ending at 125; the shield starts at row 145
    // and ends at 197.
    f.draw(p.get("UI/Panel/panel_tank.bmp"), 0, 52 - h, 164, h, 613, 125 - h, KEYED, MAGENTA);
    f.draw(p.get("UI/Panel/panel_tank.bmp"), 0, 237 - s, 186, s, 602, 197 - s, KEYED, MAGENTA);
    const int ammo[4] = {15, 5, 50, 3};
    for (int i = 1; i <= 4; ++i) {
        // The first weapon has no number, so the slots run from 1 to 4. The selected one uses the
        // upper row of digits, the others the row 25 pixels lower.
        int y = 317 + 70 * (i - 1), row = i == selected ? 0 : 25;
        // Tens and units are separate cells: 15 takes the cells at x 20 and x 100. Two cells hold
        // amounts up to 99, and 5 is shown as 05.
        f.draw(p.get("UI/Panel/digits.jpg"), (ammo[i - 1] / 10) * 20, row, 20, 25, 730, y, KEYED, 0);
        f.draw(p.get("UI/Panel/digits.jpg"), (ammo[i - 1] % 10) * 20, row, 20, 25, 750, y, KEYED, 0);
    }
}

}  // namespace

// Returns false when the map can't be decoded. Missing pictures are reported on stderr and leave
// gaps, but the result is still true.
bool renderScene(const std::string& dataDir, const std::string& mapFile, const std::string& pngOut) {
    std::ifstream in(mapFile, std::ios::binary);
    // A file that can't be opened gives an empty buffer here, so it is left to decodeMap to turn
    // it down.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    mapdata::MapData map;
    std::string error;
    if (!mapdata::decodeMap(bytes, map, error)) {
        std::fprintf(stderr, "preview: %s: %s\n", mapFile.c_str(), error.c_str());
        return false;
    }
    Pictures p(dataDir);
    Frame f;
    std::string tiles = "Tiles/" + map.tileset + "/";
    const char* kinds[3] = {"floor_800.bmp", "wall_800.bmp", "object_800.bmp"};
    for (int y = 0; y < mapdata::GRID_SIZE; ++y)
        for (int x = 0; x < mapdata::GRID_SIZE; ++x) {
            uint8_t t = map.tileAt(x, y);
            // Undefined tiles stay black. The check also has to come before the lookup in `kinds`,
            // which has just three entries in the order of the tile kinds.
            if (mapdata::tileKindOf(t) == mapdata::TILE_UNDEFINED) continue;
            f.draw(p.get(tiles + kinds[mapdata::tileKindOf(t)]), mapdata::tileVariantOf(t) * 42, 0, 42, 42, x * 42,
                   y * 42, OPAQUE, 0);
        }
    int frame = 0;
    for (const auto& s : map.structures)
        if (s.kind == mapdata::STRUCTURE_PORTAL)
            f.draw(p.get("portal.bmp"), (frame++ % 15) * 42, 0, 42, 42, s.x * 42, s.y * 42, KEYED, MAGENTA);
    static const char* ITEMS[7] = {"cannon", "missile", "blaster", "disruptor", "shield", "infocube", "crystal"};
    for (const auto& i : map.items) {
        if (i.kind < mapdata::ITEM_KIND_FIRST || i.kind > mapdata::ITEM_KIND_LAST) continue;
        TPixelMap* b = p.get(std::string(ITEMS[i.kind - mapdata::ITEM_KIND_FIRST]) + ".bmp");
        // Frame picked from the position, so neighbours differ: an item at (2, 3) gets 17 % 15 =
        // 2.
        int fr = (i.x * 7 + i.y) % 15;
        // The lower row goes down first, a little to the right and below, and the upper row covers
        // it, like an object over its shadow. Swapping the two calls would put the shadow on top.
        f.draw(b, fr * 42, 42, 42, 42, i.x * 42 + 2, i.y * 42 + 4, KEYED, MAGENTA);
        f.draw(b, fr * 42, 0, 42, 42, i.x * 42, i.y * 42, KEYED, MAGENTA);
    }
    for (const auto& e : map.enemies) {
        char name[32];
        std::snprintf(name, sizeof name, "enemy_tank%02d.bmp", e.kind - mapdata::ENEMY_KIND_FIRST + 1);
        TPixelMap* b = p.get(name);
        // Rows of the sheet are the four directions and columns 0 to 9 the track positions. An
        // enemy at (3, 2) gets direction 1 and track 9.
        int dir = (e.x + e.y) % 4, track = (e.x * 3) % 10;
        f.draw(b, e.kind >= mapdata::ENEMY_KIND_HOVER_FIRST ? 42 : 462, dir * 42, 42, 42, e.x * 42 + 2, e.y * 42 + 2,
               KEYED, MAGENTA);
        f.draw(b, track * 42, dir * 42, 42, 42, e.x * 42, e.y * 42, KEYED, MAGENTA);
    }
    for (const auto& s : map.structures) {
        if (s.kind == mapdata::STRUCTURE_BLOCK) {
            // About one block in five shows the damaged band, which starts 42 pixels down in the
            // object picture.
            bool damaged = (s.x + s.y) % 5 == 0;
            f.draw(p.get(tiles + "object_800.bmp"), s.column * 42, damaged ? 42 : 0, 42, 42, s.x * 42, s.y * 42, KEYED,
                   MAGENTA);
        } else if (s.kind == mapdata::STRUCTURE_BUILDING) {
            TPixelMap* b = p.get("enemy_building01.bmp");
            f.draw(b, 0, 42, 42, 42, s.x * 42 + 2, s.y * 42 + 2, KEYED, MAGENTA);
            f.draw(b, 0, 0, 42, 42, s.x * 42, s.y * 42, KEYED, MAGENTA);
        }
    }
    // Only the first start is used, and the check keeps starts[0] valid on a map without any. The
    // effects below are placed relative to it, so they are left out too.
    if (!map.starts.empty()) {
        char name[32];
        std::snprintf(name, sizeof name, "player_tank%02d.bmp", map.tankModel + 1);
        TPixelMap* b = p.get(name);
        int x = map.starts[0].x * 42, y = map.starts[0].y * 42;
        f.draw(b, 462, 42, 42, 42, x + 2, y + 2, KEYED, MAGENTA);
        f.draw(b, 0, 42, 42, 42, x, y, KEYED, MAGENTA);
        f.draw(p.get("shield_fx.bmp"), 4 * 42, 0, 42, 42, x, y, ADDITIVE, 0);
        // A few shots and effects in flight to the right of the player.
        f.draw(p.get("weapon_fx.bmp"), 20 + 81, 21, 18, 18, x + 70 - 7, y + 21 - 7, KEYED, MAGENTA);
        f.draw(p.get("weapon_fx.bmp"), 20 + 1, 21, 18, 18, x + 70 - 9, y + 21 - 9, KEYED, MAGENTA);
        f.draw(p.get("weapon_fx.bmp"), 20 + 1, 61, 18, 18, x + 100 - 9, y + 21 - 9, ADDITIVE, MAGENTA);
        f.draw(p.get("weapon_fx.bmp"), 20 + 81, 41, 18, 18, x + 130 - 7, y + 21 - 7, KEYED, MAGENTA);
        f.draw(p.get("weapon_fx.bmp"), 20 + 1, 41, 18, 18, x + 130 - 9, y + 21 - 9, KEYED, MAGENTA);
        f.draw(p.get("missile_flame.bmp"), 0, 0, 16, 16, x + 130 - 12 - 8, y + 21 - 8, ADDITIVE, 0);
        // Height -1 takes the whole height of the strip, while the width selects one 24 pixel
        // frame.
        f.draw(p.get("missile_smoke.bmp"), 3 * 24, 0, 24, -1, x + 130 - 15 - 12 - 8, y + 21 - 12, KEYED, 0);
        f.draw(p.get("missile_smoke.bmp"), 7 * 24, 0, 24, -1, x + 130 - 15 - 12 - 26, y + 21 - 12, KEYED, 0);
        f.draw(p.get("weapon_fx_disruptor.bmp"), 2 * 32, 0, 32, 32, x + 21 - 16, y + 80 - 16, ADDITIVE, 0);
        f.draw(p.get("weapon_fx_ripper.bmp"), 40, 20, 20, 20, x + 60 - 8, y + 80 - 8, KEYED, MAGENTA);
        f.draw(p.get("weapon_fx_ripper.bmp"), 40, 0, 20, 20, x + 60 - 10, y + 80 - 10, KEYED, MAGENTA);
        f.draw(p.get("expl03.jpg"), 7 * 64, 0, 64, 64, x + 150, y + 60, ADDITIVE, 0);
        f.draw(p.get("expl01.jpg"), 4 * 42, 0, 42, -1, x + 100, y + 120, ADDITIVE, 0);
        f.draw(p.get("expl05.jpg"), 2 * 80, 0, 80, -1, x + 200, y + 150, ADDITIVE, 0);
        f.draw(p.get("expl02.jpg"), 1 * 32, 0, 32, -1, x + 40, y + 140, ADDITIVE, 0);
        for (int k = 0; k < 8; ++k) {
            f.draw(p.get("expl_particle01.bmp"), 0, 0, -1, -1, x + 160 + k * 5, y + 40 + (k * 7) % 20, KEYED, 0);
            f.draw(p.get("expl_particle02.bmp"), 0, 0, -1, -1, x + 110 + k * 4, y + 110 + (k * 5) % 16, KEYED, 0);
        }
        // Centres a 64 pixel effect on the tile two to the right and three down: 21 - 32 = -11.
        f.draw(p.get("teleport_fx.jpg"), 5 * 64, 0, 64, 64, x - 11 + 42 * 2, y - 11 + 42 * 3, ADDITIVE, 0);
    }
    if (map.objective == 3)
        for (const auto& e : map.enemies)
            if (e.flags & 4)
                f.draw(p.get("green_marker.bmp"), 3 * 20, 0, 20, 20, e.x * 42 + 11, e.y * 42 + 11, ADDITIVE, 0);
    // Drawn last, so it covers whatever part of the map reaches past x 590.
    panel(f, p, map.tankModel, 2);
    pictures::OutputDir out("", "");
    out.previewOnly(pngOut, f.picture());
    return true;
}

// Shows one picture at the top left of the frame: a smaller one is surrounded by black and a
// larger one is cut off at 800 x 600. Returns false if it can't be loaded.
bool toPng(const std::string& picture, const std::string& pngOut) {
    TPixelMap* p = kbLoadFile(picture.c_str(), KB_FILE_NONE);
    if (!p) return false;
    Frame f;
    f.draw(p, 0, 0, -1, -1, 0, 0, OPAQUE, 0);
    // Loaded without the Pictures cache, so it has to be released here, once its pixels have been
    // copied.
    kbRelease(p);
    pictures::OutputDir out("", "");
    out.previewOnly(pngOut, f.picture());
    return true;
}

bool renderMenu(const std::string& dataDir, const std::string& pngOut) {
    Pictures p(dataDir);
    Frame f;
    f.draw(p.get("UI/Main/background.jpg"), 0, 0, -1, -1, 0, 0, OPAQUE, 0);
    // The same box as the third entry of AREAS in pictures/ui.cpp. It is cut from the lit map and
    // laid over the dim one at the map's offset of (60, 35).
    const int area[4] = {140, 150, 115, 115};
    f.draw(p.get("UI/Main/campaign_sel.jpg"), area[0], area[1], area[2], area[3], area[0] + 60, area[1] + 35, OPAQUE,
           0);
    // Centres the marker on the first area: its middle is at screen (187, 87), and half of the 20
    // pixel marker is taken off to give (177, 77).
    f.draw(p.get("green_marker.bmp"), 60, 0, 20, 20, 75 + 105 / 2 + 50, 0 + 105 / 2 + 25, ADDITIVE, 0);
    const char* buttons[7] = {"btn00", "btn01", "btn02", "btn03", "btn04", "btn05", "btn06"};
    const int ys[7] = {36, 100, 164, 228, 292, 356, 420};
    for (int i = 0; i < 7; ++i) {
        TPixelMap* b = p.get(std::string("UI/Main/") + buttons[i] + ".bmp");
        if (!b) continue;
        int w = b->width / 2;
        bool slider = i >= 2 && i <= 4;
        // A slider's height is five bands, of which the upper four are the face: 4 * (70 / 5) =
        // 56.
        int h = slider ? 4 * (b->height / 5) : b->height;
        // The second button is shown highlighted by starting at the right half of the picture.
        f.draw(b, i == 1 ? w : 0, 0, w, h, 500, ys[i], KEYED, MAGENTA);
        if (slider) {
            // With a 260 x 70 picture these come to a band of 14, a track of 160, a half of 28 and
            // a left margin of 50, which places the track inside the slot painted on the face.
            int band = b->height / 5, track = (w / 8) * 5, half = h / 2, left = (w - track) / 2;
            f.draw(b, 0, h, track, band, 500 + left, ys[i] + half, KEYED, MAGENTA);
            // The strip can cover what lies between the two arrow boxes, 160 - 28 = 132 pixels; a
            // setting of 0.6 gives 79.2, cut to 79.
            int fill = int(0.6 * (track - 2 * band));
            f.draw(b, track, h, fill, band, 500 + left + band, ys[i] + half, KEYED, MAGENTA);
        }
    }
    pictures::OutputDir out("", "");
    out.previewOnly(pngOut, f.picture());
    return true;
}

}  // namespace preview
