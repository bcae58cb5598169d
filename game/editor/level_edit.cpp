/*
 * Keeps one level map together with its undo history. Tools and setters change the map through
 * edit(), which copies it whole, runs the change and compares the two to decide whether a step was
 * made, so undo and redo exchange complete maps instead of replaying operations. beginStroke() and
 * endStroke() bracket a drag so that its changes share the snapshot taken before the first of
 * them. Placing a record is first tried on the map and checked against the list limits, then
 * committed through edit().
 */
#include "level_edit.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace bulwark::editor {

namespace {

bool inGrid(int x, int y) { return x >= 0 && y >= 0 && x < GRID_SIZE && y < GRID_SIZE; }

template <typename Record>
bool at(const Record& r, int x, int y) {
    return r.x == x && r.y == y;
}

template <typename List>
void removeAt(List& list, int x, int y) {
    // remove_if keeps the order of the records that stay, so start points after a removed one move
    // up by one number and earlier ones keep theirs.
    list.erase(std::remove_if(list.begin(), list.end(), [x, y](const auto& r) { return at(r, x, y); }), list.end());
}

}  // namespace

LevelEdit::LevelEdit(const std::string& tileset) {
    map_.tileset = tileset;
    map_.objective = DestroyAllEnemies;
    for (int y = 0; y < GRID_SIZE; ++y)
        for (int x = 0; x < GRID_SIZE; ++x) {
            const bool edge = x == 0 || y == 0 || x == GRID_SIZE - 1 || y == GRID_SIZE - 1;
            map_.tiles[static_cast<std::size_t>(y * GRID_SIZE + x)] = makeTileByte(edge ? TILE_WALL : TILE_FLOOR, 0);
        }
    map_.starts.push_back({1, 1});
    saved_ = map_;
}

void LevelEdit::reset(const mapdata::MapData& map) {
    map_ = map;
    saved_ = map;
    undo_.clear();
    redo_.clear();
    inStroke_ = false;
}

template <typename Edit>
bool LevelEdit::edit(Edit&& change) {
    // Within a stroke only its first change opens a step.
    const bool opensStep = !inStroke_ || !strokeChanged_;
    mapdata::MapData before = map_;
    change();
    if (map_ == before) return false;
    if (opensStep) {
        undo_.push_back(std::move(before));
        // The 201st step pushes out the oldest, and the map before that step can no longer be
        // reached by undo.
        if (undo_.size() > UNDO_LIMIT) undo_.erase(undo_.begin());
        strokeChanged_ = inStroke_;
    }
    redo_.clear();
    return true;
}

void LevelEdit::beginStroke() {
    inStroke_ = true;
    strokeChanged_ = false;
}

void LevelEdit::endStroke() {
    inStroke_ = false;
    strokeChanged_ = false;
}

void LevelEdit::removeRecordsAt(int x, int y) {
    removeAt(map_.starts, x, y);
    removeAt(map_.items, x, y);
    removeAt(map_.structures, x, y);
    removeAt(map_.enemies, x, y);
}

