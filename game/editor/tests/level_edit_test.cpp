// The editor's model: tools on cells, one thing per cell, the lists' limits and
// the undo history (strokes, its limit, redo dropped by a new edit).
#include <gtest/gtest.h>

#include "level_edit.h"
#include "map_lint.h"

namespace bulwark::editor {
namespace {

const Tool WALL{ToolKind::Tile, makeTileByte(TILE_WALL, 2), 0};
const Tool START{ToolKind::Start, 0, 0};
const Tool CANNON{ToolKind::Item, ITEM_CANNON, 0};
const Tool PORTAL{ToolKind::Structure, STRUCTURE_PORTAL, 0};
const Tool MARKED_ENEMY{ToolKind::Enemy, 20, ENEMY_MARKED | ENEMY_DORMANT};

TEST(LevelEditTest, ANewLevelIsWalledWithOneStartAndWantsOnlyEnemies) {
    LevelEdit level("winter");
    EXPECT_EQ(level.map().tileset, "winter");
    EXPECT_EQ(tileKindOf(level.map().tileAt(0, 5)), TILE_WALL);
    EXPECT_EQ(tileKindOf(level.map().tileAt(5, 5)), TILE_FLOOR);
    ASSERT_EQ(level.map().starts.size(), 1u);
    EXPECT_FALSE(level.modified());
    const auto issues = mapdata::lintMap(level.map());
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_NE(issues[0].message.find("there are none"), std::string::npos) << issues[0].message;
    level.apply(MARKED_ENEMY, 6, 6);
    EXPECT_TRUE(mapdata::lintMap(level.map()).empty());
    EXPECT_TRUE(level.modified());
}

TEST(LevelEditTest, ACellHoldsOneRecordAndTheListsKeepTheirLimits) {
    LevelEdit level("desert");
    EXPECT_TRUE(level.apply(CANNON, 3, 3));
    EXPECT_TRUE(level.apply(MARKED_ENEMY, 3, 3));  // the enemy takes the item's place
    EXPECT_TRUE(level.map().items.empty());
    ASSERT_EQ(level.map().enemies.size(), 1u);
    EXPECT_EQ(level.map().enemies[0].flags, ENEMY_MARKED | ENEMY_DORMANT);
    EXPECT_EQ(level.describeCell(3, 3), (std::vector<std::string>{"(3, 3) floor 0", "enemy 20 dormant marked"}));
    EXPECT_TRUE(level.apply(PORTAL, 3, 3));
    EXPECT_TRUE(level.map().enemies.empty());
    EXPECT_TRUE(level.apply(WALL, 3, 3));  // tiles leave the records alone
    EXPECT_EQ(level.map().structures.size(), 1u);
    EXPECT_TRUE(level.erase(3, 3));
    EXPECT_TRUE(level.map().structures.empty());
    EXPECT_FALSE(level.erase(3, 3));
    EXPECT_FALSE(level.apply(CANNON, -1, 3));
    EXPECT_FALSE(level.apply(CANNON, 3, GRID_SIZE));

    // Start points: the one there stays first; a ninth is refused with a reason.
    EXPECT_FALSE(level.apply(START, 1, 1));
    for (int x = 2; x <= 8; ++x) EXPECT_TRUE(level.apply(START, x, 1));
    std::string why;
    EXPECT_FALSE(level.apply(START, 9, 1, &why));
    EXPECT_EQ(why, "A level holds at most 8 start points");
    EXPECT_EQ(level.map().starts.size(), 8u);
    EXPECT_EQ(level.describeCell(1, 1)[1], "start point 1 (the player's)");

    // 144 items fill the list; the next one only replaces.
    for (int i = 0; i < RECORD_LIST_LIMIT; ++i) level.apply(CANNON, i % GRID_SIZE, 2 + i / GRID_SIZE);
    EXPECT_EQ(level.map().items.size(), static_cast<std::size_t>(RECORD_LIST_LIMIT));
    EXPECT_FALSE(level.apply(CANNON, 5, 13, &why));
    EXPECT_EQ(why, "A level holds at most 144 records of a kind");
    EXPECT_TRUE(level.apply({ToolKind::Item, ITEM_CRYSTAL, 0}, 0, 2));
}

TEST(LevelEditTest, UndoAndRedoWalkTheStepsAndAStrokeIsOneStep) {
    LevelEdit level("forest");
    const mapdata::MapData start = level.map();
    level.beginStroke();
    for (int x = 1; x < 13; ++x) level.apply(WALL, x, 5);
    level.apply(WALL, 1, 5);  // unchanged: still the same step
    level.endStroke();
    level.setObjective(CollectAllItems);
    level.setObjective(CollectAllItems);  // no change, no step
    EXPECT_EQ(level.undoSteps(), 2u);
    const mapdata::MapData done = level.map();

    EXPECT_TRUE(level.undo());
    EXPECT_EQ(level.map().objective, DestroyAllEnemies);
    EXPECT_TRUE(level.undo());
    EXPECT_EQ(level.map(), start);
    EXPECT_FALSE(level.undo());
    EXPECT_TRUE(level.redo());
    EXPECT_TRUE(level.redo());
    EXPECT_EQ(level.map(), done);
    EXPECT_FALSE(level.redo());

    level.undo();
    level.setTankModel(3);  // a new edit drops what was undone
    EXPECT_FALSE(level.canRedo());
}

TEST(LevelEditTest, TheHistoryKeepsItsLastStepsOnly) {
    LevelEdit level("fortress");
    std::vector<mapdata::MapData> after;  // the map after each edit
    for (int i = 0; i < static_cast<int>(UNDO_LIMIT) + 50; ++i) {
        // Each edit changes its cell: a new variant when the cells come round again.
        const Tool tile{ToolKind::Tile, makeTileByte(TILE_WALL, static_cast<uint8_t>(1 + i / 144)), 0};
        level.apply(tile, 1 + i % 12, 1 + (i / 12) % 12);
        after.push_back(level.map());
    }
    std::size_t undone = 0;
    while (level.undo()) ++undone;
    EXPECT_EQ(undone, UNDO_LIMIT);
    EXPECT_EQ(level.map(), after[49]);
    while (level.redo()) {}
    EXPECT_EQ(level.map(), after.back());
}

}  // namespace
}  // namespace bulwark::editor
