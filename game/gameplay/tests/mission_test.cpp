/*
 * Checks how a mission runs over time: its 26 ms step clock, arrival and departure, winning and
 * losing, the help and briefing screens, the keys and what is drawn. A test builds a map, loads it
 * and drives the mission either by frame(), which steps and draws once a step is due, or by
 * update() and steps(), which count steps instead of milliseconds. Draw calls are recorded in gfx,
 * so a test clears it just before the frame it wants to compare. The progress of a mission is read
 * from status, teleportIn and teleportOut.
 */
#include "gameplay_fixture.h"
#include "kplat/keys.h"

namespace bulwark::test {
namespace {

// Adds a hand-driven clock and filters over the recorded text calls to the common fixture. Text is
// sorted by position alone: left of PANEL_LEFT it belongs to the field, from there on to the
// panel.
class MissionTest : public GameplayTest {
protected:
    // One frame 26 ms after the previous one.
    int32_t nextFrame() {
        // 26 ms is the smallest gap at which frame() takes a step; 25 would only idle. One call
        // therefore stands for one step, as long as lastTick still equals the old tick.
        tick += 26;
        return mission->frame(tick);
    }
    // Frames until the status changes or the limit passes; the number of frames run.
    int framesUntilStatusChanges(int limit) {
        const int32_t before = mission->status;
        int n = 0;
        // The limit keeps a mission that never changes status from hanging the test. A result
        // equal to the limit can mean failure, so callers compare with it.
        while (mission->status == before && n < limit) {
            nextFrame();
            ++n;
        }
        return n;
    }
    // Texts drawn over the playing field (the panel's texts left out).
    std::vector<DrawCall> fieldTextCalls() const {
        std::vector<DrawCall> out;
        // Shadow copies stay in the result, so a shadowed line appears as two calls in drawing
        // order: first the shadow, then the coloured text on top.
        for (const DrawCall& c : gfx.callsOf("klDrawTextGDI")) {
            if (c.x < PANEL_LEFT) out.push_back(c);
        }
        return out;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const DrawCall& c : fieldTextCalls()) out.push_back(c.text);
        return out;
    }
    std::vector<std::string> panelTexts() const {
        std::vector<std::string> out;
        for (const DrawCall& c : gfx.callsOf("klDrawTextGDI")) {
            // Colour 0 marks the shadow copy of a panel text. Dropping it leaves one entry for
            // each line, unlike texts(), which lists shadowed lines twice.
            if (c.x >= PANEL_LEFT && c.color != 0) out.push_back(c.text);
        }
        return out;
    }
    // The 14 columns of 42 pixels end at 588, so no field column reaches this limit.
    static constexpr int32_t PANEL_LEFT = 590;
    // The time passed to frame(). Tests that want a step due whatever ran before add a full 1000
    // instead of 26.
    uint32_t tick = 1000;
};

TEST_F(MissionTest, AFrameWithin25msOfTheLastStepDrawsNothingAndIdlesUntilTheNextStep) {
    ASSERT_EQ(load(MapBuilder().start(3, 3)), 1);
    mission->start();
    mission->status = Playing;
    EXPECT_EQ(mission->frame(1000), 1);
    EXPECT_EQ(mission->teleportIn, 1);
    gfx.clear();
    EXPECT_EQ(mission->frame(1020), 1);
    EXPECT_EQ(mission->frame(1025), 1);
    EXPECT_TRUE(gfx.calls.empty());
    EXPECT_EQ(mission->teleportIn, 1);
    // The idle time is what remains until tick 1026: 1026 - 1020 = 6, then 1026 - 1025 = 1.
    // Waiting does not move lastTick, otherwise the second value would be larger.
    EXPECT_EQ(idles, (std::vector<uint32_t>{6, 1}));  // the step is due 26 ms after the last
    EXPECT_EQ(mission->frame(1026), 1);
    EXPECT_EQ(mission->teleportIn, 2);
    EXPECT_EQ(gfx.calls.front().fn, "klPrepareBuffer");
    EXPECT_EQ(gfx.calls.back().fn, "klShowBuffer");
    // The tick count wraps: the difference is unsigned.
    mission->lastTick = 0xFFFFFFF0u;
    // 10 - 0xFFFFFFF0 is 26 in 32-bit unsigned arithmetic: 16 up to the wrap and 10 after it. That
    // is just enough for one step; a signed or widened comparison would stall the mission here.
    EXPECT_EQ(mission->frame(10), 1);
    EXPECT_EQ(mission->teleportIn, 3);
}

// Calls update() directly, so the counts are steps and do not depend on the clock. The tank's
// alpha follows the arrival from 1 to 31, its full value.
TEST_F(MissionTest, TheArrivalTakes31StepsAndTheDepartureThirty) {
    ASSERT_EQ(load(MapBuilder().start(3, 3).objective(DestroyAllEnemies)), 1);
    mission->start();
    mission->status = Playing;
    std::vector<int32_t> alphas;
    for (int i = 0; i < 31; ++i) {
        EXPECT_EQ(mission->update(), 0);
        alphas.push_back(player().alpha);
    }
    EXPECT_EQ(alphas.front(), 1);
    EXPECT_EQ(alphas.back(), 31);
    // No enemies: the objective is met in the first step under way.
    EXPECT_EQ(mission->update(), 0);
    // teleportOut rests at 31 while no departure runs; the step that finds the objective met
    // already takes it to 30.
    EXPECT_EQ(mission->teleportOut, 30);
    int departure = 0;
    int32_t r = 0;
    while ((r = mission->update()) == 0 && departure < 100) ++departure;
    EXPECT_EQ(r, 1);
    // The loop counts the updates that returned 0, and the one that returned 1 ended it uncounted.
    // 29 + 1 gives the thirty steps of the departure.
    EXPECT_EQ(departure + 1, 30);
    EXPECT_EQ(player().alpha, 1);
}

// Both endings compete here: the objective is met while the tank is already dying. The departure
// must win, because it stops the tank's dying before the tank becomes inactive and the mission
// counts as lost.
TEST_F(MissionTest, AMissionWhoseLastEnemyGoesWhileThePlayerIsDyingIsWon) {
    loadAndPlay(MapBuilder().objective(DestroyAllEnemies).start(3, 3).enemy(14, 10, 10));
    enemy(0).die();
    steps(1);
    player().hitPoints = 1;
    player().takeHit(Gun);
    ASSERT_EQ(player().state, Dying);
    // The steps so far did not go through nextFrame(). Setting lastTick to the test's own tick
    // makes the next frame come exactly 26 ms later.
    mission->lastTick = tick;
    EXPECT_LT(framesUntilStatusChanges(100), 100);
    EXPECT_EQ(mission->status, Victory);
    EXPECT_EQ(player().active, 1);  // frozen by the departure before its dying ended
}

// The loss shows one step after the tank has gone: ten steps return 0, and the eleventh finds the
// player inactive and returns 2. The living enemy stays on the map throughout.
TEST_F(MissionTest, AMissionIsLostOnceTheDyingTankHasGone) {
    loadAndPlay(MapBuilder().start(3, 3).enemy(14, 10, 10));
    player().hitPoints = 1;
    player().takeHit(Gun);
    EXPECT_EQ(steps(10), 0);  // the tank's tenth dying step ends it, still counted as active
    EXPECT_EQ(player().active, 0);
    EXPECT_EQ(steps(1), 2);
}

// The map holds no items, so CollectAllItems is met from the start and the exit alone holds the
// departure back. Three portals show that the middle one serves as well as the first or last.
TEST_F(MissionTest, TheExitWantsAnExactlyAlignedTankOnAnyPortal) {
    MapBuilder map;
    map.objective(CollectAllItems)
        .exitRequired(1)
        .start(2, 2)
        .structure(12, 5, 5)
        .structure(12, 7, 7)
        .structure(12, 9, 2);
    loadAndPlay(map);
    // The portal at (7, 7) starts at pixel 294. At x = 300 the tank is one 6-pixel move off and
    // still overlaps it, but that is not enough.
    player().x = 7 * 42 + 6;
    player().y = 7 * 42;
    EXPECT_EQ(mission->exitReached(), 0);
    steps(1);
    EXPECT_EQ(mission->teleportOut, 31);
    player().x = 7 * 42;
    EXPECT_EQ(mission->exitReached(), 1);
    steps(1);
    EXPECT_EQ(mission->teleportOut, 30);

    // Without portals, or when the map does not ask for the exit, it counts as reached.
    ASSERT_EQ(load(MapBuilder().exitRequired(1).start(2, 2)), 1);
    // A map that asks for an exit but has no portal could otherwise never be finished.
    EXPECT_EQ(mission->exitReached(), 1);
    ASSERT_EQ(load(MapBuilder().exitRequired(0).start(2, 2).structure(12, 5, 5)), 1);
    EXPECT_EQ(mission->exitReached(), 1);
}

// A shot is set on its way to the tank just before the departure begins. It must neither move nor
// hurt during all thirty steps, or a mission already won could still be lost.
TEST_F(MissionTest, DuringTheDepartureShotsStandStillAndCannotHit) {
    loadAndPlay(MapBuilder().start(5, 5).objective(CollectAllItems).item(11, 10, 10));
    Projectile* p = world().freeProjectile();
    *p = Projectile{Disruptor, 5 * 42 + 21, 5 * 42 - 30, 2, 0, 100, 1, &world()};
    world().items.remove(world().items.head);
    steps(1);  // objective met: the departure begins, this step's shot moved once
    ASSERT_EQ(mission->teleportOut, 30);
    // Copied after the step that began the departure, since the shot still moved in that one. From
    // here on its y must not change.
    const Projectile before = *p;
    EXPECT_EQ(steps(29), 0);
    EXPECT_EQ(steps(1), 1);
    EXPECT_EQ(p->y, before.y);
    EXPECT_EQ(p->active, 1);
    EXPECT_EQ(player().hitPoints, 300);
}

TEST_F(MissionTest, TheStructuresObjectiveWaitsForTheLastBuildingToFade) {
    loadAndPlay(MapBuilder().start(2, 2).objective(DestroyAllStructures).structure(33, 8, 8).structure(2, 4, 4));
    // 50 is exactly what one Gun hit takes, so the single shot below destroys the building.
    structure(0).hitPoints = 50;
    Projectile* p = world().freeProjectile();
    *p = Projectile{Gun, 8 * 42 + 21, 7 * 42, 2, 0, 0, 1, &world()};
    int stepsToObjective = 0;
    // teleportOut leaves 31 in the step that finds the objective met, which makes it the end mark
    // of the count. The limit of 40 stops the loop if that never happens.
    while (mission->teleportOut == 31 && stepsToObjective < 40) {
        steps(1);
        ++stepsToObjective;
        // In this phase the building is destroyed but still in the list while it fades. The
        // objective must wait for its removal, not just for its loss of hit points.
        if (world().structures.count == 2 && !structure(0).intact) {
            EXPECT_EQ(mission->objectiveMet(), 0);
        }
    }
    EXPECT_EQ(world().structures.count, 1);  // the block is not part of the objective
    // Destroyed in the seventh step, removed by the sixth animation step after it.
    EXPECT_EQ(stepsToObjective, 24);
}

TEST_F(MissionTest, F1InVictoryShowsHelpAndSpaceReturnsToVictory) {
    loadAndPlay(MapBuilder().start(2, 2));
    mission->status = Victory;
    gfx.clear();
    hold(kplat::VK_F1);
    nextFrame();
    EXPECT_EQ(mission->status, Help);
    // The pause after the key press is recorded in sleeps, not waited out. Closing the help adds
    // the second entry, checked at the end.
    EXPECT_EQ(sleeps, (std::vector<uint32_t>{300}));
    const auto helpDraws = gfx.callsOf("klDrawBitmap");
    ASSERT_EQ(helpDraws.size(), 8u);
    EXPECT_EQ(helpDraws[0],
              (DrawCall{"klDrawBitmap", 0, 0, catalogue.helpBk, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, 31, 0}));
    EXPECT_EQ(helpDraws[7], (DrawCall{"klDrawBitmap", 680, 430, catalogue.pickup[6], 0, 0, 42, 42, 31, 1}));
    // The help is pictures only, so the victory text must not show through.
    EXPECT_TRUE(texts().empty());

    release(kplat::VK_F1);
    nextFrame();
    nextFrame();  // the help animation advances every second step
    EXPECT_EQ(gMissionFrame.helpFrame, 1);
    hold(kplat::VK_SPACE);
    nextFrame();
    EXPECT_EQ(mission->status, Victory);
    EXPECT_EQ(sleeps.size(), 2u);
}

// The closing key is still down when play resumes. Without a guard, Space would fire and Escape
// would leave for the menu in the very next frame.
TEST_F(MissionTest, TheKeyThatClosesTheHelpNeitherFiresNorLeaves) {
    for (int32_t key : {kplat::VK_SPACE, kplat::VK_ESCAPE}) {
        SCOPED_TRACE(key);
        loadAndPlay(MapBuilder().start(2, 2));
        leaveCount = 0;
        hold(kplat::VK_F1);
        nextFrame();
        release(kplat::VK_F1);
        ASSERT_EQ(mission->status, Help);
        hold(key);
        // The first frame closes the help; the others keep the key held in play, where it must
        // stay without effect.
        for (int i = 0; i < 5; ++i) nextFrame();
        EXPECT_EQ(mission->status, Playing);
        EXPECT_EQ(activeShots(), 0);
        EXPECT_EQ(leaveCount, 0);
        // Released and pressed again, the key does its mission job.
        release(key);
        // The release needs a frame of its own. Released and pressed between two frames, the key
        // would look as if it had been held all along.
        nextFrame();
        hold(key);
        nextFrame();
        EXPECT_EQ(key == kplat::VK_SPACE ? activeShots() : leaveCount, 1);
        release(key);
    }
}

TEST_F(MissionTest, EscapeLeavesForTheMenuAndStillDrawsTheFrame) {
    loadAndPlay(MapBuilder().start(2, 2));
    gfx.clear();
    hold(kplat::VK_ESCAPE);
    hold('L');  // Escape comes first
    // With both keys down the result is 1 and not SKIP_MISSION, which shows that L was not
    // handled.
    EXPECT_EQ(nextFrame(), 1);
    EXPECT_EQ(leaveCount, 1);
    EXPECT_EQ(sleeps, (std::vector<uint32_t>{300}));
    EXPECT_EQ(gfx.calls.back().fn, "klShowBuffer");
    EXPECT_EQ(mission->status, Playing);
}

// Covers two incomplete missions: one whose load stopped at a floor picture that failed, and one
// that was started without any load. Both must get through a frame without touching what was never
// set up.
TEST_F(MissionTest, AMissionWhoseMapFailedToLoadStillRunsItsFramesSafely) {
    gfx.failingPaths.insert("\\Tiles\\Test\\floor_800.bmp");
    ASSERT_EQ(load(MapBuilder().start(2, 2)), 0);
    mission->start();
    mission->status = Playing;
    EXPECT_EQ(nextFrame(), 1);
    mission.reset();
    mission = std::make_unique<ActiveMission>(services);
    mission->start();
    EXPECT_EQ(nextFrame(), 1);
    EXPECT_EQ(mission->update(), 0);
}

// The enemy is still alive, so the victory comes from the key and not from the objective. The
// frame returns before its first draw call.
TEST_F(MissionTest, LWinsAtOnceAndDrawsNothing) {
    loadAndPlay(MapBuilder().start(2, 2).enemy(14, 9, 9));
    gfx.clear();
    hold('L');
    EXPECT_EQ(nextFrame(), SKIP_MISSION);
    EXPECT_EQ(mission->status, Victory);
    EXPECT_TRUE(gfx.calls.empty());
}

TEST_F(MissionTest, TheBriefingShowsTheMissionNumberAndObjectives) {
    ASSERT_EQ(load(MapBuilder().start(2, 2)), 1);
    mission->start();
    mission->levelIndex = 2;
    mission->setObjectiveLine(0, "- Destroy all enemies");
    mission->setObjectiveLine(1, std::string(300, 'x').c_str());
    // The line is cut to 127 characters. Longer text must be shortened here and not run on into
    // what follows it.
    EXPECT_EQ(std::string(mission->objectiveLine2).size(), 127u);
    gfx.clear();
    nextFrame();
    EXPECT_EQ(mission->teleportIn, 0);  // nothing moves during the briefing
    const auto rects = gfx.callsOf("klDrawRect");
    ASSERT_EQ(rects.size(), 2u);
    // The last two numbers of a rectangle are its right and bottom edges, not a size. The inner
    // one lies 3 pixels inside: 0 + 3 = 3 and 590 - 3 = 587.
    EXPECT_EQ(rects[0], (DrawCall{"klDrawRect", 0, 170, nullptr, 0, 0, 590, 330, 0, 0, nullptr, 0x6688AA}));
    EXPECT_EQ(rects[1], (DrawCall{"klDrawRect", 3, 173, nullptr, 0, 0, 587, 327, 0, 0, nullptr, 0x203050}));
    const auto t = fieldTextCalls();
    // The help hint is drawn once; the title, two objective lines and the prompt are each drawn as
    // shadow and text, so 1 + 4 * 2 = 9. Even indexes from 2 on are the coloured copies. The title
    // counts from one: levelIndex 2 gives 03.
    ASSERT_EQ(t.size(), 9u);
    EXPECT_EQ(t[0], (DrawCall{"klDrawTextGDI", 20, 290, nullptr, 0, 0, 0, 0, 0, 0, nullptr, 0x6688AA, "F1 - help"}));
    EXPECT_EQ(t[1], (DrawCall{"klDrawTextGDI", 21, 191, nullptr, 0, 0, 0, 0, 0, 0, nullptr, 0, "Mission 03"}));
    EXPECT_EQ(t[2], (DrawCall{"klDrawTextGDI", 20, 190, nullptr, 0, 0, 0, 0, 0, 0, nullptr, 0xFF8080, "Mission 03"}));
    EXPECT_EQ(t[4].text, "- Destroy all enemies");
    EXPECT_EQ(t[4].color, 0xCCCCFFu);
    EXPECT_EQ(t[6].y, 226);
    EXPECT_EQ(t[8], (DrawCall{"klDrawTextGDI", 200, 290, nullptr, 0, 0, 0, 0, 0, 0, nullptr, 0xFFFFFF,
                              "Press SPACE to continue"}));
    // The tank is drawn, invisible until it materialises.
    EXPECT_EQ(gfx.drawsOf(catalogue.playerTank[0]).at(0).alpha, 0);
}

TEST_F(MissionTest, ResultBoxesAndTheirTexts) {
    const std::pair<int32_t, const char*> cases[] = {{Failed, "Failed. Press SPACE to replay mission"},
                                                     {Victory, "Victory. Press SPACE to continue"}};
    for (auto [status, text] : cases) {
        loadAndPlay(MapBuilder().start(2, 2));
        mission->status = status;
        gfx.clear();
        // A full second makes a step due whatever earlier passes left in lastTick; without a step
        // nothing would be drawn.
        tick += 1000;
        mission->frame(tick);
        const auto rects = gfx.callsOf("klDrawRect");
        ASSERT_EQ(rects.size(), 2u);
        EXPECT_EQ(rects[0], (DrawCall{"klDrawRect", 0, 220, nullptr, 0, 0, 590, 330, 0, 0, nullptr, 0x6688AA}));
        EXPECT_EQ(rects[1], (DrawCall{"klDrawRect", 2, 222, nullptr, 0, 0, 588, 328, 0, 0, nullptr, 0x203050}));
        EXPECT_EQ(texts(), (std::vector<std::string>{text, text}));
        EXPECT_EQ(fieldTextCalls()[1].x, 180);
        EXPECT_EQ(fieldTextCalls()[1].y, 265);
    }
}

TEST_F(MissionTest, ThePanelShowsGaugesWeaponAndAmmunition) {
    loadAndPlay(MapBuilder().start(2, 2).tankModel(1));
    player().hitPoints = 200;  // of 400
    player().shield = 150;
    player().selectedWeapon = 2;
    player().ammunition[1] = 7;
    player().ammunition[2] = 15;
    gfx.clear();
    tick += 1000;
    mission->lastTick = 0;
    mission->frame(tick);
    const std::vector<DrawCall> icons = gfx.drawsOf(catalogue.icons);
    ASSERT_EQ(icons.size(), 1u);
    // The icon sheet has one 60-pixel row for each weapon, so weapon 2 is cut from y = 120.
    EXPECT_EQ(icons[0], (DrawCall{"klDrawBitmap", 610, 370, catalogue.icons, 0, 120, 60, 60, 31, 0}));
    const std::vector<DrawCall> gauges = gfx.drawsOf(catalogue.panelTank);
    ASSERT_EQ(gauges.size(), 2u);
    EXPECT_EQ(gauges[0], (DrawCall{"klDrawBitmap", 613, 99, catalogue.panelTank, 0, 26, 164, 26, 31, 1}));
    EXPECT_EQ(gauges[1], (DrawCall{"klDrawBitmap", 602, 105, catalogue.panelTank, 0, 145, 186, 92, 31, 1}));
    const std::vector<DrawCall> digits = gfx.drawsOf(catalogue.digits);
    // Four weapons with two digits each; the gun, weapon 0, has no counter. A digit's column is
    // its value times 20, so 7 is drawn as 0 at x = 0 and 7 at x = 140. The selected weapon uses
    // the row at y = 0, the others the one at y = 25. Rows on the panel are 70 pixels apart, from
    // 317 to 527.
    ASSERT_EQ(digits.size(), 8u);
    EXPECT_EQ(digits[0], (DrawCall{"klDrawBitmap", 730, 317, catalogue.digits, 0, 25, 20, 25, 31, 1}));
    EXPECT_EQ(digits[1], (DrawCall{"klDrawBitmap", 750, 317, catalogue.digits, 140, 25, 20, 25, 31, 1}));
    EXPECT_EQ(digits[2], (DrawCall{"klDrawBitmap", 730, 387, catalogue.digits, 20, 0, 20, 25, 31, 1}));
    EXPECT_EQ(digits[3], (DrawCall{"klDrawBitmap", 750, 387, catalogue.digits, 100, 0, 20, 25, 31, 1}));
    EXPECT_EQ(digits[7].y, 527);
    // The gauges' values beside their labels; no objective line for a map whose
    // objective the game does not know.
    EXPECT_EQ(panelTexts(), (std::vector<std::string>{"150", "200"}));
}

// Each map also holds something that must not count where the objective is selective: a block
// among the targets, an unmarked enemy among the marked ones. The total after the slash stays at
// its starting value.
TEST_F(MissionTest, TheObjectiveLineCountsDownWhatIsLeft) {
    const struct {
        int32_t objective;
        MapBuilder map;
        const char* atStart;
        const char* afterOne;
    } cases[] = {
        {DestroyAllEnemies, MapBuilder().start(2, 2).enemy(14, 9, 9).enemy(14, 10, 3), "Enemies 2 / 2",
         "Enemies 1 / 2"},
        {DestroyAllStructures, MapBuilder().start(2, 2).structure(33, 8, 8).structure(2, 4, 4).structure(33, 9, 9),
         "Targets 2 / 2", "Targets 1 / 2"},
        {CollectAllItems, MapBuilder().start(2, 2).item(9, 8, 8).item(10, 9, 9).item(11, 5, 5), "Items 3 / 3",
         "Items 2 / 3"},
        {DestroyMarkedEnemies,
         MapBuilder().start(2, 2).enemy(14, 9, 9, ENEMY_MARKED).enemy(14, 10, 3, ENEMY_MARKED).enemy(14, 11, 5),
         "Marked 2 / 2", "Marked 1 / 2"},
    };
    // Taken by copy because the map is extended inside the loop while the table is const.
    for (auto c : cases) {
        SCOPED_TRACE(c.atStart);
        c.map.objective(c.objective).exitRequired(1).structure(12, 12, 12);
        loadAndPlay(c.map);
        mission->setName("Crossing");
        gfx.clear();
        nextFrame();
        EXPECT_EQ(panelTexts(), (std::vector<std::string>{"0", "300", "Crossing", c.atStart}));
        switch (c.objective) {
            // The head of each list is an object that counts towards the objective, so removing it
            // must lower the number by one.
            case DestroyAllStructures: world().structures.remove(world().structures.head); break;
            case CollectAllItems: world().items.remove(world().items.head); break;
            default: world().enemies.remove(world().enemies.head); break;
        }
        gfx.clear();
        nextFrame();
        EXPECT_EQ(panelTexts().back(), c.afterOne);
    }
    // All done but the exit, which the player has not reached.
    world().enemies.Release();
    gfx.clear();
    nextFrame();
    EXPECT_EQ(panelTexts().back(), "Reach the exit");
}

TEST_F(MissionTest, TheTeleportEffectPlaysForwardOnArrivalAndBackwardOnDeparture) {
    ASSERT_EQ(load(MapBuilder().objective(DestroyAllEnemies).start(2, 2)), 1);
    mission->start();
    mission->status = Playing;
    std::vector<int32_t> frames;
    // Arrival and departure take 31 + 30 steps, so 80 frames cover both and some of the victory
    // screen.
    for (int i = 0; i < 80; ++i) {
        gfx.clear();
        nextFrame();
        const auto fx = gfx.drawsOf(catalogue.teleportFx);
        frames.push_back(fx.empty() ? -1 : fx[0].srcX / 64);
        if (!fx.empty()) {
            // The effect is 64 pixels wide and the tank 42, so it starts (64 - 42) / 2 = 11 pixels
            // further left to be centred.
            EXPECT_EQ(fx[0].x, 84 - 11);
            EXPECT_EQ(fx[0].alpha, KL_BLEND_ADD);
        }
    }
    EXPECT_EQ(frames[0], 0);
    EXPECT_EQ(frames[13], 13);
    EXPECT_EQ(frames[14], -1);
    // Departure (no enemies): 30, 29, ... 13 is the first drawn, down to 1.
    const auto first13 = std::find(frames.begin() + 14, frames.end(), 13);
    ASSERT_NE(first13, frames.end());
    EXPECT_EQ(*(first13 + 12), 1);
    EXPECT_EQ(mission->status, Victory);
}

TEST_F(MissionTest, TheMarkersAndTheFrameRateText) {
    settings.showFps = 1;
    loadAndPlay(
        MapBuilder().start(2, 2).objective(DestroyMarkedEnemies).enemy(14, 9, 9, ENEMY_MARKED).enemy(14, 10, 3));
    // These 99 frames and the one below make 100. Over 2000 ms that gives the 50 expected in the
    // text.
    for (int i = 0; i < 99; ++i) nextFrame();
    now = 2000;
    gfx.clear();
    nextFrame();
    const auto markers = gfx.drawsOf(catalogue.greenMarker);
    ASSERT_EQ(markers.size(), 1u);
    // The marker is 20 pixels wide, so (42 - 20) / 2 = 11 centres it over the enemy. The unmarked
    // enemy gets none.
    EXPECT_EQ(markers[0].x, enemy(0).x + 11);
    EXPECT_EQ(markers[0].srcX, enemy(0).markerFrame * 20);
    EXPECT_EQ(markers[0].alpha, KL_BLEND_ADD);
    EXPECT_EQ(texts(), (std::vector<std::string>{"FPS : 50", "FPS : 50"}));
}

}  // namespace
}  // namespace bulwark::test
