// The map compiler: every level source compiles, lints clean and round-trips,
// the built game folder holds exactly what the sources give, and the codec and
// the lints reject what the game could not play.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "content_files.h"
#include "map_binary.h"
#include "map_lint.h"
#include "map_text.h"

namespace mapdata = bulwark::mapdata;

namespace fs = std::filesystem;
using namespace content_test;

namespace {

// The five tileset names lintMap accepts here. Picture counts are left empty, so variants go
// unchecked until a test copies these options and fills them in.
const mapdata::LintOptions TILESETS{{"desert", "forest", "winter", "industrial", "fortress"}, {}};

std::string describe(const std::vector<mapdata::Diagnostic>& errors) {
    std::string s;
    for (const auto& e : errors) s += std::to_string(e.line) + ": " + e.message + "\n";
    return s;
}

// Uses EXPECT because ASSERT needs a function that returns void. On a parse error the test is
// marked failed, yet the caller goes on with whatever the parser left in map.
mapdata::MapData parseOrFail(const std::string& text) {
    mapdata::MapData map;
    std::vector<mapdata::Diagnostic> errors;
    EXPECT_TRUE(mapdata::parseMapText(text, map, errors)) << describe(errors);
    return map;
}

std::vector<uint8_t> encode(const mapdata::MapData& map) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(mapdata::encodeMap(map, bytes, error)) << error;
    return bytes;
}

// A small open arena; each lint case below changes one thing in it.
const char* ARENA = R"(objective destroy_all_enemies
exit optional
tank 0
tileset desert
legend P start
legend a enemy 14
tiles
##############
#P...........#
#............#
#............#
#............#
#............#
#............#
#......a.....#
#............#
#............#
#............#
#............#
#............#
##############
)";

// Joins the messages of errors, one per line, and drops warnings. An empty result means the map
// has no lint errors, though it may still have warnings.
std::string lintErrors(const mapdata::MapData& map) {
    std::string s;
    for (const auto& issue : mapdata::lintMap(map, TILESETS))
        if (issue.error) s += issue.message + "\n";
    return s;
}

}  // namespace

// Compiles each level source in memory and compares it byte for byte with the .map of the same
// campaign and stem, so a data folder built from older sources fails here. A built file that
// cannot be read ends the test at once.
TEST(ContentMaps, EverySourceCompilesLintsAndMatchesTheGameFolder) {
    int levels = 0;
    for (const auto& campaign : campaignDirs()) {
        for (const auto& src : levelSources(campaign)) {
            SCOPED_TRACE(src.string());
            mapdata::MapData map = parseOrFail(readText(src));
            EXPECT_EQ(lintErrors(map), "");
            std::vector<uint8_t> built;
            fs::path out = dataDir() / "Maps" / campaign.filename() / (src.stem().string() + ".map");
            ASSERT_TRUE(readBytes(out, built)) << out;
            EXPECT_EQ(built, encode(map));
            ++levels;
        }
    }
    // A lower bound on the count, because a walk that found no sources would otherwise pass
    // without checking anything.
    EXPECT_GE(levels, 30);
}

// Takes each source through bytes, MapData, text and bytes again. The bytes are compared and not
// the texts, so writeMapText may lay the text out differently as long as no encoded value is lost.
TEST(ContentMaps, CompileDecompileCompileGivesTheSameBytes) {
    for (const auto& campaign : campaignDirs())
        for (const auto& src : levelSources(campaign)) {
            SCOPED_TRACE(src.string());
            std::vector<uint8_t> first = encode(parseOrFail(readText(src)));
            mapdata::MapData decoded;
            std::string error;
            ASSERT_TRUE(mapdata::decodeMap(first, decoded, error)) << error;
            std::vector<uint8_t> second = encode(parseOrFail(mapdata::writeMapText(decoded)));
            EXPECT_EQ(first, second);
        }
}

