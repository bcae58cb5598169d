/*
 * Checks how a World steps, draws and resets, on small maps built in code and loaded through the
 * fixture. Two tests call update() repeatedly, one to see when pictures advance, the other to see
 * when destroyed structures disappear. The draw test compares the recorded graphics calls with a
 * complete list, so order, position and source cell all count. The last test fills a world and
 * looks at what reset() leaves. Positions are in pixels, 42 to a cell.
 */
#include "gameplay_fixture.h"

namespace bulwark::test {
namespace {

using WorldTest = GameplayTest;

TEST_F(WorldTest, AnimationsAdvanceEveryThirdStepOnACounterSharedByAllWorlds) {
    MapBuilder map;
    map.item(5, 2, 2).structure(12, 3, 3).structure(33, 4, 4).structure(2, 5, 5);
    ASSERT_EQ(load(map), 1);
    Item& item = *static_cast<Item*>(world().items.head);
    Structure& portal = *static_cast<Structure*>(world().portals.head);
    // Starting frames are read rather than assumed. The sums below wrap at 15, so an item starting
    // at 14 is expected at 0 and then at 1.
    const int32_t itemFrame = item.frame;
    const int32_t buildingFrame = structure(0).frame;

    // From 2, the first update() is already a third step and moves the pictures at once; the next
    // two leave them alone and the fourth moves them again.
    gWorldAnimationCounter = 2;  // left over from an earlier mission
    world().update();
    EXPECT_EQ(item.frame, (itemFrame + 1) % 15);
    EXPECT_EQ(portal.frame, 1);
    EXPECT_EQ(structure(0).frame, (buildingFrame + 1) % 15);
    EXPECT_EQ(structure(1).frame, 0);  // blocks do not animate
    world().update();
    world().update();
    EXPECT_EQ(item.frame, (itemFrame + 1) % 15);
    world().update();
    EXPECT_EQ(item.frame, (itemFrame + 2) % 15);
}

TEST_F(WorldTest, DestroyedStructuresFadeForThreeOrSixAnimationStepsStillBlocking) {
    MapBuilder map;
    map.structure(2, 3, 3).structure(33, 5, 5).start(10, 10);
    ASSERT_EQ(load(map), 1);
    mission->start();
    Structure& block = structure(0);
    block.intact = 0;
    // The timers work out at 2 per animation step: 6 lasts three of them, or nine updates, and 12
    // lasts six, or eighteen. The counts below need the shared counter to start in step with
    // three.
    block.fadeTimer = 6;
    structure(1).intact = 0;
    structure(1).fadeTimer = 12;
    int blockSteps = 0;
    int buildingSteps = 0;
    // Thirty steps outlast both fades, so each variable ends as the last step in which its
    // structure was still found.
    for (int step = 1; step <= 30; ++step) {
        world().update();
        if (world().structureAt(3, 3)) {
            EXPECT_EQ(player().probe(3 * 42, 3 * 42), StructureHere);
            blockSteps = step;
        }
        if (world().structureAt(5, 5)) buildingSteps = step;
    }
    EXPECT_EQ(blockSteps, 8);      // removed in the ninth step (the third animation step)
    EXPECT_EQ(buildingSteps, 17);  // removed in the eighteenth
}

TEST_F(WorldTest, DrawsBackgroundPortalsItemsEnemiesAndStructuresInThatOrder) {
    MapBuilder map;
    map.structure(2, 6, 6, 4).structure(33, 7, 7).structure(50, 8, 8).structure(12, 3, 3).item(6, 2, 2).enemy(31, 4, 4);
    ASSERT_EQ(load(map), 1);
    Item& item = *static_cast<Item*>(world().items.head);
    EnemyTank& tank = enemy(0);
    structure(0).hitPoints = 99;
    // Drops the calls recorded during loading, leaving only those of draw() to compare.
    gfx.clear();
    world().draw();
    const int32_t f = item.frame;
    const int32_t b = structure(1).frame;
    const int32_t row = tank.direction * 42;
    KlBitmap* enemyBitmap = catalogue.enemyTank[31 - 14];
    // Item, tank and building each take two calls, the shadow first so that the picture covers it:
    // the item at (84, 84) has its shadow at (86, 88). The kind 50 structure at (8, 8) adds no
    // call.
    const std::vector<DrawCall> expected = {
        {"klDrawBitmap", 0, 0, world().background, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, 31, 0},
        {"klDrawBitmap", 126, 126, catalogue.portal, 0, 0, 42, 42, 31, 1},
        {"klDrawBitmap", 86, 88, catalogue.pickup[1], f * 42, 42, 42, 42, 31, 1},
        {"klDrawBitmap", 84, 84, catalogue.pickup[1], f * 42, 0, 42, 42, 31, 1},
        {"klDrawBitmap", 170, 170, enemyBitmap, 42, row, 42, 42, 31, 1},  // kinds 31, 32: shadow column 42
        {"klDrawBitmap", 168, 168, enemyBitmap, 0, row, 42, 42, 31, 1},
        {"klDrawBitmap", 252, 252, world().objectImage, 4 * 42, 42, 42, 42, 31, 1},  // damaged row below 100
        {"klDrawBitmap", 296, 296, catalogue.enemyBuilding01, b * 42, 42, 42, 42, 31, 1},
        {"klDrawBitmap", 294, 294, catalogue.enemyBuilding01, b * 42, 0, 42, 42, 31, 1},
    };
    EXPECT_EQ(gfx.calls, expected);
}

TEST_F(WorldTest, ResetGivesBorderWallsEmptyListsNoShotsAndNoBitmaps) {
    ASSERT_EQ(load(MapBuilder().tile(0, 5, 0).item(5, 2, 2).enemy(14, 3, 3)), 1);
    world().projectiles[7].active = 1;
    // Kept before reset() clears the field, to look the bitmap up among the released ones.
    KlBitmap* floor = world().floorImage;
    world().reset();
    EXPECT_EQ(world().tile(0, 5).kind, TILE_WALL);
    EXPECT_EQ(world().tile(5, 5).kind, TILE_FLOOR);
    EXPECT_EQ(world().items.count + world().enemies.count, 0);
    EXPECT_EQ(world().projectiles[7].active, 0);
    EXPECT_EQ(world().floorImage, nullptr);
    EXPECT_NE(std::find(gfx.released.begin(), gfx.released.end(), floor), gfx.released.end());
}

}  // namespace
}  // namespace bulwark::test
