// replay_page.h - the main menu's "Replays" page: the saved replays, newest
// first, by campaign, level, date and steps. Up and Down choose one, Enter plays
// it (the menu comes back at its end, or at Escape), Escape leaves the page.
#pragma once

#include <cstdint>
#include <vector>

#include "menu_page.h"
#include "replay_store.h"

namespace bulwark {

class MainMenu;

// Rows shown at once; the list scrolls with the choice.
inline constexpr int32_t REPLAY_PAGE_ROWS = 14;

class ReplayListPage : public MenuPage {
public:
    // Reads the Replays folder.
    ReplayListPage();

    void Draw() override;
    bool OnKey(uint32_t message, uint32_t key) override;

    // The row text of a saved replay: campaign, level, date (UTC) and steps.
    static void describe(const SavedReplay& saved, char* text, std::size_t size);

    std::vector<SavedReplay> replays;
    int32_t chosen = 0;
    char problem[160] = {};  // why the last Enter did not play
};

// Puts the "Replays" button into the menu's command row.
void installReplayPage(MainMenu& menu);

}  // namespace bulwark
