// shell_state.h - the game's top-level screen state and the shell's variables.
#pragma once

#include <cstdint>

#include "frame_rate.h"
#include "k2dlib.h"

namespace bulwark {

enum class ShellState : int32_t { Mission = 0, Menu = 1, Picture = 2 };

// One campaign of the menu's campaign map: a rectangle in the campaign picture's
// coordinates (shown shifted by MENU_MAP_X, MENU_MAP_Y) and the campaign's folder.
struct CampaignArea {
    int32_t x, y, width, height;
    const char* folderName;
};

inline constexpr int32_t CAMPAIGN_COUNT = 5;
inline constexpr int32_t MENU_MAP_X = 60;
inline constexpr int32_t MENU_MAP_Y = 35;

// The campaign map's areas, in the order of the menu's campaign index and of the
// flags in player.sav.
inline constexpr CampaignArea CAMPAIGN_AREAS[CAMPAIGN_COUNT] = {
    {75, 0, 105, 105, "Campaign_01"},    {5, 95, 85, 90, "Campaign_02"},     {140, 150, 115, 115, "Campaign_03"},
    {155, 265, 100, 100, "Campaign_04"}, {45, 340, 125, 123, "Campaign_05"},
};

// The shell's variables, one instance for the whole run.
struct ShellVariables {
    ShellState state = ShellState::Mission;       // Menu once loading ends
    ShellState savedState = ShellState::Mission;  // where the picture screen returns to
    KlBitmap* picture = nullptr;                  // the picture of the Picture state
    uint32_t lastTick = 0;                        // last menu update or picture-screen poll, ms
    int32_t mouseX = 0;                           // last mouse position, client pixels
    int32_t mouseY = 0;
    FrameRateCounter menuFrameRate;     // the menu's frames
    FrameRateCounter missionFrameRate;  // the mission's frames (its services' counter)
    // The screen the last frame showed: a switch restarts the new screen's counter.
    ShellState lastFrameState = ShellState::Picture;
};

}  // namespace bulwark
