// campaign_won_screen.h - the screen shown when the last level of a campaign has
// been won, before the menu comes back.
#pragma once

#include <cstdint>

namespace bulwark {

inline constexpr const char* CAMPAIGN_WON_TITLE = "Campaign complete";
inline constexpr const char* CAMPAIGN_WON_PROMPT = "Press SPACE to return to the menu";

// One frame: the menu's background, a box with the title, the campaign's name and
// the number of levels won, and how to go on.
void drawCampaignWon(const char* campaignName, int32_t levelsWon);

}  // namespace bulwark
