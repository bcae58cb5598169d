// Every compiled level loads through the game's own map loader into the world
// the map describes, with a tileset that exists, and plays without trouble.
#include <gtest/gtest.h>

#include "content_files.h"
#include "gameplay_fixture.h"
#include "map_binary.h"

namespace fs = std::filesystem;

namespace bulwark::test {
namespace {

using ContentLevels = GameplayTest;

// "\Tiles\desert\floor_800.bmp" as a file of the built Data folder.
fs::path dataFile(std::string gamePath) {
    for (char& c : gamePath)
        if (c == '\\') c = '/';
    while (!gamePath.empty() && gamePath[0] == '/') gamePath.erase(0, 1);
    return content_test::dataDir() / gamePath;
}

TEST_F(ContentLevels, EveryLevelLoadsIntoTheWorldItDescribesAndPlays) {
    int levels = 0;
    for (const auto& dir : content_test::campaignDirs()) {
        for (const auto& src : content_test::levelSources(dir)) {
            fs::path map = content_test::dataDir() / "Maps" / dir.filename() / (src.stem().string() + ".map");
            SCOPED_TRACE(map.string());
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(content_test::readBytes(map, bytes));
            mapdata::MapData want;
            std::string error;
            ASSERT_TRUE(mapdata::decodeMap(bytes, want, error)) << error;

            gfx.loadedPaths.clear();
            mission = std::make_unique<ActiveMission>(services);
            ASSERT_EQ(mission->loadMap(map.string().c_str()), 1);
            World& w = world();
            EXPECT_EQ(w.enemies.count, int(want.enemies.size()));
            EXPECT_EQ(w.items.count, int(want.items.size()));
            int portals = 0;
            for (const auto& s : want.structures) portals += s.kind == 12;
            EXPECT_EQ(w.portals.count, portals);
            EXPECT_EQ(w.structures.count, int(want.structures.size()) - portals);
            EXPECT_EQ(w.startPointCount, int(want.starts.size()));
            ASSERT_GE(gfx.loadedPaths.size(), 3u);
            for (const auto& p : gfx.loadedPaths) {
                if (p.rfind("\\Tiles\\", 0) == 0 && BULWARK_CONTENT_GENERATED) {
                    EXPECT_TRUE(fs::exists(dataFile(p))) << p;
                }
            }

            // Start, arrive and play a while with the player idle: the mission must
            // keep running or end, never break.
            mission->start();
            mission->status = Playing;
            for (int i = 0; i < 600 && mission->status == Playing; ++i) {
                now += 30;
                mission->frame(now);
            }
            EXPECT_TRUE(mission->status == Playing || mission->status == Failed || mission->status == Victory);
            ++levels;
        }
    }
    EXPECT_GE(levels, 30);
}

}  // namespace
}  // namespace bulwark::test
