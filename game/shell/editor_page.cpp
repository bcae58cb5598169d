/*
 * Holds one level under edit and rebuilds what is derived from it whenever the map changes. Keys
 * and clicks reach paintAt, activateSetting or runCommand, which change level_ and then call
 * refresh; refresh makes the preview mission, the linter's findings and the answer to whether the
 * solution still fits. Names live outside the map, so they have their own changed flag and need no
 * refresh. A test play takes over the input through testing_ until Update finds gTestPlay inactive
 * and collects its result.
 */
#include "editor_page.h"

#include <algorithm>
#include <filesystem>

#include "active_mission.h"
#include "callbacks.h"
#include "construct_page.h"
#include "editor_layout.h"
#include "editor_test_play.h"
#include "game_paths.h"
#include "kplat/clock.h"
#include "kplat/keys.h"
#include "kplat/messages.h"
#include "kplat/paths.h"
#include "main_menu.h"
#include "menu_widgets.h"
#include "mission_start.h"
#include "shell_globals.h"
#include "user_campaigns.h"

namespace bulwark {

namespace {

namespace fs = std::filesystem;
namespace layout = editor_layout;
using editor::PalettePage;
using editor::Tool;
using editor::ToolKind;

// The tileset folders in the Data folder's Tiles, by name.
std::vector<std::string> tilesetFolders() {
    std::vector<std::string> names;
    char tiles[GAME_PATH_SIZE];
    if (dataPath(tiles, "\\Tiles")) {
        std::error_code error;
        // With the error_code overload a folder that cannot be opened gives an end iterator, so
        // the loop body never runs and the list stays empty.
        for (const auto& entry : fs::directory_iterator(kplat::resolvePath(tiles), error))
            if (entry.is_directory(error)) names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no defined order. Sorting fixes which tileset a new level starts
    // with and the order the Tileset setting steps through.
    std::sort(names.begin(), names.end());
    return names;
}

bool ctrlHeld() { return kplat::keyHeld(kplat::VK_CONTROL); }

// A new level's tileset when the Data folder lists none.
constexpr const char* DEFAULT_TILESET = "desert";

}  // namespace

EditorPage::EditorPage(MainMenu& menu, const mapdata::MapData* map, LevelPlace place, std::string levelName,
                       std::optional<Replay> solution)
    : menu_(menu),
      level_(DEFAULT_TILESET),
      place_(std::move(place)),
      names_{std::move(levelName), ""},
      tilesets_(tilesetFolders()),
      solution_(std::move(solution)) {
    // A given map replaces the level just built. A new level takes the first tileset found, and
    // keeps DEFAULT_TILESET when the list is empty.
    if (map)
        level_.reset(*map);
    else if (!tilesets_.empty())
        level_ = editor::LevelEdit(tilesets_.front());
    // A level with copyFrom set was read from the shipped folder, so nothing counts as saved at
    // its place yet. Update relies on this before it saves a won solution by itself.
    saved_ = map && place_.copyFrom.empty();
    // The names the level and its campaign have, or will have when first saved.
    char number[32];
    // Levels are counted from 0 and shown from 1: level 2 becomes "Level 03".
    std::snprintf(number, sizeof number, "Level %02d", place_.level + 1);
    if (names_.level.empty()) names_.level = number;
    // The campaign's name is looked for in turn: in the player's own folder, then as a copy of the
    // shipped name (or of the shipped folder's name when that has none), then as a new campaign's
    // name. Each step runs just when the ones before left the name empty.
    const std::string own = userCampaignPath(place_.campaign);
    names_.campaign = own.empty() ? std::string() : campaignNameIn(own);
    if (names_.campaign.empty() && !place_.copyFrom.empty()) {
        char shipped[GAME_PATH_SIZE];
        if (campaignFolderPath(shipped, place_.copyFrom.c_str())) names_.campaign = campaignNameIn(shipped);
        names_.campaign = copyCampaignName(names_.campaign.empty() ? place_.copyFrom : names_.campaign);
    }
    if (names_.campaign.empty()) names_.campaign = newCampaignName(place_.campaign);
    tool_ = {ToolKind::Tile, makeTileByte(TILE_WALL, 0), 0};
    // Comes last because it reads level_, tilesets_ and solution_, which must be settled by now.
    refresh();
}

// The release() called here is the smart pointer's, which gives up ownership without destroying
// the mission; the preview_->release() in refresh is the mission's own.
EditorPage::~EditorPage() {
    // At exit the libraries may be gone; the preview is then left to the
    // process's end rather than released into an unloaded library.
    if (!gGraphics.module) (void)preview_.release();
}

// Must follow each change to the map, or the picture, the findings and solutionFits_ describe an
// older one. The bytes are made once and serve both the preview's load and the checksum, so both
// speak of the same map.
void EditorPage::refresh() {
    shown_ = level_.map();
    const std::vector<uint8_t> bytes = mapBytesOf(shown_);
    // The preview is a mission that never starts; its load must not move the
    // program-wide random generators a later mission starts from.
    const MissionStartState before = captureMissionStart();
    if (preview_) preview_->release();
    preview_ = std::make_unique<ActiveMission>(shellGameServices());
    previewError_.clear();
    // When the load fails variants_ keeps the counts of the last tileset that loaded, so the
    // palette still has something to offer, but the linter below is not given them.
    if (!preview_->loadMapData(bytes.data(), bytes.size())) {
        previewError_ = preview_->loadError() ? preview_->loadError() : "The level cannot be drawn";
    } else if (World* w = preview_->world()) {
        // A tileset picture holds its variants side by side, one cell wide each: a picture four
        // cells wide gives 4. A missing picture counts as one variant.
        const auto count = [](const KlBitmap* image) { return image ? image->width / layout::CELL : 1; };
        variants_ = {count(w->floorImage), count(w->wallImage), count(w->objectImage)};
        // Stealth tanks are all but invisible in a mission; here they must be seen.
        for (ListNode* n = w->enemies.head; n; n = n->next) {
            auto* tank = static_cast<EnemyTank*>(n);
            tank->alpha = tank->maxAlpha;
        }
    }
    // Reached after a failed load as well, so the captured state is put back either way.
    restoreMissionStart(before);

    mapdata::LintOptions options;
    options.tilesets = tilesets_;
    // The variants are known from the pictures of a tileset that loaded.
    if (previewError_.empty() && preview_->world())
        options.variants[shown_.tileset] = {variants_.floor, variants_.wall, variants_.object};
    findings_ = mapdata::lintMap(shown_, options);
    // The solution is kept when it no longer fits, so edits that bring the same bytes back, such
    // as an undo, make it fit again.
    solutionFits_ = solution_ && solution_->mapChecksum == mapChecksumOf(bytes);
}

std::vector<Tool> EditorPage::tools() const { return editor::paletteTools(palettePage_, variants_, enemyFlags_); }

void EditorPage::say(std::string text, bool problem) {
    message_ = std::move(text);
    messageIsProblem_ = problem;
    messageTick_ = kplat::tickCount();
}

// The rebuild is skipped when the edit reports no change. That matters in a drag, where each mouse
// move inside the grid comes through here.
void EditorPage::paintAt(int32_t cx, int32_t cy, bool erase) {
    std::string why;
    const bool changed = erase ? level_.erase(cx, cy) : level_.apply(tool_, cx, cy, &why);
    if (!why.empty()) say(why, true);
    if (changed) refresh();
}

// ---- the Level page ----

std::vector<std::string> EditorPage::settingTexts() const {
    static const char* const OBJECTIVES[4] = {"enemies", "buildings", "items", "marked tanks"};
    const mapdata::MapData& map = level_.map();
    const auto named = [this](int32_t index, const std::string& name) {
        return typing_ == index ? typed_ + "_" : name;
    };
    // The order must match the SETTING_ numbers, because OnMouse passes a line's position straight
    // to activateSetting. The underscore after a name being typed stands for the text cursor.
    return {
        "Name: " + named(layout::SETTING_LEVEL_NAME, names_.level),
        "Campaign: " + named(layout::SETTING_CAMPAIGN_NAME, names_.campaign),
        "Tileset: " + map.tileset,
        std::string("Objective: ") + (map.objective <= DestroyMarkedEnemies ? OBJECTIVES[map.objective] : "unknown"),
        std::string("Exit: ") + (map.exitRequired ? "required" : "optional"),
        "Tank: model " + std::to_string(map.tankModel + 1),
    };
}

// The two name settings just start typing and return, since the map stays as it is. The others
// change the map and fall out of the switch to refresh.
void EditorPage::activateSetting(int32_t index) {
    const mapdata::MapData& map = level_.map();
    switch (index) {
        case layout::SETTING_LEVEL_NAME:
        case layout::SETTING_CAMPAIGN_NAME:
            // A new name is typed from scratch; Enter on nothing keeps the old one.
            typing_ = index;
            typed_.clear();
            return;
        case layout::SETTING_TILESET: {
            if (tilesets_.empty()) return;
            auto at = std::find(tilesets_.begin(), tilesets_.end(), map.tileset);
            // A tileset that is not in the list goes to the first one. The last wraps round: with
            // three folders, index 2 gives (2 + 1) % 3 = 0.
            const std::size_t next = at == tilesets_.end() ? 0 : (at - tilesets_.begin() + 1) % tilesets_.size();
            level_.setTileset(tilesets_[next]);
            break;
        }
        case layout::SETTING_OBJECTIVE:
            // The remainder takes the last objective back to 0, and also brings a value beyond the
            // known ones back into range.
            level_.setObjective(static_cast<uint8_t>((map.objective + 1) % (DestroyMarkedEnemies + 1)));
            break;
        case layout::SETTING_EXIT: level_.setExitRequired(!map.exitRequired); break;
        case layout::SETTING_TANK:
            level_.setTankModel(static_cast<uint8_t>((map.tankModel + 1) % PLAYER_MODEL_COUNT));
            break;
        default: return;
    }
    refresh();
}

// While a name is typed this takes each key, even those it has no character for. So T or G goes
// into the name instead of running a command, and Escape ends the typing instead of leaving the
// page.
bool EditorPage::typeKey(uint32_t key) {
    if (typing_ < 0) return false;
    if (key == kplat::VK_RETURN) {
        std::string& name = typing_ == layout::SETTING_LEVEL_NAME ? names_.level : names_.campaign;
        // A name of blanks only is no name: the old one stays.
        if (typed_.find_first_not_of(' ') != std::string::npos && typed_ != name) {
            name = typed_;
            // level_ knows nothing of the names, so without this flag unsaved() would miss a
            // rename and back() would leave without asking.
            namesChanged_ = true;
        }
        typing_ = -1;
    } else if (key == kplat::VK_ESCAPE) {
        typing_ = -1;
    } else if (key == kplat::VK_BACK) {
        if (!typed_.empty()) typed_.pop_back();
    } else if (typed_.size() < LEVEL_NAME_MAX) {
        const bool shift = kplat::keyHeld(kplat::VK_SHIFT);
        // Letter keys arrive as capital codes. Without Shift 'A' (65) becomes 65 - 65 + 97 = 97,
        // which is 'a'.
        if (key >= 'A' && key <= 'Z') typed_ += static_cast<char>(shift ? key : key - 'A' + 'a');
        if (key >= '0' && key <= '9') typed_ += static_cast<char>(key);
        if (key == kplat::VK_SPACE) typed_ += ' ';
        if (key == kplat::VK_OEM_MINUS) typed_ += shift ? '_' : '-';
        if (key == kplat::VK_OEM_PERIOD) typed_ += '.';
        if (key == kplat::VK_OEM_COMMA) typed_ += ',';
    }
    return true;
}

// ---- commands ----

void EditorPage::runCommand(int32_t command) {
    // Buttons and letter shortcuts both end here and so make the same click. Escape calls back()
    // directly and makes none.
    gAudio.call(&AudioBinding::kaPlaySound, gClickSound, 0u, 0);
    switch (command) {
        case layout::UNDO:
            if (level_.undo()) refresh();
            break;
        case layout::REDO:
            if (level_.redo()) refresh();
            break;
        case layout::GRID: grid_ = !grid_; break;
        case layout::TEST: test(); break;
        case layout::SAVE: save(); break;
        case layout::BACK: back(); break;
        default: break;
    }
}

// A failed save returns before any flag changes, so unsaved() stays as it was and back() can tell
// that the level must not be left yet.
void EditorPage::save() {
    std::string why;
    // solutionFits_ is set just when solution_ holds a replay, so the dereference has a value
    // behind it. Null tells saveLevel there is no solution to keep.
    const Replay* solution = solutionFits_ ? &*solution_ : nullptr;
    if (!saveLevel(place_, level_.map(), solution, names_, why)) {
        say("Not saved: " + why, true);
        return;
    }
    level_.markSaved();
    saved_ = true;
    namesChanged_ = false;
    char text[160];
    // Errors stop a test but not a save; the message mentions them ahead of the solution.
    const bool errors = std::any_of(findings_.begin(), findings_.end(), [](const auto& f) { return f.error; });
    std::snprintf(text, sizeof text, "Saved as %s level %02d%s", place_.campaign.c_str(), place_.level + 1,
                  errors     ? ", with errors still to fix"
                  : solution ? ", with its solution"
                             : "");
    say(text);
}

void EditorPage::test() {
    if (std::any_of(findings_.begin(), findings_.end(), [](const auto& f) { return f.error; })) {
        say("The level has errors (see the panel): fix them to test it", true);
        return;
    }
    std::string why;
    // These bytes come from the same function refresh takes its checksum from, so a win recorded
    // here can be matched to the level later.
    if (!gTestPlay.begin(mapBytesOf(level_.map()), place_.campaign, place_.level, names_.level, why)) {
        say("Cannot test: " + why, true);
        return;
    }
    testing_ = true;
    // OnMouse ignores everything while testing_ is set, so a button released during the test would
    // go unseen. The drag and its undo step are closed here instead.
    painting_ = erasing_ = false;
    level_.endStroke();
}

void EditorPage::back() {
    // A name still being typed is dropped and does not count as an unsaved change.
    typing_ = -1;
    if (!unsaved()) {
        nextPage = makeConstructPage(menu_);
        finished = true;
        return;
    }
    menu_.Ask("Leave this level with unsaved changes?", {"Save and leave", "Leave without saving", "Cancel"},
              [this](int32_t choice) {
                  if (choice == 0) save();
                  // After "Save and leave" the page closes only if the save worked; otherwise it
                  // stays open with the reason shown. Cancel matches neither part.
                  if ((choice == 0 && !unsaved()) || choice == 1) {
                      nextPage = makeConstructPage(menu_);
                      finished = true;
                  }
              });
}

void EditorPage::Update() {
    if (!kplat::keyHeld(kplat::VK_ESCAPE)) escapeHeld_ = false;
    if (!testing_ || gTestPlay.active()) return;
    testing_ = false;
    // Escape also ends a test play. If it is still down now, its repeated key messages would reach
    // back() at once, so Escape is ignored until Update has seen it released.
    escapeHeld_ = kplat::keyHeld(kplat::VK_ESCAPE);
    const auto result = gTestPlay.take();
    if (!result || !result->won) {
        say("Test ended without a win");
        return;
    }
    if (!result->solution) {
        say("Won, but the test play was too long to keep");
        return;
    }
    solution_ = result->solution;
    // No refresh is needed: the map cannot have changed during the test, since keys and mouse did
    // nothing here while testing_ was set.
    solutionFits_ = true;
    char text[160];
    std::snprintf(text, sizeof text, "Won in %u steps: the level's solution", solution_->stepCount);
    // A level saved as it is takes its solution at once; else with the next save.
    if (saved_ && !unsaved()) {
        // save() shows its own message, so the step count is told just in the other case.
        save();
    } else {
        say(std::string(text) + ", kept when you save");
    }
}

// ---- input ----

bool EditorPage::OnKey(uint32_t message, uint32_t key) {
    if (message != kplat::MSG_KEYDOWN) return true;
    // The order decides who gets a key: a running test first, then a name being typed, then the
    // page's own keys.
    if (testing_ || typeKey(key)) return true;
    const std::vector<Tool> list = tools();
    switch (key) {
        case kplat::VK_ESCAPE:
            if (!escapeHeld_) back();
            return true;
        case kplat::VK_LEFT: cursorX_ = std::max(0, cursorX_ - 1); return true;
        case kplat::VK_RIGHT: cursorX_ = std::min(GRID_SIZE - 1, cursorX_ + 1); return true;
        case kplat::VK_UP: cursorY_ = std::max(0, cursorY_ - 1); return true;
        case kplat::VK_DOWN: cursorY_ = std::min(GRID_SIZE - 1, cursorY_ + 1); return true;
        case kplat::VK_RETURN:
        case kplat::VK_SPACE: paintAt(cursorX_, cursorY_, false); return true;
        case kplat::VK_DELETE:
        case kplat::VK_BACK: paintAt(cursorX_, cursorY_, true); return true;
        case kplat::VK_TAB: {
            // Going forward by one page less than there are is the same as going back one, without
            // a negative remainder. With four pages, page 0 goes to (0 + 3) % 4 = 3.
            const int32_t step = kplat::keyHeld(kplat::VK_SHIFT) ? editor::PALETTE_PAGES - 1 : 1;
            palettePage_ =
                static_cast<PalettePage>((static_cast<int32_t>(palettePage_) + step) % editor::PALETTE_PAGES);
            return true;
        }
        case kplat::VK_PRIOR:
        case kplat::VK_NEXT: {
            // An empty list would make the remainders below divide by zero.
            if (list.empty()) return true;
            auto at = std::find(list.begin(), list.end(), tool_);
            const std::size_t n = list.size();
            // A tool chosen on another page is not in this list and counts as index 0, so Page
            // Down then picks the second tool and Page Up the last. Adding n before taking 1 keeps
            // the unsigned index from wrapping below zero.
            const std::size_t i = at == list.end() ? 0 : static_cast<std::size_t>(at - list.begin());
            tool_ = list[key == kplat::VK_NEXT ? (i + 1) % n : (i + n - 1) % n];
            return true;
        }
        default: break;
    }
    if (key == 'Z' && ctrlHeld())
        runCommand(kplat::keyHeld(kplat::VK_SHIFT) ? layout::REDO : layout::UNDO);
    else if (key == 'Y' && ctrlHeld())
        runCommand(layout::REDO);
    else if (key == 'S' && ctrlHeld())
        runCommand(layout::SAVE);
    else if (key == 'G')
        runCommand(layout::GRID);
    else if (key == 'T')
        runCommand(layout::TEST);
    return true;
}

void EditorPage::OnMouse(uint32_t message, uint32_t, int32_t x, int32_t y) {
    if (testing_) return;
    // A click anywhere ends typing a name, as Enter does.
    if (message == kplat::MSG_LBUTTONDOWN) typeKey(kplat::VK_RETURN);
    mouseX_ = x;
    mouseY_ = y;
    // The grid starts at the page's top left corner, so dividing by the cell size gives the cell.
    // Outside it the cursor keeps its last cell.
    const bool inGrid = x >= 0 && y >= 0 && x < layout::GRID_PIXELS && y < layout::GRID_PIXELS;
    if (inGrid) {
        cursorX_ = x / layout::CELL;
        cursorY_ = y / layout::CELL;
    }
    switch (message) {
        case kplat::MSG_MOUSEMOVE:
            if (inGrid && (painting_ || erasing_)) paintAt(cursorX_, cursorY_, erasing_);
            return;
        case kplat::MSG_LBUTTONUP:
        case kplat::MSG_RBUTTONUP:
            // Handled wherever the mouse is, so a drag that leaves the grid still ends. Until
            // then, coming back into the grid goes on with the same stroke.
            painting_ = erasing_ = false;
            level_.endStroke();
            return;
        case kplat::MSG_RBUTTONDOWN:
            if (!inGrid) return;
            level_.beginStroke();
            erasing_ = true;
            paintAt(cursorX_, cursorY_, true);
            return;
        case kplat::MSG_LBUTTONDOWN: break;
        default: return;
    }
    if (inGrid) {
        level_.beginStroke();
        painting_ = true;
        paintAt(cursorX_, cursorY_, false);
        return;
    }
    for (int32_t i = 0; i < editor::PALETTE_PAGES; ++i)
        if (layout::tab(i).contains(x, y)) palettePage_ = static_cast<PalettePage>(i);
    for (int32_t i = 0; i < layout::COMMAND_COUNT; ++i)
        if (layout::command(i).contains(x, y)) runCommand(i);
    if (palettePage_ == PalettePage::Level) {
        for (int32_t i = 0; i < static_cast<int32_t>(settingTexts().size()); ++i)
            if (layout::setting(i).contains(x, y)) activateSetting(i);
        return;
    }
    const std::vector<Tool> list = tools();
    // Tools beyond the rows and columns on show have no place to click; Page Up and Page Down
    // still reach them.
    for (std::size_t i = 0; i < list.size() && i < layout::TOOL_COLUMNS * layout::TOOL_ROWS; ++i)
        if (layout::tool(static_cast<int32_t>(i)).contains(x, y)) tool_ = list[i];
    if (palettePage_ == PalettePage::Enemies) {
        for (int32_t i = 0; i < static_cast<int32_t>(std::size(editor::ENEMY_FLAG_NAMES)); ++i) {
            if (!layout::enemyFlag(i).contains(x, y)) continue;
            enemyFlags_ ^= editor::ENEMY_FLAG_NAMES[i].bit;
            // The chosen enemy tool carries its own copy of the flags. Without this the next tank
            // painted would still get the old ones.
            if (tool_.kind == ToolKind::Enemy) tool_.extra = enemyFlags_;
        }
    }
}

}  // namespace bulwark
