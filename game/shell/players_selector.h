// players_selector.h - "Players: 1" in the menu's setup row: how many tanks the
// next campaign starts with (1, or 2 on one keyboard and two pads), kept in
// config.ini as [Game] Players.
#pragma once

#include "menu_widgets.h"

namespace bulwark {

class MainMenu;

inline constexpr int32_t PLAYERS_SELECTOR_WIDTH = 100;

class PlayersSelector : public Selector {
public:
    PlayersSelector();
    // Shows the setting as it is now (config.ini is read after the menu is built).
    void Draw() override;
};

// Adds the selector to the menu's setup row.
void installPlayersSelector(MainMenu& menu);

// Sets the players of the next campaign start (1 or 2) and stores it in config.ini.
void choosePlayers(int32_t players);

}  // namespace bulwark