TEST(ContentMaps, BinaryLayoutOfAHandMadeMap) {
    const char* text = R"(objective 3
exit 1
tank 4
reserved 9
tileset ab
tiles
#.%!..........
..............
..............
..............
..............
..............
..............
..............
..............
..............
..............
..............
..............
..............
variants
3000000000000000
)";
    // The variants block above is malformed on purpose (16 cells); fix it to 14.
    std::string source = text;
    source.replace(source.find("3000000000000000"), 16, "3zZ/0000000000");
    for (int i = 0; i < 13; ++i) source += "00000000000000\n";
    source +=
        "start 2 3\nitem crystal 4 5 reserved 1 2\nstructure portal 6 7 column 8 reserved 3\n"
        "enemy 30 9 10 marked stealth flags 64 reserved 5\n";
    std::vector<uint8_t> b = encode(parseOrFail(source));
    // Magic, four header bytes, the name field and 14 x 14 = 196 tiles, then four lists, each a
    // 2-byte count and one record: 261 bytes in all. ASSERT stops the test on another size, since
    // the fixed indexes below could read past the end.
    ASSERT_EQ(b.size(), 4u + 4 + 32 + 196 + 2 + 2 + 2 + 5 + 2 + 5 + 2 + 5);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "SPMA");
    EXPECT_EQ(b[4], 3);
    EXPECT_EQ(b[5], 1);
    EXPECT_EQ(b[6], 4);
    EXPECT_EQ(b[7], 9);
    EXPECT_EQ(b[8], 'a');
    EXPECT_EQ(b[9], 'b');
    EXPECT_EQ(b[10], 0);
    // Tiles: wall with variant 3 is 0x0D; floor z (35), object Z (61), kind 3 with '/' (63).
    EXPECT_EQ(b[40], 0x0D);
    // Variant digits run 0-9, then a-z, so z is 10 + 25 = 35. The variant fills the upper six bits
    // and the kind the lower two: 35 * 4 + 0 = 140.
    EXPECT_EQ(b[41], 35 << 2);
    EXPECT_EQ(b[42], (61 << 2) | 2);
    EXPECT_EQ(b[43], (63 << 2) | 3);
    // The lists start after the tiles, at 40 + 196 = 236, in the order starts, items, structures,
    // enemies. Each opens with its count, low byte first, so a single record reads 1, 0.
    size_t p = 236;
    EXPECT_EQ((std::vector<uint8_t>(b.begin() + p, b.begin() + p + 4)), (std::vector<uint8_t>{1, 0, 2, 3}));
    p += 4;
    EXPECT_EQ((std::vector<uint8_t>(b.begin() + p, b.begin() + p + 7)), (std::vector<uint8_t>{1, 0, 11, 4, 5, 1, 2}));
    p += 7;
    EXPECT_EQ((std::vector<uint8_t>(b.begin() + p, b.begin() + p + 7)), (std::vector<uint8_t>{1, 0, 12, 6, 7, 8, 3}));
    p += 7;
    // In an enemy record the reserved byte comes before the flags, though the text names it last.
    // The flags join the bits of marked and stealth, 4 and 32, with the 64 given as a number: 100.
    EXPECT_EQ((std::vector<uint8_t>(b.begin() + p, b.begin() + p + 7)),
              (std::vector<uint8_t>{1, 0, 30, 9, 10, 5, 4 | 32 | 64}));
    // Decompiling keeps every byte, reserved ones and unknown flags included.
    mapdata::MapData decoded;
    std::string error;
    ASSERT_TRUE(mapdata::decodeMap(b, decoded, error)) << error;
    EXPECT_EQ(encode(parseOrFail(mapdata::writeMapText(decoded))), b);
}

