// The generated pictures: every file the game loads is there, decodes through
// our image library, and has the layout its drawing code cuts frames from;
// colour keys and black backgrounds are where the drawing relies on them; the
// generator gives the same bytes again.
#include <gtest/gtest.h>
#include <kbitmapgl.h>

#include <cstdlib>
#include <string>

#include "content_files.h"

namespace fs = std::filesystem;
using namespace content_test;

namespace {

constexpr uint32_t MAGENTA = 0xFF00FF;

struct Image {
    TPixelMap* map = nullptr;
    explicit Image(const fs::path& p) : map(kbLoadFile(p.string().c_str(), KB_FILE_NONE)) {}
    ~Image() { kbRelease(map); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    int width() const { return map ? map->width : 0; }
    int height() const { return map ? map->height : 0; }
    // 0xRRGGBB of the pixel, y counted from the top.
    uint32_t rgb(int x, int y) const {
        const uint8_t* p = map->pixels + static_cast<size_t>(map->height - 1 - y) * map->stride + x * 4;
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
    int count(int x0, int y0, int w, int h, uint32_t colour) const {
        int n = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) n += rgb(x, y) == colour;
        return n;
    }
    int brightest(int x0, int y0, int w, int h) const {
        int m = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                uint32_t c = rgb(x, y);
                m = std::max({m, int(c >> 16), int((c >> 8) & 255), int(c & 255)});
            }
        return m;
    }
};

class ContentPictures : public ::testing::Test {
protected:
    void SetUp() override {
        if (!BULWARK_CONTENT_GENERATED) GTEST_SKIP() << "built without BULWARK_GENERATE_CONTENT";
    }
};

}  // namespace

TEST_F(ContentPictures, EveryPictureHasTheSizeItsDrawingNeeds) {
    struct Want {
        std::string path;
        int width, height;
    };
    std::vector<Want> wants = {
        {"portal.bmp", 630, 42},
        {"enemy_building01.bmp", 630, 84},
        {"expl01.jpg", 504, 42},
        {"expl02.jpg", 128, 32},
        {"expl03.jpg", 1408, 64},
        {"expl05.jpg", 480, 80},
        {"missile_smoke.bmp", 360, 24},
        {"missile_flame.bmp", 16, 16},
        {"shield_fx.bmp", 840, 42},
        {"weapon_fx.bmp", 160, 80},
        {"weapon_fx_disruptor.bmp", 192, 32},
        {"weapon_fx_ripper.bmp", 120, 40},
        {"expl_particle01.bmp", 5, 5},
        {"expl_particle02.bmp", 4, 4},
        {"green_marker.bmp", 320, 20},
        {"teleport_fx.jpg", 896, 64},
        {"UI/Main/background.jpg", 800, 600},
        {"UI/Main/campaign_sel.jpg", 270, 470},
        {"UI/help_bk.jpg", 800, 600},
        {"Screens/credits.jpg", 800, 600},
        {"UI/Panel/panel.jpg", 210, 600},
        {"UI/Panel/icons.jpg", 60, 300},
        {"UI/Panel/panel_tank.bmp", 186, 237},
        {"UI/Panel/digits.jpg", 200, 50},
    };
    for (const char* item : {"cannon", "missile", "blaster", "disruptor", "shield", "infocube", "crystal"})
        wants.push_back({std::string(item) + ".bmp", 630, 84});
    for (int i = 1; i <= 5; ++i) wants.push_back({"player_tank0" + std::to_string(i) + ".bmp", 504, 168});
    for (int i = 1; i <= 5; ++i) wants.push_back({"player2_tank0" + std::to_string(i) + ".bmp", 504, 168});
    for (int i = 1; i <= 19; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "enemy_tank%02d.bmp", i);
        wants.push_back({name, 504, 168});
    }
    for (const char* set : {"desert", "forest", "winter", "industrial", "fortress"}) {
        // Eight variants of each kind: the map compiler's automatic variants use them all.
        wants.push_back({std::string("Tiles/") + set + "/floor_800.bmp", 336, 42});
        wants.push_back({std::string("Tiles/") + set + "/wall_800.bmp", 336, 42});
        wants.push_back({std::string("Tiles/") + set + "/object_800.bmp", 336, 84});
    }
    for (const auto& w : wants) {
        SCOPED_TRACE(w.path);
        Image img(dataDir() / w.path);
        ASSERT_NE(img.map, nullptr) << "does not decode";
        EXPECT_EQ(img.width(), w.width);
        EXPECT_EQ(img.height(), w.height);
    }
}

