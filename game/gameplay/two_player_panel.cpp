// two_player_panel.cpp - the side panel when two tanks take part.
//
// The panel keeps its picture (the background) and its 210 pixels. The upper box
// is cleared and split into one band per player, each with its number in the
// colour of its tank, its shield and armour as bars with their values; the
// level's name and the objective stay under them. In the weapon rows each
// player's selected weapon is lit and marked with a bar in the player's colour
// (the first player's left of the row, the second's right of it), and each ammunition
// box shows both players' rounds, the first player's above the second's.
#include <cstdio>

#include "active_mission.h"
#include "player_controls.h"

namespace bulwark {

namespace {

// The upper box's inside (between its lamp strips) and the bands in it.
constexpr int32_t BOX_LEFT = 612;
constexpr int32_t BOX_TOP = 12;
constexpr int32_t BOX_RIGHT = 778;
constexpr int32_t BOX_BOTTOM = 152;
constexpr uint32_t BOX_FILL = 0x0B0F18;
constexpr int32_t BAND_X = 616;
constexpr int32_t BAND_Y[MAX_PLAYERS] = {14, 82};
constexpr int32_t VALUE_X = 726;
constexpr int32_t BAR_LENGTH = 158;
constexpr int32_t BAR_HEIGHT = 4;
constexpr uint32_t BAR_EMPTY = 0x202838;
constexpr uint32_t SHIELD_COLOR = 0x40C0FF;
constexpr uint32_t ARMOUR_COLOR = 0x40D060;
constexpr uint32_t LABEL_COLOR = 0xA0A8B8;
constexpr uint32_t VALUE_COLOR = 0xCCCCFF;

// The tanks' colours: the first player's blue, the second's red, as their tanks.
constexpr uint32_t PLAYER_COLOR[MAX_PLAYERS] = {0x70A8FF, 0xFF7060};

// The weapon rows: 70 pixels apart, the icon at x 610, the ammunition box.
constexpr int32_t WEAPON_ROW_Y = 230;
constexpr int32_t WEAPON_ROW_STEP = 70;
constexpr int32_t WEAPON_ICON = 60;
constexpr int32_t AMMO_BOX_LEFT = 726;
constexpr int32_t AMMO_BOX_RIGHT = 774;
constexpr int32_t AMMO_BOX_TOP = 13;  // below the row's top
constexpr int32_t AMMO_BOX_HEIGHT = 33;
constexpr uint32_t AMMO_BOX_FILL = 0x0A0C0E;
constexpr int32_t MARK_X[MAX_PLAYERS] = {602, 784};
constexpr int32_t MARK_WIDTH = 4;

void bar(const GraphicsBinding& g, int32_t x, int32_t y, int32_t value, int32_t full, uint32_t color) {
    g.klDrawRect(x, y, x + BAR_LENGTH, y + BAR_HEIGHT, BAR_EMPTY, nullptr);
    const int32_t length = full > 0 && value > 0 ? static_cast<int32_t>(int64_t{value} * BAR_LENGTH / full) : 0;
    if (length > 0) g.klDrawRect(x, y, x + (length < BAR_LENGTH ? length : BAR_LENGTH), y + BAR_HEIGHT, color, nullptr);
}

}  // namespace

void ActiveMission::drawTwoPlayerPanel() const {
    const GraphicsBinding& g = *services_.graphics;
    const ResourceCatalogue& res = *services_.catalogue;
    char text[MISSION_TEXT_SIZE];

    g.klDrawRect(BOX_LEFT, BOX_TOP, BOX_RIGHT, BOX_BOTTOM, BOX_FILL, nullptr);
    for (int32_t p = 0; p < MAX_PLAYERS; ++p) {
        const PlayerTank& tank = playerTanks[p];
        const int32_t y = BAND_Y[p];
        const bool waiting = !tank.active && respawnPlayers && tank.respawnCountdown > 0;
        if (tank.active) {
            std::snprintf(text, sizeof text, "PLAYER %d", p + 1);
        } else if (waiting) {
            // Whole seconds left, rounded up.
            const int32_t seconds = (tank.respawnCountdown * (int32_t{GAME_STEP_MS} + 1) + 999) / 1000;
            std::snprintf(text, sizeof text, "PLAYER %d  back in %d", p + 1, seconds);
        } else {
            std::snprintf(text, sizeof text, "PLAYER %d  out", p + 1);
        }
        shadowedText(BAND_X, y, text, PLAYER_COLOR[p]);
        const int32_t shield = tank.active && tank.shield > 0 ? tank.shield : 0;
        const int32_t armour = tank.active && tank.hitPoints > 0 ? tank.hitPoints : 0;
        shadowedText(BAND_X, y + 17, "SHIELD", LABEL_COLOR);
        std::snprintf(text, sizeof text, "%d", shield);
        shadowedText(VALUE_X, y + 17, text, VALUE_COLOR);
        bar(g, BAND_X, y + 33, shield, SHIELD_MAX, SHIELD_COLOR);
        shadowedText(BAND_X, y + 39, "ARMOUR", LABEL_COLOR);
        std::snprintf(text, sizeof text, "%d", armour);
        shadowedText(VALUE_X, y + 39, text, VALUE_COLOR);
        bar(g, BAND_X, y + 55, armour, tank.maxHitPoints(), ARMOUR_COLOR);
    }

    for (int32_t p = 0; p < MAX_PLAYERS; ++p) {
        const PlayerTank& tank = playerTanks[p];
        if (!tank.active) continue;
        const int32_t w = tank.selectedWeapon;
        const int32_t y = WEAPON_ROW_Y + WEAPON_ROW_STEP * w;
        g.klDrawBitmap(610, y, res.icons, 0, WEAPON_ICON * w, WEAPON_ICON, WEAPON_ICON, KL_ALPHA_OPAQUE, 0, nullptr);
        g.klDrawRect(MARK_X[p], y, MARK_X[p] + MARK_WIDTH, y + WEAPON_ICON, PLAYER_COLOR[p], nullptr);
    }
    for (int32_t i = 1; i < PLAYER_WEAPON_COUNT; ++i) {
        const int32_t top = WEAPON_ROW_Y + WEAPON_ROW_STEP * i + AMMO_BOX_TOP;
        g.klDrawRect(AMMO_BOX_LEFT, top, AMMO_BOX_RIGHT, top + AMMO_BOX_HEIGHT, AMMO_BOX_FILL, nullptr);
        for (int32_t p = 0; p < MAX_PLAYERS; ++p) {
            const int32_t rounds = playerTanks[p].active ? playerTanks[p].ammunition[i] : 0;
            std::snprintf(text, sizeof text, "%d: %.2d", p + 1, rounds > 99 ? 99 : rounds);
            shadowedText(AMMO_BOX_LEFT + 5, top + 2 + 16 * p, text, PLAYER_COLOR[p]);
        }
    }
    drawLevelTexts();
}

}  // namespace bulwark
