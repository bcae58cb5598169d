/*
 * Feeds the map loader built files and byte arrays, and checks the world it makes, the random
 * numbers it draws, and the result and log text when it refuses. Many tests go through the
 * fixture's load; those that need a path, a damaged byte or a cut length call loadMap or
 * loadMapData on the mission themselves. A load does not place the player tank; mission->start()
 * does that afterwards. The cut lengths rely on the builder's layout, whose fixed part is 236
 * bytes long.
 */
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

#include "gameplay_fixture.h"

namespace bulwark::test {
namespace {

using MapLoaderTest = GameplayTest;

// Logged for a wrong signature as well as for cut or out-of-range data, so the text alone does not
// tell which check refused.
const char* const INVALID = "ERROR: Invalid map file or unsupported version";

TEST_F(MapLoaderTest, BuildsTheWorldFromTheFileInFileOrder) {
    MapBuilder map;
    map.objective(3).exitRequired(1).tankModel(2).tileset("Desert");
    map.tile(3, 4, 2, 7).tileByte(5, 5, 0x0D).start(2, 3).start(5, 6);
    map.item(9, 4, 4).item(11, 6, 6);
    map.structure(2, 7, 7, 3).structure(12, 8, 8).structure(33, 9, 9).structure(40, 10, 10).structure(5, 11, 11);
    map.enemy(14, 2, 2, ENEMY_MARKED)
        .enemy(15, 3, 2, ENEMY_STEALTH)
        .enemy(16, 4, 2, ENEMY_TRANSLUCENT | ENEMY_STEALTH)
        .enemy(17, 5, 2, ENEMY_TRANSLUCENT | ENEMY_STATIONARY | ENEMY_DORMANT | ENEMY_BLOCKS_OBSTRUCT);
    const std::string path = map.writeFile("build_order.map");

    mission = std::make_unique<ActiveMission>(services);
    ASSERT_EQ(mission->loadMap(path.c_str()), 1);
    EXPECT_TRUE(gfx.log.empty());
    EXPECT_EQ(mission->objective, 3);
    EXPECT_EQ(mission->exitRequired, 1);
    EXPECT_EQ(mission->tankModel, 2);

    World& w = world();
    EXPECT_EQ(w.tile(3, 4).kind, TILE_OBJECT);
    EXPECT_EQ(w.tile(3, 4).variant, 7);
    EXPECT_EQ(w.tile(5, 5).kind, TILE_WALL);  // 0x0D: kind 1, variant 3
    EXPECT_EQ(w.tile(5, 5).variant, 3);
    EXPECT_EQ(w.startPointCount, 2);
    EXPECT_EQ(w.startPoints[1].x, 5);
    EXPECT_EQ(w.startPoints[1].y, 6);

    ASSERT_EQ(w.items.count, 2);
    EXPECT_EQ(static_cast<Item*>(w.items.at(0))->kind, 9);
    ASSERT_EQ(w.structures.count, 4);  // the portal goes to its own list
    ASSERT_EQ(w.portals.count, 1);
    // Kind 12 went to the portals, so the structures after it move up one: index 1 is kind 33,
    // index 2 is kind 40 and index 3 is kind 5.
    EXPECT_EQ(structure(0).imageColumn, 3);
    EXPECT_EQ(structure(0).hitPoints, 120);
    EXPECT_EQ(structure(1).hitPoints, 300);
    EXPECT_EQ(structure(2).hitPoints, 300);  // kinds above 33 are buildings too
    EXPECT_EQ(structure(3).hitPoints, 120);
    EXPECT_EQ(structure(3).fadeTimer, 15);
    EXPECT_EQ(structure(3).intact, 1);

    ASSERT_EQ(w.enemies.count, 4);
    EXPECT_EQ(enemy(0).unitId, 100);
    EXPECT_EQ(enemy(3).unitId, 103);
    EXPECT_EQ(enemy(0).hitPoints, 300);  // kind 14 doubled when marked
    EXPECT_EQ(enemy(1).hitPoints, 200);
    EXPECT_EQ(enemy(0).x, 84);
    EXPECT_EQ(enemy(0).y, 84);
    // A stealth tank starts at alpha 1 and keeps in maxAlpha the level it can fade in to: 31, or
    // 13 when it is translucent too. A tank that is translucent alone starts at 13.
    EXPECT_EQ(enemy(1).alpha, 1);
    EXPECT_EQ(enemy(1).maxAlpha, 31);
    EXPECT_EQ(enemy(2).alpha, 1);
    EXPECT_EQ(enemy(2).maxAlpha, 13);
    EXPECT_EQ(enemy(3).alpha, 13);
    EXPECT_TRUE(enemy(3).stationary && enemy(3).dormant && enemy(3).blocksObstruct && !enemy(3).marked);

    // The tileset's three pictures, then the background: the grid row by row and the panel.
    EXPECT_EQ(gfx.loadedPaths,
              (std::vector<std::string>{"\\Tiles\\Desert\\floor_800.bmp", "\\Tiles\\Desert\\wall_800.bmp",
                                        "\\Tiles\\Desert\\object_800.bmp"}));
    const auto loads = gfx.callsOf("klLoadBitmapFile");
    // For a load, the recorded call keeps the colour in color and the flags in alpha. Index 2 is
    // the object picture, the third path above.
    EXPECT_EQ(loads[2].color, 0xFF00FFu);
    EXPECT_EQ(loads[2].alpha, 1);  // flags
    EXPECT_EQ(loads[0].color, 0u);
    const auto draws = gfx.callsOf("klDrawBitmap");
    // 14 * 14 = 196 cells and one panel. The call for a cell is at row * 14 + column, so (3, 4) is
    // number 59, drawn at (3 * 42, 4 * 42) = (126, 168).
    ASSERT_EQ(draws.size(), 197u);
    const DrawCall& objectTile = draws[4 * 14 + 3];
    EXPECT_EQ(objectTile.bitmap, w.objectImage);
    EXPECT_EQ(objectTile.srcX, 7 * 42);
    EXPECT_EQ(objectTile.x, 126);
    EXPECT_EQ(objectTile.y, 168);
    EXPECT_EQ(objectTile.dest, w.background);
    EXPECT_EQ(draws[5 * 14 + 5].bitmap, w.wallImage);
    // The panel is drawn last, at x = 590, just right of the grid, which ends at 14 * 42 = 588.
    EXPECT_EQ(draws.back(), (DrawCall{"klDrawBitmap", 590, 0, catalogue.panel, 0, 0, 210, 600, 31, 0, w.background}));
    EXPECT_EQ(gfx.callsOf("klBackupBitmap").at(0).bitmap, w.background);
}

TEST_F(MapLoaderTest, RandomDrawsFollowTheListsAndAreTheSameEveryRun) {
    MapBuilder map;
    map.item(5, 2, 2).structure(2, 3, 3).structure(33, 4, 4).enemy(14, 5, 5).enemy(20, 6, 6);
    ASSERT_EQ(load(map), 1);
    // One draw per item, one per building, two per enemy (direction, then marker frame).
    int32_t state = GAME_RANDOM_START;
    // Each nextRandom call moves state on, so the order of these checks is the order of the
    // loader's draws and must not be changed. Both sides agree because the fixture has put the
    // game's generator at its start value.
    EXPECT_EQ(static_cast<Item*>(world().items.head)->frame, nextRandom(state) % 15);
    EXPECT_EQ(structure(1).frame, nextRandom(state) % 10);
    // Kind 2 is not a building, so it takes no draw and keeps frame 0. A draw for it would shift
    // the numbers of both enemies.
    EXPECT_EQ(structure(0).frame, 0);
    EXPECT_EQ(enemy(0).direction, nextRandom(state) & 3);
    EXPECT_EQ(enemy(0).markerFrame, nextRandom(state) % 10);
    EXPECT_EQ(enemy(1).direction, nextRandom(state) & 3);
    EXPECT_EQ(enemy(1).markerFrame, nextRandom(state) % 10);
    // Equal states at the end rule out a further draw during the load.
    EXPECT_EQ(gGameRandom, state);
}

TEST_F(MapLoaderTest, WithoutStartPointsThePlayerStartsInTheTopLeftCell) {
    MapBuilder map;
    // The builder walls in the border. It is opened here, as the start cell (0, 0) would otherwise
    // be a wall.
    for (int i = 0; i < 14; ++i) map.tile(i, 0, 0).tile(0, i, 0).tile(i, 13, 0).tile(13, i, 0);
    ASSERT_EQ(load(map), 1);
    mission->start();
    EXPECT_EQ(world().startPointCount, 0);
    EXPECT_EQ(player().x, 0);
    EXPECT_EQ(player().y, 0);
    // A floor border stays floor; outside the grid still counts as a wall.
    EXPECT_EQ(world().tile(0, 5).kind, TILE_FLOOR);
    // Pixel -42 falls in column -1, while -6 is rounded towards zero into column 0.
    EXPECT_EQ(player().probe(-42, 10), Wall);
    EXPECT_EQ(player().probe(-6, 10), Free);  // pixel -6 still lies in cell 0
    EXPECT_EQ(player().hitPoints, 300);
    EXPECT_EQ(player().alpha, 0);
    int32_t state = GAME_RANDOM_START;
    // The map has no items, buildings or enemies, so the load drew nothing and the player's
    // direction is the first number of the sequence.
    EXPECT_EQ(player().direction, nextRandom(state) & 3);
}

TEST_F(MapLoaderTest, FailuresReportTheirLogTextAndResult) {
    mission = std::make_unique<ActiveMission>(services);
    const std::string folder = std::filesystem::temp_directory_path().string();
    // The path of a folder exists but is no map file. It has to fail in the same way as a missing
    // file, before a world is made.
    for (const std::string& path : {std::string("/nonexistent/Level00.map"), folder}) {
        EXPECT_EQ(mission->loadMap(path.c_str()), 0) << path;
        EXPECT_EQ(gfx.log.back(), "ERROR: Can't open map file") << path;
        EXPECT_EQ(mission->world(), nullptr) << path;
    }

    std::vector<uint8_t> bytes = MapBuilder().objective(2).bytes();
    bytes[0] = 'X';
    EXPECT_EQ(mission->loadMapData(bytes.data(), bytes.size()), 0);
    EXPECT_EQ(gfx.log.back(), INVALID);
    // The builder put 2 there, so 0 shows that the signature is checked before the header is taken
    // over.
    EXPECT_EQ(mission->objective, 0);  // header untouched

    // Only the wall picture fails. By then the header has been taken over and the floor loaded, so
    // after this failure the mission has a partly filled world, unlike after a file that can't be
    // opened.
    gfx.failingPaths.insert("\\Tiles\\Gone\\wall_800.bmp");
    ASSERT_EQ(load(MapBuilder().tileset("Gone").objective(1)), 0);
    EXPECT_EQ(gfx.log.back(), "ERROR: Invalid map tileset");
    EXPECT_EQ(mission->objective, 1);
    ASSERT_NE(mission->world(), nullptr);
    EXPECT_NE(world().floorImage, nullptr);
    EXPECT_EQ(world().wallImage, nullptr);
}

TEST_F(MapLoaderTest, UnsafeTilesetNamesAreRefusedBeforeAnythingIsLoaded) {
    // None of these is a single plain folder name: they hold a parent folder, a separator, a drive
    // colon or a control character.
    for (const char* name : {"..", "a/b", "a\\b", "C:x", "bad\x01name", "..\\..\\x"}) {
        // The list grows from load to load, so it is cleared to show that this load asked for no
        // picture.
        gfx.loadedPaths.clear();
        EXPECT_EQ(load(MapBuilder().tileset(name)), 0) << name;
        EXPECT_EQ(gfx.log.back(), "ERROR: Invalid map tileset") << name;
        EXPECT_TRUE(gfx.loadedPaths.empty()) << name;
    }
    // A space inside a name is allowed.
    EXPECT_EQ(load(MapBuilder().tileset("Forest 2")), 1);
}

TEST_F(MapLoaderTest, TheLongestTilesetNameLoadsWhole) {
    const std::string name(31, 'T');  // the 32-byte field holds 31 characters and the NUL
    ASSERT_EQ(load(MapBuilder().tileset(name)), 1);
    ASSERT_FALSE(gfx.loadedPaths.empty());
    EXPECT_EQ(gfx.loadedPaths[0], "\\Tiles\\" + name + "\\floor_800.bmp");
}

TEST_F(MapLoaderTest, FilesThatWouldIndexPastATableOrPoolAreRefused) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    {
        MapBuilder m;
        for (int i = 0; i < 9; ++i) m.start(1, 1);
        cases.push_back({"nine start points", m.bytes()});
    }
    {
        MapBuilder m;
        for (int i = 0; i < 145; ++i) m.item(5, 1, 1);
        cases.push_back({"145 items", m.bytes()});
    }
    {
        MapBuilder m;
        for (int i = 0; i < 145; ++i) m.enemy(14, 1, 1);
        cases.push_back({"145 enemies", m.bytes()});
    }
    // These kinds lie just outside the accepted ranges; other tests load enemy kinds 14 and 32 and
    // item kinds 5 and 11.
    cases.push_back({"enemy kind 13", MapBuilder().enemy(13, 2, 2).bytes()});
    cases.push_back({"enemy kind 33", MapBuilder().enemy(33, 2, 2).bytes()});
    cases.push_back({"item kind 4", MapBuilder().item(4, 2, 2).bytes()});
    cases.push_back({"item kind 12", MapBuilder().item(12, 2, 2).bytes()});
    cases.push_back({"tank model 5", MapBuilder().tankModel(5).bytes()});
    {
        std::vector<uint8_t> b = MapBuilder().bytes();
        // 40 bytes of header and name, then 100 of the 196 tiles.
        b.resize(40 + 100);
        cases.push_back({"ends inside the tiles", b});
    }
    {
        std::vector<uint8_t> b = MapBuilder().item(5, 2, 2).item(6, 3, 3).bytes();
        // 236 fixed bytes, the start point count, the item count, then one whole item of 5 bytes
        // and 2 bytes of the next.
        b.resize(236 + 2 + 2 + 7);
        cases.push_back({"ends inside the item list", b});
    }
    {
        std::vector<uint8_t> b = MapBuilder().bytes();
        // 8 bytes of header and 12 of the 32 for the name.
        b.resize(20);
        cases.push_back({"ends inside the tileset name", b});
    }
    gfx.sizes["\\Tiles\\Test\\floor_800.bmp"] = {42 * 10, 42};
    for (const Case& c : cases) {
        mission = std::make_unique<ActiveMission>(services);
        // Items, buildings and enemies draw random numbers as they are built, so an unchanged
        // state shows that the file was checked before building began.
        const int32_t before = gGameRandom;
        EXPECT_EQ(mission->loadMapData(c.bytes.data(), c.bytes.size()), 0) << c.what;
        EXPECT_EQ(gfx.log.back(), INVALID) << c.what;
        EXPECT_EQ(gGameRandom, before) << c.what;  // nothing was built
    }
}

TEST_F(MapLoaderTest, DefinedOddValuesAreAcceptedAndCountsPastTheEndReadAsZero) {
    // 420 by 42 pixels make ten tile pictures side by side, numbered 0 to 9.
    gfx.sizes["\\Tiles\\Test\\floor_800.bmp"] = {42 * 10, 42};
    MapBuilder map;
    map.tile(2, 2, 3, 9).structure(77, 3, 3).objective(9).enemy(32, 4, 4).item(11, 5, 5);
    map.tile(6, 6, 0, 63);  // past the ten pictures of the floor: the cell draws nothing
    ASSERT_EQ(load(map), 1);
    mission->start();
    EXPECT_EQ(world().tile(6, 6).variant, 63);
    EXPECT_EQ(world().tile(2, 2).kind, 3);
    EXPECT_EQ(player().probe(2 * 42, 2 * 42), Free);  // kind 3 is floor for tanks
    EXPECT_EQ(structure(0).kind, 77);

    // A file that stops right after the item list: the later counts read as 0.
    std::vector<uint8_t> b = MapBuilder().item(5, 2, 2).structure(2, 3, 3).bytes();
    // Ends at byte 245, right after the one item, so the count and the record of the structure are
    // both gone.
    b.resize(236 + 2 + 2 + 5);
    mission = std::make_unique<ActiveMission>(services);
    ASSERT_EQ(mission->loadMapData(b.data(), b.size()), 1);
    EXPECT_EQ(world().items.count, 1);
    EXPECT_EQ(world().structures.count, 0);
}

TEST_F(MapLoaderTest, EveryCutOfAFullMapIsRefusedOrLoadedWithoutReadingPastIt) {
    MapBuilder map;
    map.start(1, 1).start(2, 2).item(5, 3, 3).item(9, 4, 4).structure(2, 5, 5).structure(12, 6, 6).structure(33, 7, 7);
    // A flag byte of 255 must not get the whole map refused, or the number of accepted lengths
    // below would be one short.
    map.enemy(14, 8, 8, 63).enemy(32, 9, 9, 255);
    const std::vector<uint8_t> full = map.bytes();
    int loaded = 0;
    // With these records the accepted lengths are 236 after the tiles, 242 after two start points,
    // 254 after two items, 271 after three structures, and 283 for the whole file.
    for (size_t n = 0; n <= full.size(); ++n) {
        // A copy of exactly n bytes, so a read past it is caught by the sanitizers.
        std::unique_ptr<uint8_t[]> cut(new uint8_t[n ? n : 1]);
        std::copy(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n), cut.get());
        mission = std::make_unique<ActiveMission>(services);
        // The result is 1 or 0, so the sum counts the accepted lengths.
        loaded += mission->loadMapData(cut.get(), n);
    }
    // Accepted: the whole file, and the four cuts that end right after the tiles or
    // a complete list, whose later counts read as 0.
    EXPECT_EQ(loaded, 5);
}