TEST(ContentMaps, DecoderRejectsEveryTruncationAndTrailingBytes) {
    std::vector<uint8_t> good = encode(parseOrFail(ARENA));
    mapdata::MapData map;
    std::string error;
    ASSERT_TRUE(mapdata::decodeMap(good, map, error));
    // The arena encodes to 251 bytes: 236 before the lists, 4 for its start, 2 for each of the two
    // empty lists, 7 for its enemy. Even a cut exactly between two lists must fail, because an
    // empty list still needs its count.
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
        EXPECT_FALSE(mapdata::decodeMap(cut, map, error)) << "length " << n;
    }
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    EXPECT_FALSE(mapdata::decodeMap(longer, map, error));
    std::vector<uint8_t> magic = good;
    magic[3] = 'B';
    EXPECT_FALSE(mapdata::decodeMap(magic, map, error));
    std::vector<uint8_t> name = good;
    for (int i = 8; i < 40; ++i) name[static_cast<size_t>(i)] = 'x';
    EXPECT_FALSE(mapdata::decodeMap(name, map, error));
    std::vector<uint8_t> padding = good;
    padding[39] = 'x';  // after the name's NUL, inside its 32-byte field
    EXPECT_FALSE(mapdata::decodeMap(padding, map, error));
    // A count that promises more records than the file holds.
    std::vector<uint8_t> count = good;
    // Low byte of the start count: 200 starts need 400 bytes, while 13 remain after the count.
    count[236] = 200;
    EXPECT_FALSE(mapdata::decodeMap(count, map, error));
}

TEST(ContentMaps, OddTilesetNamesSurviveTheTextForm) {
    // Spaces, quotes, backslashes, '#', control and non-ASCII bytes must be written in a form the
    // parser reads back unchanged. 31 characters is the longest name that leaves room for the NUL
    // in its 32-byte field.
    for (std::string name : {std::string(""), std::string("two words"), std::string("#hash"), std::string("q\"b\\s"),
                             std::string("\x01\x7F\xFF"), std::string(31, 'n')}) {
        SCOPED_TRACE(name);
        mapdata::MapData map = parseOrFail(ARENA);
        map.tileset = name;
        std::vector<uint8_t> bytes = encode(map);
        mapdata::MapData decoded;
        std::string error;
        ASSERT_TRUE(mapdata::decodeMap(bytes, decoded, error)) << error;
        EXPECT_EQ(encode(parseOrFail(mapdata::writeMapText(decoded))), bytes);
    }
}

TEST(ContentMaps, ParserReportsTheLineOfAnError) {
    std::string variantRows;
    for (int row = 0; row < 14; ++row) variantRows += "**************\n";
    struct Case {
        std::string from, to;
        int line;
        const char* message;
    } cases[] = {
        {"#......a.....#", "#......z.....#", 15, "no legend"},
        {"#......a.....#", "#......a....#", 15, "14 cells"},
        {"legend a enemy 14", "legend a enemy tank", 6, "unknown enemy kind"},
        {"legend a enemy 14", "legend", 6, "legend takes a letter and a record"},
        {"legend a enemy 14", "legend a", 6, "legend takes a letter and a record"},
        {"legend a enemy 14", "legend a enemy", 6, "kind is missing"},
        {"tank 0", "tank 300", 3, "0 to 255"},
        {"exit optional", "exit maybe", 2, "0 to 255"},
        {"tileset desert", "tileset " + std::string(32, 'n'), 4, "31 characters"},
        {"legend P start", "legend P start 3", 5, "only its cell"},
        {"tiles\n", "tile\n", 7, "unknown statement"},
        {"tank 0", "tank 0\nvariants\n" + variantRows + "variants\n" + variantRows, 19, "a second 'variants' block"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        std::string text = ARENA;
        // replace changes the first match. Text that is not in ARENA makes find return npos and
        // replace throw out_of_range, so ARENA and the cases must change together.
        text.replace(text.find(c.from), c.from.size(), c.to);
        mapdata::MapData map;
        std::vector<mapdata::Diagnostic> errors;
        ASSERT_FALSE(mapdata::parseMapText(text, map, errors));
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors[0].line, c.line) << describe(errors);
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << describe(errors);
    }
    mapdata::MapData map;
    std::vector<mapdata::Diagnostic> errors;
    EXPECT_FALSE(mapdata::parseMapText("objective 0\ntileset desert\ntiles\n####\n", map, errors));
}

