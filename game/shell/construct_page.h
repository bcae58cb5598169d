// construct_page.h - the main menu's "Construct" page: every campaign with its
// levels, the player's own first, then the five shipped ones. Enter (or a click)
// on a level opens it in the level editor (a shipped level is saved into the
// player's copy of its campaign), on "New level" starts a new campaign of the
// player's, on "Add a level" adds one to that campaign, and on the player's
// campaign itself plays it, as a shipped campaign plays from the map. Escape
// returns to the menu.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "menu_page.h"
#include "user_campaigns.h"

namespace bulwark {

class MainMenu;

inline constexpr int32_t CONSTRUCT_PAGE_ROWS = 14;

class ConstructPage : public MenuPage {
public:
    explicit ConstructPage(MainMenu& menu);

    void Draw() override;
    bool OnKey(uint32_t message, uint32_t key) override;
    void OnMouse(uint32_t message, uint32_t wParam, int32_t x, int32_t y) override;

    enum class RowKind { NewCampaign, Campaign, Level, AddLevel };
    struct Row {
        RowKind kind;
        int32_t campaign;  // index into campaigns, -1 for NewCampaign
        int32_t level;
        std::string text;
    };
    // Does what Enter does on a row.
    void activate(int32_t row);

    std::vector<CampaignEntry> campaigns;
    std::vector<Row> rows;
    int32_t chosen = 0;
    std::string problem;  // why the last Enter did nothing

private:
    int32_t firstShown() const;
    void edit(const CampaignEntry& campaign, int32_t level, bool isNew);

    MainMenu& menu_;
};

// A new Construct page (for the editor's way back).
std::unique_ptr<MenuPage> makeConstructPage(MainMenu& menu);

// `bulwark --edit FILE`: the map file opened in the editor, to be saved as the
// first level of a new campaign of the player's; a file that cannot be edited
// leaves the Construct page open with the reason (also on standard error).
void openEditorAtStart(MainMenu& menu, const char* path);

// Puts the "Construct" button into the menu's command row.
void installConstructPage(MainMenu& menu);

}  // namespace bulwark
