/*
 * Shows campaigns and levels as one flat list of rows and turns a chosen row into an editor page,
 * a running campaign or a message. The constructor reads the campaigns once and builds the rows,
 * which refer back to them by index, so the campaigns may not be reordered alone. Keys and clicks
 * both end in activate. An editor takes over through nextPage together with finished, while a
 * failure leaves the page open with its reason in problem, which Draw shows in place of the help
 * line.
 */
#include "construct_page.h"

#include <cstdio>

#include "editor_level_files.h"
#include "editor_page.h"
#include "kplat/keys.h"
#include "kplat/messages.h"
#include "kplat/paths.h"
#include "main_menu.h"
#include "menu_widgets.h"
#include "shell_globals.h"

namespace bulwark {

namespace {

constexpr int32_t LIST_X = 60, LIST_Y = 90, ROW_HEIGHT = 26, ROW_STEP = 30, LIST_WIDTH = 680;

}  // namespace

ConstructPage::ConstructPage(MainMenu& menu) : menu_(menu) {
    // The player's own campaigns first: they are what this page is for.
    for (CampaignEntry& entry : listUserCampaigns()) campaigns.push_back(std::move(entry));
    for (CampaignEntry& entry : listCampaigns())
        if (entry.shipped) campaigns.push_back(std::move(entry));
    rows.push_back({RowKind::NewCampaign, -1, 0, "New level, in a new campaign of your own"});
    for (int32_t c = 0; c < static_cast<int32_t>(campaigns.size()); ++c) {
        const CampaignEntry& entry = campaigns[static_cast<std::size_t>(c)];
        char text[160];
        if (entry.shipped)
            std::snprintf(text, sizeof text, "%s   (shipped: its levels are edited in your copy)", entry.name.c_str());
        else
            std::snprintf(text, sizeof text, "%s   (yours, %d level%s: Enter plays it)", entry.name.c_str(),
                          entry.levels, entry.levels == 1 ? "" : "s");
        rows.push_back({RowKind::Campaign, c, 0, text});
        for (int32_t level = 0; level < entry.levels; ++level) {
            std::snprintf(text, sizeof text, "Level %02d", level + 1);
            // A level the editor named by its number shows the number once.
            const std::string name = levelNameIn(entry.path, level);
            if (!name.empty() && name != text)
                std::snprintf(text, sizeof text, "Level %02d   %s", level + 1, name.c_str());
            rows.push_back({RowKind::Level, c, level, text});
        }
        // entry.levels is also the index of the level to add: a campaign with levels 0 to 2 has 3
        // here. At the limit the row is left out.
        if (!entry.shipped && entry.levels < CAMPAIGN_LEVEL_LIMIT)
            rows.push_back({RowKind::AddLevel, c, entry.levels, "+ Add a level"});
    }
}

int32_t ConstructPage::firstShown() const {
    // Scrolls only as far as the chosen row needs, which then stands last on the page: row 13
    // still shows from 0, row 14 from 1, row 20 from 7.
    return chosen >= CONSTRUCT_PAGE_ROWS ? chosen - CONSTRUCT_PAGE_ROWS + 1 : 0;
}

void ConstructPage::Draw() {
    const GraphicsBinding& g = gGraphics;
    drawMenuPanel(LIST_X - 10, 40, LIST_WIDTH + 20, 40, "Construct", false);
    const int32_t first = firstShown();
    for (int32_t row = 0; row < CONSTRUCT_PAGE_ROWS && first + row < static_cast<int32_t>(rows.size()); ++row) {
        const Row& r = rows[static_cast<std::size_t>(first + row)];
        // Levels stand indented under their campaign.
        const int32_t indent = r.kind == RowKind::Level || r.kind == RowKind::AddLevel ? 40 : 0;
        drawMenuPanel(LIST_X + indent, LIST_Y + row * ROW_STEP, LIST_WIDTH - indent, ROW_HEIGHT, r.text.c_str(),
                      first + row == chosen);
    }
    const char* help = problem.empty() ? "Up/Down choose, Enter edits a level or plays your campaign, Escape returns"
                                       : problem.c_str();
    if (g.klDrawTextGDI) g.klDrawTextGDI(LIST_X, 530, help, problem.empty() ? MENU_PANEL_TEXT : 0xFF8080, nullptr);
}

void ConstructPage::edit(const CampaignEntry& campaign, int32_t level, bool isNew) {
    if (isNew) {
        LevelPlace place{campaign.folder, level, ""};
        nextPage = std::make_unique<EditorPage>(menu_, nullptr, place, "");
        finished = true;
        return;
    }
    // A shipped level is saved into the player's copy: once there, the copy's
    // version is the one to go on with.
    std::string folder = campaign.path;
    if (campaign.shipped) {
        const std::string copy = userCampaignPath(copyFolderOf(campaign.folder));
        if (!copy.empty() && kplat::fileExists(levelFilePath(copy, level, "map"))) folder = copy;
    }
    mapdata::MapData map;
    std::string why;
    if (!readLevelFile(levelFilePath(folder, level, "map"), map, why)) {
        problem = "Cannot edit it: " + why;
        return;
    }
    std::optional<Replay> solution;
    Replay replay;
    // The replay is optional: a missing or unreadable one just leaves the editor without a
    // solution.
    if (readReplayFile(levelFilePath(folder, level, "rpl"), replay) == ReplayError::None) solution = replay;
    // The place to save can differ from the folder read: a shipped level not yet in the copy is
    // read from the shipped folder but saved into the copy.
    const LevelPlace place =
        campaign.shipped ? placeForShippedLevel(campaign.folder, level) : LevelPlace{campaign.folder, level, ""};
    nextPage = std::make_unique<EditorPage>(menu_, &map, place, levelNameIn(folder, level), solution);
    finished = true;
}

void ConstructPage::activate(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(rows.size())) return;
    const Row& row = rows[static_cast<std::size_t>(index)];
    problem.clear();
    // Handled before the lookup below, because this row's campaign is -1 and would index outside
    // the list.
    if (row.kind == RowKind::NewCampaign) {
        CampaignEntry fresh;
        fresh.folder = newUserCampaignFolder();
        edit(fresh, 0, true);
        return;
    }
    const CampaignEntry& campaign = campaigns[static_cast<std::size_t>(row.campaign)];
    switch (row.kind) {
        case RowKind::Level: edit(campaign, row.level, false); return;
        case RowKind::AddLevel: edit(campaign, row.level, true); return;
        case RowKind::Campaign: break;
        case RowKind::NewCampaign: return;
    }
    if (campaign.shipped) {
        problem = "The shipped campaigns start from the campaign map";
        return;
    }
    if (campaign.levels == 0) {
        problem = "This campaign has no levels yet";
        return;
    }
    // Kept as a string of its own, because the callback may run after this function has returned;
    // it also captures this, so the page must still exist when the answer comes.
    const std::string folder = campaign.folder;
    auto start = [this, folder] {
        menu_.StartCampaignFolder(folder.c_str(), -1, 0);
        // The start is judged by the shell's state: only a running mission closes the page,
        // otherwise the menu's error text becomes the problem.
        if (gShell.state == ShellState::Mission)
            finished = true;
        else
            problem = menu_.campaignError;
    };
    if (!menu_.resumable) {
        start();
        return;
    }
    menu_.Ask("Abandon the running mission?", {"Yes", "No"}, [start](int32_t choice) {
        if (choice == 0) start();
    });
}

