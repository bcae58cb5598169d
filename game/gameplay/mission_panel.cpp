// mission_panel.cpp - the side panel of the mission: the armour and shield gauges
// with their values, the weapons with their ammunition, the level's name and what
// the objective has left.
#include <cstdio>
#include <iterator>

#include "active_mission.h"

namespace bulwark {

namespace {

// The panel's hull and shield bars: their full lengths in pixels, both cut from
// the panelTank picture, the shield's below the hull's.
constexpr int32_t HULL_BAR_LENGTH = 52;
constexpr int32_t SHIELD_BAR_LENGTH = 185;

// Text positions inside the panel's upper box (x 598 to 792, y 8 to 200): the
// values beside the printed SHIELD and ARMOUR labels, the name and the objective
// in the free space under the tank.
constexpr int32_t PANEL_TEXT_X = 614;
constexpr int32_t GAUGE_VALUE_X = 726;
constexpr int32_t SHIELD_VALUE_Y = 29;
constexpr int32_t ARMOUR_VALUE_Y = 139;
constexpr int32_t NAME_Y = 160;
constexpr int32_t OBJECTIVE_Y = 178;
// Longest name shown; the font is proportional, this many fit the box's width.
constexpr int32_t NAME_CHARACTERS = 22;
constexpr uint32_t VALUE_COLOR = 0xCCCCFF;
constexpr uint32_t NAME_COLOR = 0xFFFFFF;
constexpr uint32_t OBJECTIVE_COLOR = 0x80FF80;

// What each objective counts, in Objective order.
constexpr const char* OBJECTIVE_NOUNS[] = {"Enemies", "Targets", "Items", "Marked"};

}  // namespace

void ActiveMission::drawPanel() const {
    if (playerCount == 2) {
        drawTwoPlayerPanel();
        return;
    }
    const GraphicsBinding& g = *services_.graphics;
    const ResourceCatalogue& res = *services_.catalogue;
    const PlayerTank& tank = playerTanks[0];
    const int32_t h = static_cast<int32_t>(tank.hitPoints * static_cast<double>(HULL_BAR_LENGTH) / tank.maxHitPoints());
    const int32_t s = static_cast<int32_t>(tank.shield * static_cast<double>(SHIELD_BAR_LENGTH) / SHIELD_MAX);
    const int32_t w = tank.selectedWeapon;
    g.klDrawBitmap(610, 230 + 70 * w, res.icons, 0, 60 * w, 60, 60, KL_ALPHA_OPAQUE, 0, nullptr);
    g.klDrawBitmap(613, 125 - h, res.panelTank, 0, HULL_BAR_LENGTH - h, 164, h, KL_ALPHA_OPAQUE, 1, nullptr);
    g.klDrawBitmap(602, 197 - s, res.panelTank, 0, HULL_BAR_LENGTH + SHIELD_BAR_LENGTH - s, 186, s, KL_ALPHA_OPAQUE, 1,
                   nullptr);
    for (int32_t i = 1; i < PLAYER_WEAPON_COUNT; ++i) {
        const int32_t y = 317 + 70 * (i - 1);
        const int32_t row = i == w ? 0 : 25;
        char text[16];
        std::snprintf(text, sizeof text, "%.2d", tank.ammunition[i]);
        for (int32_t k = 0; k < 2; ++k) {
            const char c = text[k];
            if (c < '0' || c > '9') break;
            g.klDrawBitmap(730 + 20 * k, y, res.digits, (c - '0') * 20, row, 20, 25, KL_ALPHA_OPAQUE, 1, nullptr);
        }
    }
    drawPanelTexts();
}

void ActiveMission::drawPanelTexts() const {
    const PlayerTank& tank = playerTanks[0];
    char text[MISSION_TEXT_SIZE];
    std::snprintf(text, sizeof text, "%d", tank.shield > 0 ? tank.shield : 0);
    shadowedText(GAUGE_VALUE_X, SHIELD_VALUE_Y, text, VALUE_COLOR);
    std::snprintf(text, sizeof text, "%d", tank.hitPoints > 0 ? tank.hitPoints : 0);
    shadowedText(GAUGE_VALUE_X, ARMOUR_VALUE_Y, text, VALUE_COLOR);
    drawLevelTexts();
}

void ActiveMission::drawLevelTexts() const {
    char text[MISSION_TEXT_SIZE];
    std::snprintf(text, sizeof text, "%.*s", NAME_CHARACTERS, name);
    if (text[0]) shadowedText(PANEL_TEXT_X, NAME_Y, text, NAME_COLOR);

    const int32_t left = objectiveLeft();
    if (left < 0 || objective < 0 || objective >= static_cast<int32_t>(std::size(OBJECTIVE_NOUNS))) return;
    if (left == 0 && !exitReached()) {
        std::snprintf(text, sizeof text, "Reach the exit");
    } else {
        std::snprintf(text, sizeof text, "%s %d / %d", OBJECTIVE_NOUNS[objective], left,
                      objectiveTotal > left ? objectiveTotal : left);
    }
    shadowedText(PANEL_TEXT_X, OBJECTIVE_Y, text, OBJECTIVE_COLOR);
}

}  // namespace bulwark
