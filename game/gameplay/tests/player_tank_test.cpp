/*
 * Checks the player's tank: turning, moving, sliding into a lane, the grid's edge, hits and
 * shield, items, weapon choice and drawing. A test places the tank by map cell or by pixel, holds
 * keys and runs steps(), then compares position and state. Cells are 42 pixels wide; a move covers
 * 6 pixels in steps of 2, which explains most of the expected coordinates. Keys stay held until
 * released, so a test that needs a fresh press releases the key and runs a step first.
 */
#include "gameplay_fixture.h"
#include "kplat/keys.h"

namespace bulwark::test {
namespace {

using PlayerTankTest = GameplayTest;

// The first step only turns the tank and the second only starts the move, so y stays at 210 twice.
// After that 2 pixels go by in each step, also across the end of a 6-pixel move at 204.
TEST_F(PlayerTankTest, TurnsFirstThenMovesThenKeepsMovingWithoutAPause) {
    loadAndPlay(MapBuilder().start(5, 5));
    player().direction = 1;
    hold(kplat::VK_UP);
    std::vector<int32_t> ys;
    for (int i = 0; i < 8; ++i) {
        steps(1);
        ys.push_back(player().y);
    }
    EXPECT_EQ(player().direction, 0);
    EXPECT_EQ(ys, (std::vector<int32_t>{210, 210, 208, 206, 204, 202, 200, 198}));
    EXPECT_EQ(player().x, 210);
    // Checks that the run ended between moves: 198 is 33 * 6.
    EXPECT_EQ(player().y % 6, 0);
}

TEST_F(PlayerTankTest, CornerAssistanceWaitsNineStepsThenSlidesTwiceIntoTheLane) {
    // The lane up is column 5; the tank stands 12 pixels to its right, so its right
    // half runs into the wall at (6, 5).
    MapBuilder map;
    map.start(5, 6).wall(6, 5);
    loadAndPlay(map);
    // At x = 222 the tank reaches to pixel 263, while the wall's column starts at 252. Two slides
    // of 6 pixels bring it to 210, where column 5 begins.
    player().x = 5 * 42 + 12;
    player().y = 258;
    player().direction = 0;
    hold(kplat::VK_UP);
    std::vector<std::pair<int32_t, int32_t>> trace;
    for (int i = 0; i < 18; ++i) {
        steps(1);
        trace.emplace_back(player().x, player().y);
    }
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        {222, 258}, {222, 256}, {222, 254}, {222, 252},  // the last move before the wall
        {222, 252}, {222, 252}, {222, 252}, {222, 252}, {222, 252}, {222, 252}, {222, 252},  // blocked
        {220, 252}, {218, 252}, {216, 252},  // first 6-pixel slide, started in the tenth step
        {214, 252}, {212, 252}, {210, 252},  // second slide at once
        {210, 250},                          // and up the lane
    };
    EXPECT_EQ(trace, expected);
}

// The cooldown starts at 0, so a tank that is blocked at once need not wait. The first step starts
// the slide and the second moves it from 222 to 220.
TEST_F(PlayerTankTest, AssistanceAppliesFromTheFirstBlockedStepOfAMission) {
    MapBuilder map;
    map.start(5, 6).wall(6, 5);
    loadAndPlay(map);
    player().x = 222;
    player().y = 252;
    player().direction = 0;
    EXPECT_EQ(player().assistCooldown, 0);
    hold(kplat::VK_UP);
    steps(2);
    EXPECT_EQ(player().x, 220);
}

TEST_F(PlayerTankTest, BetweenCellsThePlayerCoversFourCells) {
    loadAndPlay(MapBuilder().start(3, 3));
    // The tank covers pixels 138 to 179 across and 132 to 173 down. Both ranges cross 168, where
    // column and row 4 begin, so it lies in two columns and two rows.
    player().x = 3 * 42 + 12;
    player().y = 3 * 42 + 6;
    for (auto [cx, cy] : {std::pair{3, 3}, {4, 3}, {3, 4}, {4, 4}}) EXPECT_EQ(player().occupies(cx, cy), 1);
    EXPECT_EQ(player().occupies(5, 3), 0);
    EXPECT_EQ(player().occupies(2, 3), 0);
}

TEST_F(PlayerTankTest, OnAFloorBorderTheTankStopsWhereItsLeadingCornersWouldLeaveTheGrid) {
    // Pixels down to -41 still lie in cell 0, so towards the top and the left the
    // tank stops 36 pixels over the edge; towards the right and the bottom the
    // corner at +41 meets cell 14 first.
    struct Case {
        int32_t key, startX, startY, endX, endY;
    };
    // Dividing by 42 rounds towards zero, so -41 still gives cell 0 but -42 gives -1; from -36 the
    // next move would end there. On the far side 546 + 41 = 587 is in cell 13, while 552 + 41 =
    // 593 would be in cell 14.
    const Case cases[] = {
        {kplat::VK_LEFT, 0, 5, -36, 210},
        {kplat::VK_UP, 5, 0, 210, -36},
        {kplat::VK_RIGHT, 13, 5, 546, 210},
        {kplat::VK_DOWN, 5, 13, 210, 546},
    };
    for (const Case& c : cases) {
        MapBuilder map;
        for (int i = 0; i < 14; ++i) map.tile(i, 0, 0).tile(0, i, 0).tile(i, 13, 0).tile(13, i, 0);
        loadAndPlay(map.start(c.startX, c.startY));
        releaseAll();
        hold(c.key);
        // The longest way is 36 pixels, or 18 steps of movement, so 40 steps leave room to turn
        // and to prove that the tank stays put.
        steps(40);
        EXPECT_EQ(player().x, c.endX) << c.key;
        EXPECT_EQ(player().y, c.endY) << c.key;
        EXPECT_EQ(player().state, Idle) << c.key;
    }
}

// One point of shield absorbs a whole Disruptor hit, and nothing carries over to the hit points.
// Only the next hit, with the shield at 0, takes the Gun's 50: 300 - 50 = 250.
TEST_F(PlayerTankTest, TheShieldTakesAWholeHitHoweverLittleItHolds) {
    loadAndPlay(MapBuilder().start(3, 3));
    player().shield = 1;
    player().takeHit(Disruptor);
    EXPECT_EQ(player().hitPoints, 300);
    EXPECT_EQ(player().shield, 0);
    player().takeHit(Gun);
    EXPECT_EQ(player().hitPoints, 250);
}

TEST_F(PlayerTankTest, ADyingTankIgnoresHitsAndLeavesAfterTenSteps) {
    loadAndPlay(MapBuilder().start(3, 3).enemy(14, 10, 10));
    player().hitPoints = 1;
    player().takeHit(Gun);
    EXPECT_EQ(player().state, Dying);
    EXPECT_EQ(player().hitPoints, 0);
    EXPECT_EQ(audio.countPlayed(BUF_TANK_EXPLOSION), 1);
    // Tells the tank's own explosion from others by its picture, so the second hit can be shown to
    // add none.
    auto tankExplosions = [this] {
        int n = 0;
        for (const Explosion& e : world().explosions) n += e.active && e.bitmap == catalogue.expl03;
        return n;
    };
    EXPECT_EQ(tankExplosions(), 1);
    player().takeHit(Disruptor);
    EXPECT_EQ(audio.countPlayed(BUF_TANK_EXPLOSION), 1);
    EXPECT_EQ(tankExplosions(), 1);

    // Calls the tank's update() directly to see its result: 1 while it is dying, and 0 in the
    // tenth step, which also clears active.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(player().update(), 1);
    EXPECT_EQ(player().active, 1);
    EXPECT_EQ(player().update(), 0);
    EXPECT_EQ(player().active, 0);
}

TEST_F(PlayerTankTest, ItemsAreTakenOnTheWayAndDoNotBlock) {
    loadAndPlay(MapBuilder().start(3, 3).item(7, 3, 2));
    player().direction = 0;
    hold(kplat::VK_UP);
    steps(1);  // the item does not block: the move starts
    EXPECT_EQ(world().items.count, 1);
    EXPECT_EQ(player().state, Moving);
    // The tank goes from y = 126 to 124, and 124 / 42 is 2, the item's row. Touching the cell is
    // enough; the tank need not be centred on it. The pickup also selects its weapon.
    steps(1);  // the first 2-pixel step reaches the item's cell
    EXPECT_EQ(world().items.count, 0);
    EXPECT_EQ(player().ammunition[3], 50);
    EXPECT_EQ(player().selectedWeapon, 3);
    EXPECT_EQ(audio.countPlayed(BUF_ITEM), 1);
    // One-shot sounds are handed to the sound manager.
    EXPECT_EQ(audio.created.back().flags, KA_SOUND_MANAGED + KA_SOUND_VOLUME);
}

TEST_F(PlayerTankTest, NumberKeysSelectOnlyWeaponsWithAmmunition) {
    loadAndPlay(MapBuilder().start(3, 3));
    player().ammunition[2] = 4;
    // The key's offset from '1' is the weapon's index, so the keys on the keyboard count one
    // higher than the weapons.
    hold('1' + 3);  // key 4: weapon 3, empty
    steps(1);
    EXPECT_EQ(player().selectedWeapon, 0);
    releaseAll();
    hold('1' + 2);
    steps(1);
    EXPECT_EQ(player().selectedWeapon, 2);
    releaseAll();
    hold('1');
    steps(1);
    EXPECT_EQ(player().selectedWeapon, 0);
}

TEST_F(PlayerTankTest, PageDownAndUpStepThroughTheWeaponsWithAmmunitionOncePerPress) {
    loadAndPlay(MapBuilder().start(5, 5));
    player().ammunition[1] = 0;
    player().ammunition[2] = 4;
    player().ammunition[4] = 1;
    const struct {
        int32_t key;
        int32_t weapon;
    } presses[] = {
        {kplat::VK_NEXT, 2},   // the cannon has none: skipped
        {kplat::VK_NEXT, 4},   //
        {kplat::VK_NEXT, 0},   // round to the gun
        {kplat::VK_PRIOR, 4},  // and back round
        {kplat::VK_PRIOR, 2},
    };
    for (const auto& p : presses) {
        hold(p.key);
        steps(3);  // held: one step only
        release(p.key);
        // The step after the release lets the tank see the key up; without it the next press of
        // the same key would count as still held.
        steps(1);
        EXPECT_EQ(player().selectedWeapon, p.weapon);
    }
}

TEST_F(PlayerTankTest, DrawsShadowTankAndShieldWithItsAlpha) {
    loadAndPlay(MapBuilder().start(3, 3).tankModel(4));
    player().direction = 2;
    player().shield = 10;
    player().alpha = 17;
    gfx.clear();
    player().draw();
    KlBitmap* b = catalogue.playerTank[4];
    const int32_t sf = player().shieldFrame;
    // Order matters: the shadow lies under the tank and the shield on top. The shadow is offset by
    // 2 pixels and taken from column 11 (462 / 42). Direction 2 picks the row at 2 * 42 = 84.
    // Shadow and tank use the tank's alpha, while the shield is blended additively.
    const std::vector<DrawCall> expected = {
        {"klDrawBitmap", 128, 128, b, 462, 84, 42, 42, 17, 1},
        {"klDrawBitmap", 126, 126, b, player().trackFrame * 42, 84, 42, 42, 17, 1},
        {"klDrawBitmap", 126, 126, catalogue.shieldFx, sf * 42, 0, 42, 42, KL_BLEND_ADD, 1},
    };
    EXPECT_EQ(gfx.calls, expected);
    EXPECT_EQ(player().hitPoints, 800);
}

TEST_F(PlayerTankTest, TheShieldLeavesWithTheTankOnItsDeparture) {
    loadAndPlay(MapBuilder().start(3, 3).objective(CollectAllItems));
    player().shield = 300;
    // No items: the objective is met and the tank fades out over 30 steps.
    int lastShieldAlpha = -1;
    // The loop draws after each update except the last one, which returns 1 and is checked
    // separately below.
    while (mission->update() != 1) {
        gfx.clear();
        player().draw();
        if (!gfx.drawsOf(catalogue.shieldFx).empty()) lastShieldAlpha = player().alpha;
    }
    EXPECT_EQ(player().alpha, 1);
    gfx.clear();
    player().draw();
    EXPECT_TRUE(gfx.drawsOf(catalogue.shieldFx).empty()) << "no bubble where the tank was";
    // The shield must not vanish too early either: it is still drawn when the tank has faded to
    // about half of its full alpha of 31.
    EXPECT_GE(lastShieldAlpha, 15);
}

TEST_F(PlayerTankTest, AMissingTankPictureDrawsAVisiblePlaceholder) {
    loadAndPlay(MapBuilder().start(5, 5));
    catalogue.playerTank[0] = nullptr;
    player().direction = 1;
    gfx.clear();
    player().draw();
    const auto rects = gfx.callsOf("klDrawRect");
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].x, 5 * 42 + 5);
    EXPECT_EQ(rects[0].y, 5 * 42 + 5);
    const auto lines = gfx.callsOf("klDrawLine");
    ASSERT_EQ(lines.size(), 1u);
    // For a line, width and height hold the end point. It lies 21 pixels, half a cell, to the
    // right at the same height, which fits direction 1.
    EXPECT_EQ(lines[0].width, lines[0].x + 21) << "the gun points right, the way the tank faces";
    EXPECT_EQ(lines[0].height, lines[0].y);
    // Still invisible early in the arrival, as the picture would be.
    player().alpha = 3;
    gfx.clear();
    player().draw();
    EXPECT_TRUE(gfx.callsOf("klDrawRect").empty());
}

}  // namespace
}  // namespace bulwark::test
