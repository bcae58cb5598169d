/*
 * Lists the saved replays in a menu page and starts the chosen one. The constructor takes the list
 * once, Draw shows the window of rows around the choice, and OnKey moves the choice or hands the
 * replay to gReplaySession. When a replay cannot start, OnKey leaves the reason in problem, which
 * Draw shows in place of the help line.
 */
#include "replay_page.h"

#include <cstdio>
#include <ctime>
#include <memory>

#include "best_results.h"
#include "kplat/keys.h"
#include "kplat/messages.h"
#include "main_menu.h"
#include "menu_widgets.h"
#include "replay_session.h"
#include "shell_globals.h"

namespace bulwark {

namespace {

constexpr int32_t LIST_X = 60, LIST_Y = 90, ROW_HEIGHT = 26, LIST_WIDTH = 680;

}  // namespace

ReplayListPage::ReplayListPage() : replays(listSavedReplays()) {}

void ReplayListPage::describe(const SavedReplay& saved, char* text, std::size_t size) {
    const std::time_t when = static_cast<std::time_t>(saved.replay.recordedAt);
    std::tm utc{};
    gmtime_r(&when, &utc);
    char date[32] = "no date";  // a solution replay carries no recording time
    if (saved.replay.recordedAt != 0) std::strftime(date, sizeof date, "%Y-%m-%d %H:%M", &utc);
    // Zero means no best result, and the row then leaves that part out.
    const uint32_t best = gBestResults.best(saved.replay.campaign, saved.replay.levelIndex);
    char bestText[32] = "";
    if (best) std::snprintf(bestText, sizeof bestText, "   (best %u)", best);
    // The level index counts from 0, so index 0 reads "Level 01" here, while the file name of the
    // same replay says Level00.
    std::snprintf(text, size, "%s   Level %.2d   %s   %u steps%s%s%s", saved.replay.campaign.c_str(),
                  saved.replay.levelIndex + 1, date, saved.replay.stepCount, bestText,
                  saved.replay.playerCount == 2 ? "   (2 players)" : "", saved.kept ? "   (kept)" : "");
}

void ReplayListPage::Draw() {
    const GraphicsBinding& g = gGraphics;
    drawMenuPanel(LIST_X - 10, 40, LIST_WIDTH + 20, 40, "Replays", false);
    if (replays.empty()) {
        drawMenuPanel(LIST_X, LIST_Y, LIST_WIDTH, ROW_HEIGHT, "No replays yet: win a mission to keep one", false);
    }
    // Keeps the choice on the last row once it passes the first screenful: with 14 rows, choice 14
    // gives first = 1, so row 13 shows it.
    const int32_t first = chosen >= REPLAY_PAGE_ROWS ? chosen - REPLAY_PAGE_ROWS + 1 : 0;
    for (int32_t row = 0; row < REPLAY_PAGE_ROWS && first + row < static_cast<int32_t>(replays.size()); ++row) {
        char text[160];
        describe(replays[static_cast<std::size_t>(first + row)], text, sizeof text);
        drawMenuPanel(LIST_X, LIST_Y + row * (ROW_HEIGHT + 4), LIST_WIDTH, ROW_HEIGHT, text, first + row == chosen);
    }
    // A problem stays on show while the choice moves, until a later replay starts.
    const char* help = problem[0] ? problem : "Up/Down choose, Enter plays, Escape returns";
    if (g.klDrawTextGDI) g.klDrawTextGDI(LIST_X, 530, help, problem[0] ? 0xFF8080 : MENU_PANEL_TEXT, nullptr);
}

bool ReplayListPage::OnKey(uint32_t message, uint32_t key) {
    // False is returned for Escape alone, whatever the message; other keys give true, handled or
    // not.
    if (message != kplat::MSG_KEYDOWN) return key != kplat::VK_ESCAPE;
    const int32_t count = static_cast<int32_t>(replays.size());
    // The choice stops at both ends of the list and does not wrap round.
    if (key == kplat::VK_UP && chosen > 0)
        --chosen;
    else if (key == kplat::VK_DOWN && chosen + 1 < count)
        ++chosen;
    else if ((key == kplat::VK_RETURN || key == kplat::VK_SPACE) && chosen < count) {
        Replay replay;
        const std::string& path = replays[static_cast<std::size_t>(chosen)].path;
        // The file is read again because the list's entries had their runs cleared. An empty list
        // does not get here, as choice 0 is not below a count of 0.
        ReplayError error = readReplayFile(path, replay);
        if (error == ReplayError::None) error = gReplaySession.begin(replay, ReplaySession::AtEnd::Menu);
        if (error == ReplayError::None)
            problem[0] = '\0';
        else
            std::snprintf(problem, sizeof problem, "Cannot play it: %s", replayErrorText(error));
    } else if (key == kplat::VK_ESCAPE) {
        return false;
    }
    return true;
}

void installReplayPage(MainMenu& menu) {
    auto* button = new TextButton;
    button->Place(COMMAND_ROW_X + COMMAND_SLOT_REPLAYS * COMMAND_ITEM_STEP, COMMAND_ROW_Y, COMMAND_ITEM_WIDTH,
                  COMMAND_ITEM_HEIGHT, "Replays");
    // Each press builds a new page, so the list is read afresh. The action holds a reference to
    // the menu, which must outlive the button.
    button->action = [&menu](int32_t) { menu.OpenPage(std::make_unique<ReplayListPage>()); };
    menu.extras.setCommandItem(COMMAND_SLOT_REPLAYS, button);
}

}  // namespace bulwark
