// mission_draw.cpp - the mission's picture: scene, teleport effect, help,
// briefing and result boxes, frame rate.
#include <cstdio>

#include "active_mission.h"

namespace bulwark {

namespace {

// The teleport picture: 64 x 64 frames side by side, centred on the tank's cell.
// The arrival shows its frames in its first 14 steps, the departure in its last 13.
constexpr int32_t TELEPORT_FX_SIZE = 64;
// How far the picture reaches beyond the tank's cell on each side, so it is subtracted from the
// tank's position. The marker's offset below is added, as the marker is smaller than a cell.
constexpr int32_t TELEPORT_FX_OFFSET = (TELEPORT_FX_SIZE - TILE_SIZE) / 2;
constexpr int32_t TELEPORT_FX_ARRIVAL_STEPS = 14;
constexpr int32_t TELEPORT_FX_DEPARTURE_STEPS = 13;

// The green marker over a marked enemy: 20 x 20 frames side by side, centred on
// the tank.
constexpr int32_t MARKER_SIZE = 20;
constexpr int32_t MARKER_OFFSET = (TILE_SIZE - MARKER_SIZE) / 2;

}  // namespace

// The black copy goes one pixel right and down and must be drawn first, or it would cover the
// coloured text.
void ActiveMission::shadowedText(int32_t x, int32_t y, const char* text, uint32_t color) const {
    const GraphicsBinding& g = *services_.graphics;
    g.klDrawTextGDI(x + 1, y + 1, text, 0, nullptr);
    g.klDrawTextGDI(x, y, text, color, nullptr);
}

// The order of the calls is the stacking order: tanks over the world, effects and shots over the
// tanks, and the panel over anything that strays into its strip. A world must be loaded, since its
// pointer is used unchecked.
void ActiveMission::drawScene() const {
    const World& w = *world();
    const GraphicsBinding& g = *services_.graphics;
    const ResourceCatalogue& res = *services_.catalogue;
    w.draw();
    for (const PlayerTank& tank : playerTanks) {
        if (tank.active) tank.draw();
    }
    w.drawParticles();
    w.drawExplosions();
    w.drawProjectiles();
    // Maps may mark enemies under other objectives too; the marker is then left out.
    if (objective == DestroyMarkedEnemies) {
        for (ListNode* n = w.enemies.head; n; n = n->next) {
            auto* tank = static_cast<const EnemyTank*>(n);
            if (!tank->marked) continue;
            g.klDrawBitmap(tank->x + MARKER_OFFSET, tank->y + MARKER_OFFSET, res.greenMarker,
                           tank->markerFrame * MARKER_SIZE, 0, MARKER_SIZE, MARKER_SIZE, KL_BLEND_ADD, 1, nullptr);
        }
    }
    drawPanel();
    drawTeleportEffect();
}

// Draws the shared arrival or departure on both tanks first, then the separate arrival of a tank
// that returns during a two-player mission.
void ActiveMission::drawTeleportEffect() const {
    const GraphicsBinding& g = *services_.graphics;
    const auto effect = [&](const PlayerTank& tank, int32_t srcX) {
        g.klDrawBitmap(tank.x - TELEPORT_FX_OFFSET, tank.y - TELEPORT_FX_OFFSET, services_.catalogue->teleportFx, srcX,
                       0, TELEPORT_FX_SIZE, TELEPORT_FX_SIZE, KL_BLEND_ADD, 1, nullptr);
    };
    // -1 stands for no shared effect, as 0 is a valid source column, the first arrival frame.
    int32_t srcX = -1;
    if (teleportIn >= 1 && teleportIn <= TELEPORT_FX_ARRIVAL_STEPS) {
        // Step 1 reads column 0 and step 14 column 832. The departure does not subtract one, so
        // its step 1 starts at column 64 and its step 13 also ends at 832.
        srcX = (teleportIn - 1) * TELEPORT_FX_SIZE;
    } else if (teleportOut >= 1 && teleportOut <= TELEPORT_FX_DEPARTURE_STEPS) {
        srcX = teleportOut * TELEPORT_FX_SIZE;
    }
    if (srcX >= 0) effect(playerTanks[0], srcX);
    // With one player there is no separate arrival to draw, and the second tank is not looked at.
    if (playerCount != 2) return;
    const PlayerTank& second = playerTanks[1];
    if (srcX >= 0 && second.active) effect(second, srcX);
    // A tank coming back in the middle of the mission has an arrival of its own.
    if (teleportIn != TELEPORT_STEPS || teleportOut != TELEPORT_STEPS) return;
    // Here the tank's own alpha serves as the step counter: 1 shows column 0, 14 shows column 832,
    // and above that the effect is over. The return above keeps this from being drawn on top of
    // the shared effect.
    for (const PlayerTank& tank : playerTanks) {
        if (tank.active && tank.alpha >= 1 && tank.alpha <= TELEPORT_FX_ARRIVAL_STEPS)
            effect(tank, (tank.alpha - 1) * TELEPORT_FX_SIZE);
    }
}

void ActiveMission::drawHelp() const {
    const GraphicsBinding& g = *services_.graphics;
    const ResourceCatalogue& res = *services_.catalogue;
    g.klDrawBitmap(0, 0, res.helpBk, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, KL_ALPHA_OPAQUE, 0, nullptr);
    for (int32_t i = 0; i < PICKUP_COUNT; ++i) {
        // The icons stand 100 pixels apart from x = 80 and share one frame number, so they turn in
        // step.
        g.klDrawBitmap(80 + 100 * i, 430, res.pickup[i], gMissionFrame.helpFrame * 42, 0, 42, 42, KL_ALPHA_OPAQUE, 1,
                       nullptr);
    }
}

// Only the result and briefing states have a box; in the others just the banner can appear. The
// boxes end at x = 590, where the panel begins.
void ActiveMission::drawOverlay() const {
    const GraphicsBinding& g = *services_.graphics;
    switch (status) {
        case Failed:
        case Victory:
            // The second, smaller rectangle leaves 2 pixels of the first one visible as a border.
            g.klDrawRect(0, 220, 590, 330, 0x6688AA, nullptr);
            g.klDrawRect(2, 222, 588, 328, 0x203050, nullptr);
            shadowedText(
                180, 265,
                status == Failed ? "Failed. Press SPACE to replay mission" : "Victory. Press SPACE to continue",
                0xFFFFFF);
            if (resultNote[0]) shadowedText(180, 290, resultNote, 0xCCCCFF);
            break;
        case Briefing: {
            g.klDrawRect(0, 170, 590, 330, 0x6688AA, nullptr);
            g.klDrawRect(3, 173, 587, 327, 0x203050, nullptr);
            g.klDrawTextGDI(20, 290, "F1 - help", 0x6688AA, nullptr);
            char title[32];
            // levelIndex counts from 0 and the precision pads to two digits, so index 0 reads
            // "Mission 01".
            std::snprintf(title, sizeof title, "Mission %.2d", levelIndex + 1);
            shadowedText(20, 190, title, 0xFF8080);
            shadowedText(20, 208, objectiveLine1, 0xCCCCFF);
            shadowedText(20, 226, objectiveLine2, 0xCCCCFF);
            shadowedText(200, 290, "Press SPACE to continue", 0xFFFFFF);
            if (resultNote[0]) shadowedText(20, 250, resultNote, 0xCCCCFF);
            break;
        }
        default: break;
    }
    // Outside the switch, so a banner shows in every state and over any box.
    if (banner[0]) shadowedText(240, 560, banner, 0xFFFFFF);
}

void ActiveMission::drawFrameRate() {
    FrameRateCounter* counter = services_.frameRate;
    if (!counter) return;
    // Counted even while the display is off, so the text is up to date as soon as the setting is
    // turned on.
    counter->countFrame(services_.multimediaTime ? services_.multimediaTime() : 0);
    if (services_.settings && services_.settings->showFps) shadowedText(0, 0, counter->text, 0xFFFFFF);
}

}  // namespace bulwark
