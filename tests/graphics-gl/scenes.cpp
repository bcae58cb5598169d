/*
 * Draws fixed test frames through a table of function pointers, so the same drawing code serves
 * whichever backend library was loaded. loadBackend fills the table; writeScenePictures computes
 * pictures from pixel coordinates and saves them as BMP files; loadSceneAssets loads those through
 * a backend whose window is already open; drawScene then composes one frame from them. No state is
 * kept here between calls: what one step hands to the next travels in K2DBackend, SceneAssets and
 * the picture folder. Presenting the frame and releasing the backend are left to the caller.
 */
#include "scenes.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "kplat/modules.h"
#include "test_files.h"

namespace {

// The mask clears the top byte of whatever colour(x, y) returns, so pixels are plain 0xRRGGBB.
template <typename F>
void writePicture(const std::string& path, int w, int h, F colour) {
    std::vector<uint32_t> p(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p[static_cast<std::size_t>(y) * w + x] = colour(x, y) & 0xFFFFFFu;
    writeBmp(path, w, h, p);
}

// Channels are clamped before packing, so a formula that overshoots cannot spill into its
// neighbour: red 300 becomes 255.
uint32_t rgb(int r, int g, int b) {
    auto c = [](int v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
    return (c(r) << 16) | (c(g) << 8) | c(b);
}

// A glyph-like pattern for font cell i: a frame with a diagonal, so that
// each cell differs and has keyed (black) holes.
uint32_t glyphPixel(int cell, int x, int y) {
    // Cell 0 stays wholly black, and the font is loaded with black as its key, so this cell draws
    // nothing.
    if (cell == 0) return 0;
    const bool on = x == 1 || y == 1 || x == 6 || (x + y + cell) % 5 == 0;
    // Clipping to x 1..6 and y 1..10 leaves a one-pixel black border inside the 8 x 12 cell, so
    // neighbouring glyphs never touch. In cell 1, pixel (2, 2) is lit by the diagonal, since 2 + 2
    // + 1 is 5.
    return on && x >= 1 && x <= 6 && y >= 1 && y <= 10 ? rgb(255, 220 - cell, 80 + cell) : 0;
}

}  // namespace

std::string loadBackend(const std::string& engineDir, const char* name, K2DBackend* out) {
    *out = K2DBackend{};
    out->module = kplat::loadModule(engineDir + "/" + name);
    if (out->module == nullptr) return kplat::lastModuleError();
// The function list is expanded a second time here: scenes.h turned each KL_FUNCTION entry into a
// field, this turns it into a lookup that returns at the first missing symbol. Software-only
// entries expand to nothing in both places, so the GL library is not asked for them.
#define KL_SOFTWARE_FUNCTION(result, fn, ...)
#define KL_FUNCTION(result, fn, ...)                                             \
    out->fn = reinterpret_cast<KL_FN_##fn>(kplat::findSymbol(out->module, #fn)); \
    if (out->fn == nullptr) return std::string("missing ") + #fn;
#include "k2dlib_functions.h"
    if (out->klGetVersion(nullptr) < KL_VERSION) return "the backend has no image library";
    return "";
}

// The null check allows a call after a failed load, and clearing the table makes a second call
// harmless.
void unloadBackend(K2DBackend* backend) {
    if (backend->module != nullptr) kplat::unloadModule(backend->module);
    *backend = K2DBackend{};
}

void writeScenePictures(const std::string& folder) {
    std::filesystem::create_directories(folder);
    const std::string f = folder + "/";
    // cursor.bmp is written last, so its presence means the set is complete and an interrupted run
    // starts again. A new picture must be written before it, and a changed formula needs a fresh
    // folder.
    if (std::filesystem::exists(f + "cursor.bmp")) return;
    // Colour ramps under a checkerboard of 40-pixel squares make a shift in either direction
    // visible: (400, 300) gives red 127, green 127 and blue 130.
    writePicture(f + "background.bmp", 800, 600,
                 [](int x, int y) { return rgb(x * 255 / 800, y * 255 / 600, ((x / 40 + y / 40) % 2) * 90 + 40); });
    for (int t = 0; t < 3; ++t)
        writePicture(f + "tile" + std::to_string(t) + ".bmp", 42, 42, [t](int x, int y) {
            // The top and left edges are brighter, which makes the tile grid show. Tile 1 at (0,
            // 0) is (150, 96, 120).
            const int edge = x == 0 || y == 0 ? 40 : 0;
            return rgb(60 + t * 50 + edge, 90 + ((x * y + t) % 7) * 6, 50 + t * 30 + edge);
        });
    writePicture(f + "tank.bmp", 42, 42, [](int x, int y) {
        const int dx = x - 21, dy = y - 21;
        // The suffix matters: both returns must deduce the same type as rgb. Outside the radius of
        // 18 the picture is black, the key colour.
        if (dx * dx + dy * dy > 18 * 18) return 0u;
        return std::abs(dx) < 3 && dy < 0 ? rgb(200, 200, 210) : rgb(40, 120 + dy, 40);
    });
    writePicture(f + "shot.bmp", 6, 6, [](int x, int y) { return (x + y) % 5 == 0 ? 0u : rgb(255, 240, 120); });
    writePicture(f + "explosion.bmp", 64, 64, [](int x, int y) {
        // The centre falls between pixels 31 and 32, which keeps the blob symmetric. Green and
        // blue fade faster than red, so the rim turns red: pixel (32, 32) is (249, 153, 37), and
        // from distance 32 outwards it is black, which adds no light.
        const double d = std::hypot(x - 31.5, y - 31.5) / 32.0;
        const double v = d >= 1.0 ? 0.0 : (1.0 - d);
        return rgb(static_cast<int>(255 * v), static_cast<int>(160 * v * v), static_cast<int>(40 * v * v * v));
    });
    writePicture(f + "panel.bmp", 210, 600, [](int x, int y) { return rgb(30 + x / 10, 30 + y / 30, 60); });
    // A grid of 31 x 5 cells, each 8 x 12. Pixel (9, 13) is in column 1, row 1, hence cell 32 at
    // local (1, 1).
    writePicture(f + "font.bmp", 31 * 8, 5 * 12,
                 [](int x, int y) { return glyphPixel((y / 12) * 31 + x / 8, x % 8, y % 12); });
    writePicture(f + "box.bmp", 320, 48, [](int x, int y) { return rgb(20 + x / 8, 20, 80 + y); });
    writePicture(f + "cursor.bmp", 16, 16, [](int x, int y) { return y >= x && x + y < 24 ? rgb(250, 250, 250) : 0u; });
}

bool loadSceneAssets(const K2DBackend& k, const std::string& folder, const std::string& dataDir, SceneAssets* out) {
    const std::string f = folder + "/";
    auto load = [&](const std::string& path, uint32_t key) { return k.klLoadBitmapFile(path.c_str(), 0, 0, key, 0); };
    // No pixel written by writePicture can equal the key 0xFFFFFFFF, since its top byte is
    // cleared; pictures meant to be solid use it.
    out->background = load(f + "background.bmp", 0xFFFFFFFF);
    for (int t = 0; t < 3; ++t) out->tiles[t] = load(f + "tile" + std::to_string(t) + ".bmp", 0xFFFFFFFF);
    // The game's own tank sheets when the Data folder has them.
    const std::string playerSheet = dataDir + "/player_tank01.bmp";
    const std::string enemySheet = dataDir + "/enemy_tank01.bmp";
    // The game's sheets are keyed on magenta, ours on black.
    out->tank = std::filesystem::exists(playerSheet) ? load(playerSheet, 0xFF00FF) : load(f + "tank.bmp", 0);
    out->enemy = std::filesystem::exists(enemySheet) ? load(enemySheet, 0xFF00FF) : load(f + "tank.bmp", 0);
    out->shot = load(f + "shot.bmp", 0);
    out->explosion = load(f + "explosion.bmp", 0);
    out->panel = load(f + "panel.bmp", 0xFFFFFFFF);
    out->font = load(f + "font.bmp", 0);
    out->box = load(f + "box.bmp", 0xFFFFFFFF);
    out->cursor = load(f + "cursor.bmp", 0);
    // Loads are checked together at the end, so a new asset must join this list or its failure
    // goes unnoticed.
    for (KlBitmap* b : {out->background, out->tiles[0], out->tiles[1], out->tiles[2], out->tank, out->enemy, out->shot,
                        out->explosion, out->panel, out->font, out->box, out->cursor})
        if (b == nullptr) return false;
    return true;
}

// The names become capture folder names and test parameter names, so they must stay unique and use
// only letters, digits and underscores.
const char* sceneName(Scene scene) {
    switch (scene) {
        case Scene::Menu: return "menu";
        case Scene::Mission: return "mission";
        case Scene::Briefing: return "briefing";
        case Scene::Text: return "text";
    }
    return "?";
}

namespace {

std::vector<TextArea> drawMenu(const K2DBackend& k, const SceneAssets& a) {
    std::vector<TextArea> text;
    k.klDrawBitmap(0, 0, a.background, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, 31, 0, nullptr);
    const char* items[] = {"NEW GAME", "CONTINUE", "OPTIONS", "CREDITS", "EXIT"};
    for (int i = 0; i < 5; ++i) {
        const int y = 200 + i * 64;
        // The selected item glows additively, the others sit on a dim plate.
        k.klDrawBitmap(240, y, a.box, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, i == 1 ? KL_BLEND_ADD : 12, 0, nullptr);
        k.klDrawText(260, y + 18, items[i], a.font, 31, 1, nullptr);
    }
    k.klDrawTextGDI(300, 120, "Select a campaign", 0xFFFF80, nullptr);
    // The rectangle starts four pixels left of and above the text. It must cover the glyphs,
    // because outside it the frame comparison allows a difference of only 2, yet stay tight,
    // because that looser check applies to whatever lies inside.
    text.push_back({296, 116, 520, 146});
    k.klDrawBitmap(420, 290, a.cursor, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, 31, 1, nullptr);
    return text;
}

std::vector<TextArea> drawMission(const K2DBackend& k, const SceneAssets& a, int frame) {
    std::vector<TextArea> text;
    // Fourteen tiles of 42 pixels cover 588 each way, ending just before the panel at 590.
    for (int row = 0; row < 14; ++row)
        for (int col = 0; col < 14; ++col)
            k.klDrawBitmap(col * 42, row * 42, a.tiles[(row * 3 + col * 5) % 3], 0, 0, 42, 42, 31, 0, nullptr);
    // Tanks: frames of 42 x 42 from the sheet, colour-keyed.
    for (int i = 0; i < 6; ++i) {
        const int dir = (i + frame) % 4;
        KlBitmap* sheet = i == 0 ? a.tank : a.enemy;
        // The remainders keep the source corner inside the sheet. The generated tank.bmp holds a
        // single frame, so 84 % 42 brings it back to 0, while a larger sheet yields different
        // frames.
        k.klDrawBitmap(40 + i * 85, 100 + (i % 3) * 130, sheet, (i % 3) * 42 % sheet->width, dir * 42 % sheet->height,
                       42, 42, 31, 1, nullptr);
    }
    // Only the shots' x and the tanks' direction depend on frame. The shift is at most 38, so the
    // last shot starts no further right than 549 and stays clear of the panel.
    for (int s = 0; s < 12; ++s)
        k.klDrawBitmap(60 + s * 41 + frame * 6 % 40, 80 + (s * 37) % 420, a.shot, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, 31,
                       1, nullptr);
    // Explosions add their light; smoke over them is a constant alpha level.
    k.klDrawBitmap(200, 200, a.explosion, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, KL_BLEND_ADD, 0, nullptr);
    // Overlaps the first explosion, so light is added to pixels that were already brightened.
    k.klDrawBitmap(230, 215, a.explosion, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, KL_BLEND_ADD, 0, nullptr);
    k.klDrawBitmap(400, 380, a.explosion, 8, 8, 48, 48, 20, 0, nullptr);
    // Panel with its bars and counters.
    k.klDrawBitmap(590, 0, a.panel, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, 31, 0, nullptr);
    k.klDrawRect(600, 40, 600 + 150, 52, 0x00C000, nullptr);
    k.klDrawRect(600, 60, 600 + 90, 72, 0xC00000, nullptr);
    k.klDrawLine(600, 80, 790, 80, 0xFFFFFF, nullptr);
    k.klDrawEllipse(610, 100, 650, 130, 0x3060FF, nullptr);
    k.klDrawText(600, 150, "SCORE 001234", a.font, 31, 1, nullptr);
    k.klDrawText(600, 170, "AMMO 45", a.font, 16, 1, nullptr);
    k.klDrawTextGDI(600, 200, "Destroy all enemies", 0xFFFFFF, nullptr);
    text.push_back({596, 196, 800, 226});
    return text;
}

std::vector<TextArea> drawBriefing(const K2DBackend& k, const SceneAssets& a) {
    std::vector<TextArea> text;
    k.klDrawBitmap(0, 0, a.background, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, 31, 0, nullptr);
    // Only 40 of the box's 48 rows are drawn, matching the step, because overlapping plates would
    // blend twice and leave bands.
    for (int i = 0; i < 8; ++i) k.klDrawBitmap(160, 150 + i * 40, a.box, 0, 0, KL_SIZE_FULL, 40, 20, 0, nullptr);
    const KlTextBox box{180, 170, 34, 20};
    k.klDrawTextEx(&box, 0,
                   "MISSION 3 THE ENEMY HOLDS THE NORTHERN BRIDGE. DESTROY THE GUARD TOWERS AND\nLEAVE THROUGH "
                   "THE PORTAL BEFORE THE REINFORCEMENTS ARRIVE",
                   a.font, 1, 31, 1, nullptr);
    k.klDrawTextGDI(180, 440, "Press Space to start", 0xC0FFC0, nullptr);
    text.push_back({176, 436, 420, 466});
    return text;
}

std::vector<TextArea> drawText(const K2DBackend& k, const SceneAssets& a) {
    std::vector<TextArea> text;
    const uint32_t colours[] = {0xFFFFFF, 0xFF4040, 0x40FF40, 0x4040FF, 0xFFFF00};
    for (int i = 0; i < 5; ++i) {
        k.klDrawTextGDI(20, 20 + i * 30, "The quick brown fox jumps over the lazy dog 0123456789", colours[i], nullptr);
        // Each area ends where the next begins (46, then 46), and bottom is exclusive, so no pixel
        // belongs to two.
        text.push_back({16, 16 + i * 30, 560, 46 + i * 30});
    }
    // Levels 8, 15, 22 and 29 keep the bitmap font below the opaque level 31.
    for (int i = 0; i < 4; ++i)
        k.klDrawText(20, 200 + i * 20, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", a.font, 8 + i * 7, 1, nullptr);
    return text;
}

}  // namespace

std::vector<TextArea> drawScene(const K2DBackend& k, const SceneAssets& a, Scene scene, int frame) {
    // Mission and text do not cover the whole frame, so the black laid down here is part of their
    // expected picture.
    k.klPrepareBuffer(1, 0);
    switch (scene) {
        case Scene::Menu: return drawMenu(k, a);
        case Scene::Mission: return drawMission(k, a, frame);
        case Scene::Briefing: return drawBriefing(k, a);
        case Scene::Text: return drawText(k, a);
    }
    return {};
}
