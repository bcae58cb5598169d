// editor_view.cpp - the level editor's picture: the level as a mission draws
// it, the marks the editor adds over it, and the side panel.
#include <algorithm>

#include "active_mission.h"
#include "editor_layout.h"
#include "editor_page.h"
#include "kplat/clock.h"
#include "kplat/system_font.h"
#include "menu_widgets.h"
#include "shell_globals.h"

namespace bulwark {

namespace {

namespace layout = editor_layout;
using editor::PalettePage;
using editor::Tool;
using editor::ToolKind;

constexpr uint32_t GRID_COLOR = 0x404850;
constexpr uint32_t ERROR_TEXT = 0xFF8080;
constexpr uint32_t WARNING_TEXT = 0xFFD060;
constexpr uint32_t GOOD_TEXT = 0x80E080;
constexpr uint32_t HEADING_TEXT = 0x9AB0C8;

// Draws a border two pixels thick that stays inside the w by h box: with x = 0 and w = 40 the
// right strip runs from 38 to 40. A frame round one cell therefore does not reach into its
// neighbours.
void frame(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color) {
    const GraphicsBinding& g = gGraphics;
    g.klDrawRect(x, y, x + w, y + 2, color, nullptr);
    g.klDrawRect(x, y + h - 2, x + w, y + h, color, nullptr);
    g.klDrawRect(x, y, x + 2, y + h, color, nullptr);
    g.klDrawRect(x + w - 2, y, x + w, y + h, color, nullptr);
}

// The shadow goes first, one pixel right and down, so that the coloured text drawn second lies on
// top of it; in the other order the shadow would cover the letters.
void shadowed(int32_t x, int32_t y, const std::string& text, uint32_t color) {
    gGraphics.klDrawTextGDI(x + 1, y + 1, text.c_str(), 0, nullptr);
    gGraphics.klDrawTextGDI(x, y, text.c_str(), color, nullptr);
}

// The text broken into lines no wider than `width` pixels, at spaces.
std::vector<std::string> wrap(const std::string& text, int32_t width) {
    // Greedy filling: each word joins the current line while the measured result still fits. If
    // "one two" fits but "one two three" does not, the lines are "one two" and "three". An empty
    // text gives no lines at all.
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t space = text.find(' ', at);
        const std::string word = text.substr(at, space == std::string::npos ? std::string::npos : space - at);
        at = space == std::string::npos ? text.size() : space + 1;
        const std::string longer = line.empty() ? word : line + " " + word;
        // An empty line takes its word unmeasured, so a single word wider than width overflows
        // instead of being split, and no empty line is pushed ahead of it.
        if (!line.empty() && kplat::systemFontTextExtent(longer.c_str()).width > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The text cut (with "...") to fit `width` pixels: its end cut off, or its
// start when the end is what matters (a name being typed).
std::string fitted(const std::string& text, int32_t width, bool keepEnd = false) {
    if (kplat::systemFontTextExtent(text.c_str()).width <= width) return text;
    std::string cut = text;
    const auto shown = [&cut, keepEnd] { return keepEnd ? "..." + cut : cut + "..."; };
    // The dots are part of what is measured, so the result fits with them included. One character
    // goes per turn, from the front when keepEnd is set; if nothing fits, the loop ends with cut
    // empty and the dots alone are returned.
    while (!cut.empty() && kplat::systemFontTextExtent(shown().c_str()).width > width)
        cut.erase(keepEnd ? cut.begin() : cut.end() - 1);
    return shown();
}

}  // namespace

// Draws a tool's picture one cell in size, for the palette and for the first start point on the
// map. The preview's world may be missing, for instance before a preview exists, so each case that
// uses the world's own bitmaps checks w first.
void EditorPage::drawToolIcon(const Tool& tool, int32_t x, int32_t y) const {
    const GraphicsBinding& g = gGraphics;
    const World* w = preview_ ? preview_->world() : nullptr;
    const ResourceCatalogue& res = gCatalogue;
    constexpr int32_t S = layout::CELL;
    // Puts the level's floor under the picture, so that it looks as it would on the map; without a
    // world the picture is drawn alone.
    const auto sprite = [&](KlBitmap* image, int32_t srcX) {
        if (w) g.klDrawBitmap(x, y, w->floorImage, 0, 0, S, S, KL_ALPHA_OPAQUE, 0, nullptr);
        g.klDrawBitmap(x, y, image, srcX, 0, S, S, KL_ALPHA_OPAQUE, 1, nullptr);
    };
    switch (tool.kind) {
        case ToolKind::Tile: {
            // The wall, object and floor sheets all belong to the world, so without one a tile has
            // nothing to draw.
            if (!w) return;
            const uint8_t kind = tileKindOf(tool.value);
            // The tile's kind picks the sheet and its variant the column: variant 2 is copied from
            // x = 2 * S. A kind that is neither wall nor object is drawn from the floor sheet.
            KlBitmap* image = kind == TILE_WALL ? w->wallImage : kind == TILE_OBJECT ? w->objectImage : w->floorImage;
            g.klDrawBitmap(x, y, image, tileVariantOf(tool.value) * S, 0, S, S, KL_ALPHA_OPAQUE, 0, nullptr);
            return;
        }
        case ToolKind::Start: {
            const uint8_t model = level_.map().tankModel;
            // The model comes from the map's data, so it is checked before it indexes the array; a
            // number past the last tank shows tank 0.
            sprite(res.playerTank[model < PLAYER_TANK_BITMAPS ? model : 0], 0);
            return;
        }
        case ToolKind::Item:
            // The range check must come before the subtraction, which turns the first kind into
            // index 0; a value outside the range draws nothing.
            if (tool.value >= ITEM_KIND_FIRST && tool.value <= ITEM_KIND_LAST)
                sprite(res.pickup[tool.value - ITEM_KIND_FIRST], 0);
            return;
        case ToolKind::Structure:
            if (tool.value == STRUCTURE_PORTAL) sprite(res.portal, 0);
            if (tool.value == STRUCTURE_BUILDING) sprite(res.enemyBuilding01, 0);
            // Unlike the portal and the building, whose bitmaps are in the catalogue, the block is
            // cut from the world's object sheet, with extra as its column.
            if (tool.value == STRUCTURE_BLOCK && w) sprite(w->objectImage, tool.extra * S);
            return;
        case ToolKind::Enemy:
            if (tool.value >= ENEMY_KIND_FIRST && tool.value <= ENEMY_KIND_LAST)
                sprite(res.enemyTank[tool.value - ENEMY_KIND_FIRST], 0);
            return;
        case ToolKind::Erase: drawMenuPanel(x, y, S, S, "Erase", false); return;
    }
}

// Draws the editor's marks over the level. Later marks cover earlier ones, so the cursor's frame
// comes last and stays visible on a start point or a flagged enemy.
void EditorPage::drawGridOverlay() const {
    const GraphicsBinding& g = gGraphics;
    const mapdata::MapData& map = level_.map();
    constexpr int32_t S = layout::CELL;
    if (grid_) {
        for (int32_t i = 1; i < GRID_SIZE; ++i) {
            g.klDrawLine(i * S, 0, i * S, layout::GRID_PIXELS - 1, GRID_COLOR, nullptr);
            g.klDrawLine(0, i * S, layout::GRID_PIXELS - 1, i * S, GRID_COLOR, nullptr);
        }
    }
    // Start points: the player's tank where the first one is, numbers on all.
    for (std::size_t i = 0; i < map.starts.size(); ++i) {
        const int32_t x = map.starts[i].x * S, y = map.starts[i].y * S;
        if (i == 0) drawToolIcon({ToolKind::Start, 0, 0}, x, y);
        frame(x, y, S, S, 0x40A0FF);
        shadowed(x + 4, y + 2, std::to_string(i + 1), 0xFFFFFF);
    }
    // The enemies' flags, as letters in the cell's corner.
    for (const auto& e : map.enemies) {
        std::string letters;
        // Each set flag adds the first letter of its name, made a capital by shifting it from 'a'
        // to 'A'. This needs flag names that begin with a lower-case letter; an enemy without
        // flags gets no text.
        for (const editor::EnemyFlagName& flag : editor::ENEMY_FLAG_NAMES)
            if (e.flags & flag.bit) letters += static_cast<char>(flag.name[0] - 'a' + 'A');
        if (!letters.empty()) shadowed(e.x * S + 2, e.y * S + S - 14, letters, 0xFFE080);
    }
    frame(cursorX_ * S, cursorY_ * S, S, S, MENU_PANEL_FRAME_LIT);
}

// Draws the page tabs, then the chosen page. The boxes come from editor_layout, and drawTexts
// tests the mouse against the same tool boxes, so a change of place belongs in the layout and not
// here.
void EditorPage::drawPalette() const {
    for (int32_t i = 0; i < editor::PALETTE_PAGES; ++i) {
        const layout::Box b = layout::tab(i);
        drawMenuPanel(b.x, b.y, b.width, b.height, editor::PALETTE_PAGE_NAMES[i],
                      static_cast<int32_t>(palettePage_) == i);
    }
    if (palettePage_ == PalettePage::Level) {
        const std::vector<std::string> texts = settingTexts();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const layout::Box b = layout::setting(static_cast<int32_t>(i));
            // The row being typed in is lit and keeps the end of its text when it is too long, so
            // the characters just entered stay in view; the other rows keep their start.
            const bool typing = static_cast<int32_t>(i) == typing_;
            drawMenuPanel(b.x, b.y, b.width, b.height, fitted(texts[i], b.width - 8, typing).c_str(), typing);
        }
        // The box after the last setting row, at index texts.size(), holds the tank picture,
        // centred by halving the width left over beside one cell.
        const layout::Box last = layout::setting(static_cast<int32_t>(texts.size()));
        drawToolIcon({ToolKind::Start, 0, 0}, last.x + (last.width - layout::CELL) / 2, last.y + 4);
        return;
    }
    const std::vector<Tool> list = tools();
    // Tools beyond the columns times rows of the layout are not drawn, and the hover test in
    // drawTexts stops at the same limit.
    for (std::size_t i = 0; i < list.size() && i < layout::TOOL_COLUMNS * layout::TOOL_ROWS; ++i) {
        const layout::Box b = layout::tool(static_cast<int32_t>(i));
        // An enemy is matched by kind and value alone, so a difference in extra does not unlight
        // it; for other kinds extra must match too, which tells apart blocks that differ only in
        // their picture.
        const bool chosen = list[i].kind == tool_.kind && list[i].value == tool_.value &&
                            (list[i].kind == ToolKind::Enemy || list[i].extra == tool_.extra);
        drawMenuPanel(b.x, b.y, b.width, b.height, "", chosen);
        drawToolIcon(list[i], b.x + 2, b.y + 2);
        if (chosen) frame(b.x, b.y, b.width, b.height, MENU_PANEL_FRAME_LIT);
    }
    if (palettePage_ == PalettePage::Enemies) {
        for (std::size_t i = 0; i < std::size(editor::ENEMY_FLAG_NAMES); ++i) {
            const layout::Box b = layout::enemyFlag(static_cast<int32_t>(i));
            drawMenuPanel(b.x, b.y, b.width, b.height, editor::ENEMY_FLAG_NAMES[i].name,
                          (enemyFlags_ & editor::ENEMY_FLAG_NAMES[i].bit) != 0);
        }
    }
}

void EditorPage::drawTexts() const {
    // The level's name, and a star while it has unsaved changes.
    std::string title = names_.level;
    if (unsaved()) title += " *";
    shadowed(layout::TEXT_X, 4, title, MENU_PANEL_TEXT);

    // Under the cursor: a tool of the palette, or a cell of the grid.
    std::vector<std::string> under;
    const std::vector<Tool> list = tools();
    for (std::size_t i = 0; i < list.size() && i < layout::TOOL_COLUMNS * layout::TOOL_ROWS; ++i)
        if (palettePage_ != PalettePage::Level && layout::tool(static_cast<int32_t>(i)).contains(mouseX_, mouseY_))
            under = {"Tool: " + editor::toolName(list[i])};
    // With no tool under the mouse the text describes the cell at the cursor, so the list is
    // filled either way before the heading is put in front of it.
    if (under.empty()) under = level_.describeCell(cursorX_, cursorY_);
    under.insert(under.begin(), "Painting with: " + editor::toolName(tool_));
    int32_t y = layout::CURSOR_TEXT_Y;
    // Index 0 is the "Painting with" line inserted above, hence the heading colour. Lines that
    // would run into the findings below are left out.
    for (std::size_t i = 0; i < under.size() && y < layout::FINDINGS_Y - 4; ++i, y += layout::LINE_HEIGHT)
        shadowed(layout::TEXT_X, y, under[i], i == 0 ? HEADING_TEXT : MENU_PANEL_TEXT);

    // The linter's findings, then what is known of a solution.
    y = layout::FINDINGS_Y;
    // The lowest y at which a finding may start. A line there ends at FINDINGS_BOTTOM -
    // LINE_HEIGHT, exactly where the solution line begins, so a long list of findings cannot cover
    // it.
    const int32_t last = layout::FINDINGS_BOTTOM - 2 * layout::LINE_HEIGHT;
    if (!previewError_.empty()) {
        for (const std::string& line : wrap(previewError_, layout::TEXT_WIDTH))
            if (y <= last) shadowed(layout::TEXT_X, y, line, ERROR_TEXT), y += layout::LINE_HEIGHT;
    }
    if (findings_.empty()) shadowed(layout::TEXT_X, y, "No problems found", GOOD_TEXT), y += layout::LINE_HEIGHT;
    for (const mapdata::LintIssue& issue : findings_)
        for (const std::string& line : wrap(issue.message, layout::TEXT_WIDTH))
            if (y <= last)
                shadowed(layout::TEXT_X, y, line, issue.error ? ERROR_TEXT : WARNING_TEXT), y += layout::LINE_HEIGHT;
    std::string solution = "No solution yet: win a test play";
    // Reading solution_ here relies on solutionFits_ being true only while a solution is held. A
    // solution that is held but does not fit is reported as out of date.
    if (solutionFits_)
        solution = "Solution: won in " + std::to_string(solution_->stepCount) + " steps";
    else if (solution_)
        solution = "The solution is out of date";
    shadowed(layout::TEXT_X, layout::FINDINGS_BOTTOM - layout::LINE_HEIGHT, solution,
             solutionFits_ ? GOOD_TEXT : HEADING_TEXT);
}

// Paints the whole page from back to front: the level, the marks, the side panel with its
// contents, the commands and last any message, which has to lie over the map.
void EditorPage::Draw() {
    const GraphicsBinding& g = gGraphics;
    if (!g.klDrawRect) return;
    const World* w = preview_ ? preview_->world() : nullptr;
    // After a preview error the world is not drawn even if one is still there; the grid area is
    // cleared instead, so the marks of the last frame do not remain.
    if (w && previewError_.empty()) {
        w->draw();
    } else {
        g.klDrawRect(0, 0, layout::GRID_PIXELS, layout::GRID_PIXELS, 0, nullptr);
    }
    drawGridOverlay();
    drawMenuPanel(layout::PANEL_X, 0, 800 - layout::PANEL_X, 600, "", false);
    drawPalette();
    drawTexts();
    static const char* const COMMANDS[layout::COMMAND_COUNT] = {"Undo", "Redo", "Grid", "Test", "Save", "Back"};
    for (int32_t i = 0; i < layout::COMMAND_COUNT; ++i) {
        const layout::Box b = layout::command(i);
        const bool dim = (i == layout::UNDO && !level_.canUndo()) || (i == layout::REDO && !level_.canRedo());
        // A dimmed command gets its panel without a label, because the label is drawn separately
        // below in grey.
        drawMenuPanel(b.x, b.y, b.width, b.height, dim ? "" : COMMANDS[i], b.contains(mouseX_, mouseY_));
        if (dim) shadowed(b.x + 14, b.y + 6, COMMANDS[i], 0x707880);
    }
    // The message shows for MESSAGE_MS after messageTick_ and then stops being drawn; message_
    // itself is not cleared here.
    if (!message_.empty() && kplat::tickCount() - messageTick_ < layout::MESSAGE_MS) {
        drawMenuPanel(10, 556, layout::GRID_PIXELS - 20, 28, "", false);
        shadowed(20, 563, message_, messageIsProblem_ ? ERROR_TEXT : MENU_PANEL_TEXT);
    }
}

}  // namespace bulwark
