// The five campaigns: folders, campaign.ini files and what the game as a whole
// offers (every enemy kind, every item, every objective).
#include <gtest/gtest.h>

#include <set>

#include "content_files.h"
#include "map_text.h"

namespace mapdata = bulwark::mapdata;

namespace fs = std::filesystem;
using namespace content_test;

namespace {

const std::set<std::string> MUSIC = {"main_theme.km", "campaign01.km", "campaign02.km",
                                     "campaign03.km", "campaign04.km", "campaign05.km"};

}  // namespace

TEST(ContentCampaigns, FiveCampaignsWithSixLevelsAndMatchingIni) {
    auto dirs = campaignDirs();
    ASSERT_EQ(dirs.size(), 5u);
    for (size_t c = 0; c < dirs.size(); ++c) {
        char name[32];
        std::snprintf(name, sizeof name, "Campaign_%02zu", c + 1);
        EXPECT_EQ(dirs[c].filename(), name);
        auto levels = levelSources(dirs[c]);
        EXPECT_GE(levels.size(), 6u);
        Ini ini = readIni(dirs[c] / "campaign.ini");
        // The built folder carries the same file.
        EXPECT_EQ(readText(dataDir() / "Maps" / name / "campaign.ini"), readText(dirs[c] / "campaign.ini"));
        // The count in the ini must equal the number of level files found, so adding a level means
        // changing both.
        EXPECT_EQ(ini["Campaign"]["Levels"], std::to_string(levels.size())) << name;
        for (size_t i = 0; i < levels.size(); ++i) {
            char file[32], section[32];
            // Files count from 0 and sections from 1: levels[0] must be Level00.txt and is
            // described by Level_01.
            std::snprintf(file, sizeof file, "Level%02zu.txt", i);
            std::snprintf(section, sizeof section, "Level_%02zu", i + 1);
            SCOPED_TRACE(std::string(name) + " " + section);
            // Levels are found by index, and the first missing index ends the campaign.
            EXPECT_EQ(levels[i].filename(), file);
            ASSERT_TRUE(ini.count(section));
            auto& s = ini[section];
            for (const char* key : {"Name", "Objective1", "Objective2", "Music"}) {
                ASSERT_TRUE(s.count(key)) << key;
                EXPECT_FALSE(s[key].empty()) << key;
                EXPECT_LE(s[key].size(), 127u) << key;
            }
            EXPECT_TRUE(MUSIC.count(s["Music"])) << s["Music"];
        }
    }
}

TEST(ContentCampaigns, TheGameUsesEveryEnemyKindItemFlagAndObjective) {
    std::set<int> kinds, items, objectives, structures;
    int flags = 0;
    for (const auto& dir : campaignDirs())
        for (const auto& src : levelSources(dir)) {
            mapdata::MapData map;
            std::vector<mapdata::Diagnostic> errors;
            ASSERT_TRUE(mapdata::parseMapText(readText(src), map, errors)) << src;
            objectives.insert(map.objective);
            // Flags are gathered over all enemies of all maps, so a flag needs to appear on just
            // one of them.
            for (const auto& e : map.enemies) kinds.insert(e.kind), flags |= e.flags;
            for (const auto& i : map.items) items.insert(i.kind);
            for (const auto& s : map.structures) structures.insert(s.kind);
        }
    // The kinds are a closed range, so a newly added last kind fails here until some map places
    // it.
    for (int k = mapdata::ENEMY_KIND_FIRST; k <= mapdata::ENEMY_KIND_LAST; ++k)
        EXPECT_TRUE(kinds.count(k)) << "enemy " << k;
    for (int k = mapdata::ITEM_KIND_FIRST; k <= mapdata::ITEM_KIND_LAST; ++k)
        EXPECT_TRUE(items.count(k)) << "item " << k;
    // Equality works both ways: every known flag is in use, and no map sets a bit outside the
    // known ones.
    EXPECT_EQ(flags, mapdata::ENEMY_FLAGS_KNOWN);
    // Also exact, so a map with an objective other than these four fails as well.
    EXPECT_EQ(objectives, (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(structures,
              (std::set<int>{mapdata::STRUCTURE_BLOCK, mapdata::STRUCTURE_PORTAL, mapdata::STRUCTURE_BUILDING}));
}

TEST(ContentCampaigns, TheFirstLevelsTeachBeforeTheLaterOnesMix) {
    // The opening mission gives the weakest tank a small fight; the finale asks for
    // the portal and the heaviest tank of the enemy.
    mapdata::MapData first, last;
    std::vector<mapdata::Diagnostic> errors;
    auto dirs = campaignDirs();
    // First level of the first campaign, then last level of the last one, so a level added at the
    // end becomes the finale that is judged here.
    ASSERT_TRUE(mapdata::parseMapText(readText(levelSources(dirs.front()).front()), first, errors));
    ASSERT_TRUE(mapdata::parseMapText(readText(levelSources(dirs.back()).back()), last, errors));
    EXPECT_EQ(first.tankModel, 0);
    EXPECT_LE(first.enemies.size(), 3u);
    EXPECT_EQ(last.tankModel, 4);
    EXPECT_TRUE(last.exitRequired);
    bool heavy = false;
    // One enemy of this kind anywhere in the map is enough.
    for (const auto& e : last.enemies) heavy = heavy || e.kind == 30;
    EXPECT_TRUE(heavy);
}
