// campaign_start.h - what "Start campaign" asks before it starts one: whether to
// abandon a mission left with Escape, and whether to continue from the level
// reached last time.
#pragma once

#include <cstdint>

namespace bulwark {

class MainMenu;

// Starts campaign `index` from the menu, asking first where there is something to
// lose or to continue.
void requestCampaignStart(MainMenu& menu, int32_t index);

}  // namespace bulwark