TEST_F(MapLoaderTest, AMissingBackgroundBitmapStillLoadsTheMap) {
    gfx.failCreateBitmap = true;
    // The background is optional: when it can't be created it stays null and the load still
    // returns 1.
    ASSERT_EQ(load(MapBuilder()), 1);
    EXPECT_EQ(world().background, nullptr);
}

TEST_F(MapLoaderTest, LoadingAgainReleasesThePreviousWorld) {
    ASSERT_EQ(load(MapBuilder().enemy(14, 3, 3)), 1);
    // Brings the player tank into the world with its sounds, which the second load then has to
    // release.
    mission->start();
    const KlBitmap* oldBackground = world().background;
    const auto bytes = MapBuilder().bytes();
    // Loads into the same mission. The fixture's load would make a new one and leave this path
    // untested.
    ASSERT_EQ(mission->loadMapData(bytes.data(), bytes.size()), 1);
    // The old pointer is only compared, since its bitmap has been released.
    EXPECT_NE(std::find(gfx.released.begin(), gfx.released.end(), oldBackground), gfx.released.end());
    EXPECT_EQ(world().enemies.count, 0);
    // The weapon sounds of the enemy and of the player tank went with the old world.
    EXPECT_EQ(audio.releasedSounds.size(), 8u);
    // The player tank belongs to the mission and outlives the world, so it must drop its pointer
    // to the old one; start() has to run again before it is used.
    EXPECT_EQ(player().world, nullptr);
}

}  // namespace
}  // namespace bulwark::test
