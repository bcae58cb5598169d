/*
 * Offers the player count as a menu selector: entry 0 stands for one player and entry 1 for two,
 * so the action passes choice + 1 to be stored.
 */
#include "players_selector.h"

#include "ini_file.h"
#include "main_menu.h"
#include "shell_globals.h"

namespace bulwark {

namespace {

constexpr const char* PLAYER_CHOICES[] = {"1", "2"};

}  // namespace

PlayersSelector::PlayersSelector() {
    Setup("Players", PLAYER_CHOICES, 2, gSettings.players == 2 ? 1 : 0);
    action = [](int32_t choice) { choosePlayers(choice + 1); };
}

void PlayersSelector::Draw() {
    Show(gSettings.players == 2 ? 1 : 0);
    Selector::Draw();
}

void choosePlayers(int32_t players) {
    // A value other than 2 becomes 1.
    gSettings.players = players == 2 ? 2 : 1;
    gConfig.WriteString("Game", "Players", gSettings.players == 2 ? "2" : "1");
}

void installPlayersSelector(MainMenu& menu) { menu.extras.addSetupItem(new PlayersSelector, PLAYERS_SELECTOR_WIDTH); }

}  // namespace bulwark
