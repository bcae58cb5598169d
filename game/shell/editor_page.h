// editor_page.h - the level editor, a page of the main menu ("Construct").
//
// The grid shows the level as a mission draws it (the game's own world drawing),
// with start points, enemy flags and an optional grid over it; the side panel is
// the palette (Tiles, Things, Enemies, Level), what is under the cursor and the
// linter's findings, which follow every edit. The left button paints with the
// chosen tool (a drag is one undo step), the right button clears a cell's
// records; the arrow keys move a cell cursor that Enter or Space paints at.
// Ctrl+Z undoes, Ctrl+Y redoes, G shows the grid, Tab turns the palette's pages,
// T tests, Ctrl+S saves; Escape goes back to the list of levels (asking first
// when there are unsaved changes). The Level page also names the level and its
// campaign: a click on a name starts typing a new one, Enter keeps it, Escape
// keeps the old one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor_level_files.h"
#include "level_edit.h"
#include "map_lint.h"
#include "menu_page.h"

namespace bulwark {

class ActiveMission;
class MainMenu;

class EditorPage : public MenuPage {
public:
    // Edits `map` (null: a new level) to be saved at `place`; `solution` is the
    // level's solution replay found beside its file, if any.
    EditorPage(MainMenu& menu, const mapdata::MapData* map, LevelPlace place, std::string levelName,
               std::optional<Replay> solution = std::nullopt);
    ~EditorPage() override;

    void Update() override;
    void Draw() override;
    bool OnKey(uint32_t message, uint32_t key) override;
    void OnMouse(uint32_t message, uint32_t wParam, int32_t x, int32_t y) override;

    const editor::LevelEdit& level() const { return level_; }
    const std::vector<mapdata::LintIssue>& findings() const { return findings_; }
    const std::string& message() const { return message_; }

    // The commands behind the buttons.
    void save();
    void test();
    void back();

private:
    void drawGridOverlay() const;
    void drawPalette() const;
    void drawToolIcon(const editor::Tool& tool, int32_t x, int32_t y) const;
    void drawTexts() const;
    std::vector<editor::Tool> tools() const;
    std::vector<std::string> settingTexts() const;
    void activateSetting(int32_t index);
    // A key while a name is typed; true when it was taken.
    bool typeKey(uint32_t key);
    bool unsaved() const { return level_.modified() || namesChanged_; }
    void paintAt(int32_t cx, int32_t cy, bool erase);
    void runCommand(int32_t command);
    void say(std::string text, bool problem = false);
    // Builds the preview world and the findings again after the map changed.
    void refresh();

    MainMenu& menu_;
    editor::LevelEdit level_;
    LevelPlace place_;
    LevelNames names_;  // as they will be saved
    bool namesChanged_ = false;
    int32_t typing_ = -1;  // the name setting being typed, -1 while none
    std::string typed_;
    std::vector<std::string> tilesets_;
    editor::TilesetVariants variants_;
    editor::PalettePage palettePage_ = editor::PalettePage::Tiles;
    editor::Tool tool_;
    uint8_t enemyFlags_ = 0;
    bool grid_ = true;
    int32_t cursorX_ = 1, cursorY_ = 1;  // the cell under the mouse or the keyboard cursor
    int32_t mouseX_ = -1, mouseY_ = -1;
    bool painting_ = false, erasing_ = false;
    std::unique_ptr<ActiveMission> preview_;
    std::string previewError_;
    mapdata::MapData shown_;  // the map the preview and findings were made from
    std::vector<mapdata::LintIssue> findings_;
    std::optional<Replay> solution_;  // a won test play's replay
    bool solutionFits_ = false;       // solution_ was won on the map as it is
    bool saved_ = false;              // the level's file at place_ holds the map as loaded or saved
    std::string message_;
    bool messageIsProblem_ = false;
    uint32_t messageTick_ = 0;
    bool testing_ = false;
    bool escapeHeld_ = false;  // an Escape held over from the test play
};

}  // namespace bulwark
