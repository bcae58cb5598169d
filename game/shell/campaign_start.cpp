/*
 * Settles up to two questions before a campaign starts: whether a resumable mission may be
 * abandoned, then whether to go on from the stored level. Each answer arrives in a callback passed
 * to menu.Ask, and the second question is put from inside the first one's callback.
 */
#include "campaign_start.h"

#include <cstdio>
#include <string>

#include "campaign.h"
#include "main_menu.h"
#include "shell_globals.h"

namespace bulwark {

namespace {

enum ContinueChoice : int32_t { CONTINUE_REACHED = 0, START_FIRST = 1 };
enum AbandonChoice : int32_t { ABANDON_YES = 0 };

void offerContinue(MainMenu& menu, int32_t index) {
    const int32_t level = gCampaign.progress.reached(index);
    if (level <= 0) {
        menu.StartCampaign(index, 0);
        return;
    }
    // Levels are counted from 1 for the player, as in the briefing's "Mission 03".
    char continueText[48];
    // A stored level of 3 gives "Continue from level 4", while StartCampaign still receives 3.
    std::snprintf(continueText, sizeof continueText, "Continue from level %d", level + 1);
    menu.Ask("Continue this campaign where you left it?", {continueText, "Start from level 1", "Cancel"},
             [&menu, index, level](int32_t choice) {
                 // Cancel is choice 2 and matches neither test, so nothing starts.
                 if (choice == CONTINUE_REACHED) menu.StartCampaign(index, level);
                 if (choice == START_FIRST) menu.StartCampaign(index, 0);
             });
}

}  // namespace

void requestCampaignStart(MainMenu& menu, int32_t index) {
    if (!menu.resumable) {
        offerContinue(menu, index);
        return;
    }
    menu.Ask("Abandon the running mission?", {"Yes", "No"}, [&menu, index](int32_t choice) {
        if (choice == ABANDON_YES) offerContinue(menu, index);
    });
}

}  // namespace bulwark