// The arena with cells changed: each edit is (x, y, character of the tiles block).
std::string arenaWith(std::initializer_list<std::tuple<int, int, char>> cells, const std::string& header = "",
                      const std::string& records = "") {
    std::string text = ARENA;
    size_t grid = text.find("tiles\n") + 6;
    // A row takes 15 characters, 14 cells and a newline, so the enemy at (7, 7) is at offset 7 *
    // 15 + 7 = 112. Cells are changed before the header goes in, because the insertion shifts the
    // grid.
    for (auto [x, y, c] : cells) text[grid + static_cast<size_t>(y * 15 + x)] = c;
    // Later statements win, so the header goes after the arena's own, before the grid.
    text.insert(grid - 6, header);
    return text + records;
}

TEST(ContentMaps, LintsFindWhatMakesAMissionUnplayable) {
    const std::string marked = "legend m enemy 20 marked\n";
    const std::string collect = "legend k item crystal\n";
    // Leaving (7, 8) open beside the boxed enemy at (7, 7) gives a lane to shoot along, so that
    // map passes. Cell (12, 12) is an inner corner of the outer wall, so walls at (11, 12) and
    // (12, 11) are enough to close its four sides. The nine starts are the arena's own P and eight
    // records.
    struct Case {
        const char* name;
        std::string text;
        const char* error;  // "" when the map must pass
    } cases[] = {
        {"the arena plays", arenaWith({}), ""},
        {"enemy boxed in by walls", arenaWith({{6, 7, '#'}, {8, 7, '#'}, {7, 6, '#'}, {7, 8, '#'}}),
         "enemy at (7, 7) cannot be reached or shot"},
        {"boxed enemy with one open lane can be shot", arenaWith({{6, 7, '#'}, {8, 7, '#'}, {7, 6, '#'}}), ""},
        {"start in a wall", arenaWith({{1, 1, '#'}}, "", "start 1 1\n"), "not on floor"},
        {"no enemy to destroy", arenaWith({{7, 7, '.'}}), "there are none"},
        {"item kind out of range", arenaWith({}, "", "item 4 3 3\n"), "item kind 4 is not 5 to 11"},
        {"enemy kind out of range", arenaWith({}, "", "enemy 33 3 3\n"), "enemy kind 33 is not 14 to 32"},
        {"unknown flag bits", arenaWith({}, "", "enemy 14 3 3 flags 128\n"), "unknown flag bits"},
        {"structure kind without a picture", arenaWith({}, "", "structure 40 3 3\n"), "has no picture"},
        {"two records on a cell", arenaWith({}, "", "item shield 7 7\n"), "shares its cell"},
        {"record in a wall", arenaWith({}, "", "item shield 0 5\n"), "stands in a wall"},
        {"nine start points",
         arenaWith({}, "",
                   "start 2 2\nstart 3 2\nstart 4 2\nstart 5 2\nstart 6 2\n"
                   "start 7 2\nstart 8 2\nstart 9 2\n"),
         "more than 8 start points"},
        {"tank model out of range", arenaWith({}, "tank 5\n"), "tank model 5"},
        {"objective out of range", arenaWith({}, "objective 4\n"), "can never be met"},
        {"unknown tileset", arenaWith({}, "tileset moon\n"), "unknown tileset 'moon'"},
        {"portal walled off with the exit required",
         arenaWith({{11, 12, '#'}, {12, 11, '#'}}, "exit required\n", "structure portal 12 12\n"),
         "no portal can be reached"},
        {"walled portal is fine when the exit is optional",
         arenaWith({{11, 12, '#'}, {12, 11, '#'}}, "", "structure portal 12 12\n"), ""},
        {"no marked enemy", arenaWith({}, "objective destroy_marked_enemies\n"), "none is marked"},
        {"marked enemy out of reach",
         arenaWith({{11, 12, '#'}, {12, 11, '#'}, {12, 12, 'm'}}, "objective destroy_marked_enemies\n" + marked),
         "marked enemy at (12, 12) cannot be reached or shot"},
        {"an item walled in",
         arenaWith({{6, 7, '#'}, {8, 7, '#'}, {7, 6, '#'}, {7, 8, '#'}, {7, 7, 'k'}},
                   "objective collect_all_items\n" + collect),
         "item at (7, 7) cannot be reached"},
        {"a building behind walls with a clear lane",
         arenaWith({{7, 7, '.'}, {11, 12, '#'}, {12, 11, '#'}}, "objective destroy_all_structures\n",
                   "structure building 12 12\n"),
         "structure at (12, 12) cannot be reached or shot"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mapdata::MapData map;
        std::vector<mapdata::Diagnostic> errors;
        ASSERT_TRUE(mapdata::parseMapText(c.text, map, errors)) << describe(errors);
        std::string found = lintErrors(map);
        // A substring is enough for a failing case because one change can raise several errors; a
        // passing case must raise none.
        if (std::string(c.error).empty())
            EXPECT_EQ(found, "");
        else
            EXPECT_NE(found.find(c.error), std::string::npos) << found;
    }
    // Without a start (no legend letter places one) the lint stops at that
    // error: the reach of a player who is not there is not looked at.
    mapdata::MapData noStart = parseOrFail(arenaWith({{1, 1, '.'}}));
    EXPECT_EQ(lintErrors(noStart), "no start point\n");
}

TEST(ContentMaps, VariantsPastTheirPictureAreWarnedAboutNotRefused) {
    mapdata::MapData map = parseOrFail(ARENA);
    mapdata::LintOptions options = TILESETS;
    // With 8 floor pictures variants 0 to 7 are valid, so the floor cases sit on both sides of the
    // limit: 7 passes, 8 is warned about.
    options.variants["desert"] = {8, 8, 4};  // floor, wall, object pictures
    const struct {
        int x, y;
        uint8_t kind, variant;
        const char* warning;  // "" when none
    } cases[] = {
        {3, 3, mapdata::TILE_FLOOR, 7, ""},
        {3, 3, mapdata::TILE_FLOOR, 8, "tile variant 8 at (3, 3) lies past the 8 pictures of desert's floor image"},
        {0, 5, mapdata::TILE_WALL, 8, "tile variant 8 at (0, 5) lies past the 8 pictures of desert's wall image"},
        {4, 4, mapdata::TILE_OBJECT, 63, "tile variant 63 at (4, 4) lies past the 4 pictures of desert's object image"},
        {4, 4, mapdata::TILE_UNDEFINED, 63, ""},  // kind 3 has its own warning
    };
    for (const auto& c : cases) {
        mapdata::MapData changed = map;
        // Tiles are stored row by row, so (0, 5) is 5 * 14 + 0 = 70, a cell of the arena's left
        // wall. The copy keeps one case's tile out of the next.
        changed.tiles[size_t(c.y * mapdata::GRID_SIZE + c.x)] = mapdata::makeTileByte(c.kind, c.variant);
        std::string warnings;
        for (const auto& issue : mapdata::lintMap(changed, options)) {
            // No issue may be an error, whatever the kind or variant. Warnings on other subjects
            // are then left out, so the one for the undefined kind does not count.
            EXPECT_FALSE(issue.error) << issue.message;
            if (issue.message.find("tile variant") != std::string::npos) warnings += issue.message;
        }
        if (std::string(c.warning).empty())
            EXPECT_EQ(warnings, "");
        else
            EXPECT_NE(warnings.find(c.warning), std::string::npos) << warnings;
    }
    // A tileset whose pictures are not known is not checked.
    options.variants.clear();
    // 63 is the largest variant six bits can hold and would exceed the 8 floor pictures set above;
    // with that count gone, no variant warning may appear.
    map.tiles[3 * mapdata::GRID_SIZE + 3] = mapdata::makeTileByte(mapdata::TILE_FLOOR, 63);
    for (const auto& issue : mapdata::lintMap(map, options))
        EXPECT_EQ(issue.message.find("tile variant"), std::string::npos);
}