TEST_F(ContentPictures, MenuButtonsFitTheColumnAndSlidersCutIntoFiveBands) {
    for (int i = 0; i <= 6; ++i) {
        SCOPED_TRACE(i);
        Image b(dataDir() / "UI" / "Main" / ("btn0" + std::to_string(i) + ".bmp"));
        ASSERT_NE(b.map, nullptr);
        int w = b.width() / 2;
        EXPECT_EQ(b.width() % 2, 0);
        EXPECT_LE(500 + w, 800);
        bool slider = i >= 2 && i <= 4;
        int face = slider ? 4 * (b.height() / 5) : b.height();
        EXPECT_LE(face, 64) << "buttons stand 64 pixels apart";
        // Rounded corners are keyed out; the middle of the face is not.
        EXPECT_EQ(b.rgb(0, 0), MAGENTA);
        EXPECT_NE(b.rgb(w / 2, face / 2), MAGENTA);
        if (slider) {
            int band = b.height() / 5, track = (w / 8) * 5;
            // The filling strip after the track is long enough for a full slider.
            EXPECT_GE(b.width() - track, track - 2 * band);
            EXPECT_NE(b.rgb(track + 2, face + band / 2), MAGENTA);
        }
    }
}

TEST_F(ContentPictures, ColourKeysAndBlackBackgroundsSitWhereTheDrawingNeedsThem) {
    for (int i = 1; i <= 19; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "enemy_tank%02d.bmp", i);
        SCOPED_TRACE(name);
        Image t(dataDir() / name);
        ASSERT_NE(t.map, nullptr);
        for (int dir = 0; dir < 4; ++dir) {
            EXPECT_EQ(t.rgb(0, dir * 42), MAGENTA);                             // around the tank
            EXPECT_NE(t.rgb(21, dir * 42 + 21), MAGENTA);                       // the tank itself
            EXPECT_EQ(t.count(420, dir * 42, 42, 42, MAGENTA), 42 * 42);        // column 10 unused
            EXPECT_GT(42 * 42 - t.count(462, dir * 42, 42, 42, MAGENTA), 300);  // a shadow
        }
    }
    for (const char* set : {"desert", "forest", "winter", "industrial", "fortress"}) {
        SCOPED_TRACE(set);
        fs::path dir = dataDir() / "Tiles" / set;
        Image floor(dir / "floor_800.bmp"), wall(dir / "wall_800.bmp"), object(dir / "object_800.bmp");
        // Floors, walls and object tiles 4-7 are copied without a key into the background.
        EXPECT_EQ(floor.count(0, 0, 336, 42, MAGENTA), 0);
        EXPECT_EQ(wall.count(0, 0, 336, 42, MAGENTA), 0);
        EXPECT_EQ(object.count(168, 0, 168, 84, MAGENTA), 0);
        // Blocks 0-3 stand on the floor through the key, intact and damaged.
        for (int v = 0; v < 4; ++v) {
            EXPECT_EQ(object.rgb(v * 42, 0), MAGENTA);
            EXPECT_EQ(object.rgb(v * 42, 42), MAGENTA);
            EXPECT_LT(object.count(v * 42, 0, 42, 42, MAGENTA), 42 * 42 / 2) << "block " << v;
        }
    }
    // Additive effects have dark frame borders, so no frame shows its edge.
    struct Fx {
        const char* file;
        int frame, frames;
    } fx[] = {{"expl01.jpg", 42, 12},      {"expl03.jpg", 64, 22},    {"expl05.jpg", 80, 6},
              {"teleport_fx.jpg", 64, 14}, {"shield_fx.bmp", 42, 20}, {"green_marker.bmp", 20, 16}};
    for (const auto& f : fx) {
        SCOPED_TRACE(f.file);
        Image e(dataDir() / f.file);
        ASSERT_NE(e.map, nullptr);
        for (int k = 0; k < f.frames; ++k) {
            EXPECT_LT(e.brightest(k * f.frame, 0, 1, 1), 24);
            EXPECT_LT(e.brightest(k * f.frame + f.frame - 1, e.height() - 1, 1, 1), 24);
        }
    }
    // The digits' cells are dark but not black, so the black key leaves them whole.
    Image digits(dataDir() / "UI" / "Panel" / "digits.jpg");
    EXPECT_LT(digits.count(0, 0, 200, 50, 0), 200 * 50 / 50);
}

TEST_F(ContentPictures, TheGeneratorWritesTheSameBytesAgain) {
    fs::path temp = fs::temp_directory_path() / ("bulwark_assetgen_" + std::to_string(::getpid()));
    fs::remove_all(temp);
    std::string command = std::string("\"") + ASSETGEN_PATH + "\" pictures \"" + temp.string() + "\" enemy_tank05";
    ASSERT_EQ(std::system(command.c_str()), 0);
    command = std::string("\"") + ASSETGEN_PATH + "\" sounds \"" + temp.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const char* rel : {"enemy_tank05.bmp", "Sound/cannon.km", "Sound/item.km"}) {
        std::vector<uint8_t> again, built;
        ASSERT_TRUE(readBytes(temp / rel, again)) << rel;
        ASSERT_TRUE(readBytes(dataDir() / rel, built)) << rel;
        EXPECT_TRUE(again == built) << rel;
    }
    fs::remove_all(temp);
}
