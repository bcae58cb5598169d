// main_menu.h - the main menu: the campaign map with five campaign areas, a column
// of image buttons and sliders, and the commands behind them; beyond the column,
// the rows of further items (menu_extras.h), full-screen pages (menu_page.h) and
// prompts (menu_prompt.h).
//
// The virtual operations are declared in the order the menu's interface fixes:
// destroy, Release, Command, Update, Draw, OnMouse, OnKey. The menu owns its
// widgets; `completed` holds the player's won campaigns as player.sav stores them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "menu_extras.h"
#include "menu_page.h"
#include "menu_prompt.h"
#include "object_list.h"
#include "save_bytes.h"
#include "shell_state.h"
#include "tagged_object.h"

namespace bulwark {

class Widget;

// Widget ids (the command numbers).
enum MenuCommand : int32_t {
    MENU_START = 0,
    MENU_GAMMA = 1,
    MENU_SOUND = 2,
    MENU_MUSIC = 3,
    MENU_QUIT = 4,
    MENU_RESUME = 5,
    MENU_CREDITS = 6,
};

// How long the menu shows that a campaign could not be loaded, in ms.
inline constexpr uint32_t CAMPAIGN_ERROR_MS = 4000;

class MainMenu : public ListNode {
public:
    MainMenu() : ListNode(TAG_MAIN_MENU) {}
    ~MainMenu() override = default;

    // Unlinks the menu from its neighbours.
    void Release() override { unlink(); }
    virtual void Command(Widget* sender, int32_t kind, int32_t value, int32_t extra);
    // The menu's logic, at most once per 20 ms.
    virtual void Update();
    virtual void Draw();
    virtual int32_t OnMouse(uint32_t message, uint32_t wParam, int32_t x, int32_t y);
    virtual int32_t OnKey(uint32_t message, uint32_t key);

    // Creates the seven widgets and selects the first.
    void Build();
    void SetResumable(int32_t flag) { resumable = flag; }
    // Opens campaign `index` (of the map's areas) at a level and shows its briefing;
    // a level that cannot be loaded starts the campaign from its first level. On
    // failure the menu stays and shows "Can't load campaign".
    void StartCampaign(int32_t index, int32_t level);
    // The same for any campaign folder, shipped or the player's own (index -1:
    // not on the map, so no flag in player.sav and no level reached is kept).
    void StartCampaignFolder(const char* folder, int32_t index, int32_t level);
    // Reads up to 20 bytes of the save into `completed`; a missing file or a short
    // one leaves the flags it has no bytes for as they are. False when missing or
    // unreadable. A save that exists but cannot be read, or is not 20 bytes long,
    // is kept as it is for the rest of the run: `progressLocked` is set and
    // `progressProblem` says why.
    bool LoadProgress(const char* path);
    // Replaces the save with the five flags (atomically: a failed write keeps the
    // old file). False, reported through reportUnsaved, when it cannot be written;
    // false without writing while the save is locked.
    bool SaveProgress(const char* path) const;

    // Opens a page over the menu (closing any open page or prompt).
    void OpenPage(std::unique_ptr<MenuPage> newPage);
    // Asks a question over the menu; the answer goes to the callback.
    void Ask(std::string question, const std::vector<std::string>& choices, MenuPrompt::Answer answer);

    Widget* widgetAt(int32_t index) const;
    Widget* widgetWithId(int32_t widgetId) const;

    ObjectList widgets;
    int32_t selected = -1;
    int32_t selectedCampaign = 0;
    int32_t markerFrame = 0;
    int32_t completed[CAMPAIGN_COUNT] = {};
    int32_t resumable = 0;

    // "Can't load campaign : '%s'" of the last failed start, shown below the
    // campaign map for CAMPAIGN_ERROR_MS from campaignErrorTick.
    char campaignError[128] = {};
    uint32_t campaignErrorTick = 0;

    MenuExtras extras;
    std::unique_ptr<MenuPage> page;
    std::unique_ptr<MenuPrompt> prompt;
    std::unique_ptr<MenuPrompt> queuedPrompt;  // asked while `prompt` was answering
    // Set when a page or prompt closed on Escape: the Escape that resumes a mission
    // must be a new press, not the same key still held.
    bool escapeHeldOver = false;

    // Set by LoadProgress when an existing save must not be replaced this run.
    bool progressLocked = false;
    char progressProblem[128] = {};

private:
    // Closes a finished page or prompt.
    void closeFinished(bool onEscape);
    // Sets `progressLocked` and says in `progressProblem` why the save, which
    // failed to open or read with errno `error`, cannot be read.
    void lockProgress(int error);
};

}  // namespace bulwark