bool LevelEdit::apply(const Tool& tool, int x, int y, std::string* why) {
    if (!inGrid(x, y)) return false;
    if (tool.kind == ToolKind::Erase) return erase(x, y);
    if (tool.kind == ToolKind::Tile)
        return edit([&] { map_.tiles[static_cast<std::size_t>(y * GRID_SIZE + x)] = tool.value; });
    const auto cx = static_cast<uint8_t>(x), cy = static_cast<uint8_t>(y);
    if (tool.kind == ToolKind::Start && std::any_of(map_.starts.begin(), map_.starts.end(),
                                                    [x, y](const mapdata::StartPoint& s) { return at(s, x, y); }))
        return false;  // a start point there already (and its number stays)
    // The record replaces whatever stood on the cell; the lists keep their limits.
    const mapdata::MapData before = map_;
    // Clearing the cell before counting lets a full list accept a replacement: with 144 items, one
    // leaves and one enters, and the total still fits.
    removeRecordsAt(x, y);
    switch (tool.kind) {
        case ToolKind::Start: map_.starts.push_back({cx, cy}); break;
        case ToolKind::Item: map_.items.push_back({tool.value, cx, cy, 0, 0}); break;
        case ToolKind::Structure: map_.structures.push_back({tool.value, cx, cy, tool.extra, 0}); break;
        case ToolKind::Enemy: map_.enemies.push_back({tool.value, cx, cy, 0, tool.extra}); break;
        default: break;
    }
    const bool fits = map_.starts.size() <= START_POINT_LIMIT && map_.items.size() <= RECORD_LIST_LIMIT &&
                      map_.structures.size() <= RECORD_LIST_LIMIT && map_.enemies.size() <= RECORD_LIST_LIMIT;
    mapdata::MapData after = std::move(map_);
    // The trial is taken back here so that edit() snapshots the unchanged map; otherwise it would
    // compare the result with itself and record no step.
    map_ = before;
    if (!fits) {
        // The map is already restored, so the start count is the one before the attempt: with 8
        // held and a ninth asked for, 8 >= 8 picks the first message.
        if (why)
            *why = map_.starts.size() >= START_POINT_LIMIT && tool.kind == ToolKind::Start
                       ? "A level holds at most 8 start points"
                       : "A level holds at most 144 records of a kind";
        return false;
    }
    return edit([&] { map_ = std::move(after); });
}

bool LevelEdit::erase(int x, int y) {
    if (!inGrid(x, y)) return false;
    return edit([&] { removeRecordsAt(x, y); });
}

void LevelEdit::setObjective(uint8_t objective) {
    edit([&] { map_.objective = objective; });
}
void LevelEdit::setExitRequired(bool required) {
    edit([&] { map_.exitRequired = required ? 1 : 0; });
}
void LevelEdit::setTankModel(uint8_t model) {
    edit([&] { map_.tankModel = model; });
}
void LevelEdit::setTileset(const std::string& tileset) {
    edit([&] { map_.tileset = tileset; });
}

bool LevelEdit::undo() {
    if (undo_.empty()) return false;
    // Ending the stroke makes a drag that goes on after the undo open a step of its own; otherwise
    // its further changes would belong to no step and could not be undone.
    endStroke();
    redo_.push_back(std::move(map_));
    map_ = std::move(undo_.back());
    undo_.pop_back();
    return true;
}

bool LevelEdit::redo() {
    if (redo_.empty()) return false;
    endStroke();
    // No limit check is needed: redo_ holds only steps taken from undo_, and a new edit empties
    // it, so both together never exceed UNDO_LIMIT.
    undo_.push_back(std::move(map_));
    map_ = std::move(redo_.back());
    redo_.pop_back();
    return true;
}

std::vector<std::string> LevelEdit::describeCell(int x, int y) const {
    std::vector<std::string> lines;
    if (!inGrid(x, y)) return lines;
    const uint8_t tile = map_.tileAt(x, y);
    // Formatted into a buffer: GCC 12 at -O3 warns of a chain of string concatenations here (-Wrestrict).
    char where[32];
    std::snprintf(where, sizeof where, "(%d, %d) ", x, y);
    // The tile line comes first, so records begin at index 1; a cell outside the grid yields no
    // lines at all.
    lines.push_back(where + toolName({ToolKind::Tile, tile, 0}));
    for (std::size_t i = 0; i < map_.starts.size(); ++i)
        if (at(map_.starts[i], x, y))
            lines.push_back("start point " + std::to_string(i + 1) + (i == 0 ? " (the player's)" : ""));
    for (const auto& r : map_.items)
        if (at(r, x, y)) lines.push_back(std::string("item: ") + itemName(r.kind));
    for (const auto& r : map_.structures)
        if (at(r, x, y)) lines.push_back(toolName({ToolKind::Structure, r.kind, r.column}));
    for (const auto& r : map_.enemies)
        if (at(r, x, y)) lines.push_back(toolName({ToolKind::Enemy, r.kind, r.flags}));
    return lines;
}

}  // namespace bulwark::editor
