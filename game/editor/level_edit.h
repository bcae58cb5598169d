// level_edit.h - a level being edited: the map, the edits a player makes with the
// palette's tools, and their undo history.
//
// Every edit is one step of the history (a drag of the mouse with one tool is one
// step: beginStroke ... endStroke); an edit that changes nothing is no step. The
// history keeps the last UNDO_LIMIT steps; a new edit after an undo drops the
// steps that were undone. A cell holds one thing: placing a start point, an item,
// a structure or an enemy removes whatever other record stood on that cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "map_data.h"
#include "palette.h"

namespace bulwark::editor {

inline constexpr std::size_t UNDO_LIMIT = 200;

class LevelEdit {
public:
    // A new level: the given tileset, a wall around the edge, floor inside, one
    // start point in the top-left inner cell, objective "destroy all enemies".
    explicit LevelEdit(const std::string& tileset);

    const mapdata::MapData& map() const { return map_; }
    // Starts over with a map loaded from a file; the history is cleared and the
    // map counts as saved.
    void reset(const mapdata::MapData& map);

    // Uses a tool on a cell (a cell outside the grid is ignored); true when the
    // map changed. `why` (when given) says why a tool did nothing, e.g. a ninth
    // start point.
    bool apply(const Tool& tool, int x, int y, std::string* why = nullptr);
    // Removes every record on the cell (the tiles stay).
    bool erase(int x, int y);

    void setObjective(uint8_t objective);
    void setExitRequired(bool required);
    void setTankModel(uint8_t model);
    void setTileset(const std::string& tileset);

    // The edits between these two are one step of the history.
    void beginStroke();
    void endStroke();

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    bool undo();
    bool redo();
    std::size_t undoSteps() const { return undo_.size(); }

    // Whether the map differs from the one last loaded or saved.
    bool modified() const { return !(map_ == saved_); }
    void markSaved() { saved_ = map_; }

    // What the cell holds, for the side panel: "(3, 4) floor 2", then one line
    // per record ("start point 1 (the player's)", "enemy 14 dormant marked").
    std::vector<std::string> describeCell(int x, int y) const;

private:
    // Runs an edit as one step; the step is dropped when it changed nothing.
    template <typename Edit>
    bool edit(Edit&& change);
    void removeRecordsAt(int x, int y);

    mapdata::MapData map_;
    mapdata::MapData saved_;
    std::vector<mapdata::MapData> undo_;  // the maps before each step, oldest first
    std::vector<mapdata::MapData> redo_;
    bool inStroke_ = false;
    bool strokeChanged_ = false;
};

}  // namespace bulwark::editor