bool ConstructPage::OnKey(uint32_t message, uint32_t key) {
    // Anything but a key press changes nothing here; as with a key press, Escape gives false and
    // other keys give true.
    if (message != kplat::MSG_KEYDOWN) return key != kplat::VK_ESCAPE;
    const int32_t count = static_cast<int32_t>(rows.size());
    if (key == kplat::VK_UP && chosen > 0)
        --chosen;
    else if (key == kplat::VK_DOWN && chosen + 1 < count)
        ++chosen;
    else if (key == kplat::VK_RETURN || key == kplat::VK_SPACE)
        activate(chosen);
    else if (key == kplat::VK_ESCAPE)
        return false;
    return true;
}

void ConstructPage::OnMouse(uint32_t message, uint32_t, int32_t x, int32_t y) {
    if (message != kplat::MSG_LBUTTONDOWN && message != kplat::MSG_MOUSEMOVE) return;
    // The y test must come before the division, which would round a point just above the list to
    // row 0. The full width counts, including the blank strip left of an indented level.
    if (x < LIST_X || x >= LIST_X + LIST_WIDTH || y < LIST_Y) return;
    const int32_t row = (y - LIST_Y) / ROW_STEP;
    // Rows are 26 high at steps of 30, so the last 4 pixels of a step hit nothing: y 175 is 85
    // below the top, row 2 with remainder 25, while y 176 falls in the gap.
    if (row >= CONSTRUCT_PAGE_ROWS || (y - LIST_Y) % ROW_STEP >= ROW_HEIGHT) return;
    const int32_t index = firstShown() + row;
    if (index >= static_cast<int32_t>(rows.size())) return;
    if (message == kplat::MSG_MOUSEMOVE) return;
    chosen = index;
    activate(index);
}

std::unique_ptr<MenuPage> makeConstructPage(MainMenu& menu) { return std::make_unique<ConstructPage>(menu); }

void openEditorAtStart(MainMenu& menu, const char* path) {
    mapdata::MapData map;
    std::string why;
    if (!readLevelFile(path, map, why)) {
        std::fprintf(stderr, "bulwark: cannot edit %s: %s\n", path, why.c_str());
        auto page = std::make_unique<ConstructPage>(menu);
        page->problem = "Cannot edit it: " + why;
        menu.OpenPage(std::move(page));
        return;
    }
    // The map becomes level 0 of a new campaign folder, so the place to save is not the file named
    // on the command line.
    menu.OpenPage(std::make_unique<EditorPage>(menu, &map, LevelPlace{newUserCampaignFolder(), 0, ""}, ""));
}

void installConstructPage(MainMenu& menu) {
    auto* button = new TextButton;
    button->Place(COMMAND_ROW_X + COMMAND_SLOT_CONSTRUCT * COMMAND_ITEM_STEP, COMMAND_ROW_Y, COMMAND_ITEM_WIDTH,
                  COMMAND_ITEM_HEIGHT, "Construct");
    // Each click builds a new page, so the campaign list is read afresh.
    button->action = [&menu](int32_t) { menu.OpenPage(makeConstructPage(menu)); };
    menu.extras.setCommandItem(COMMAND_SLOT_CONSTRUCT, button);
}

}  // namespace bulwark
