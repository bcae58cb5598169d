/*
 * Checks a decoded map for faults that would keep a mission from loading, showing or being
 * completed as intended, and returns them as errors and warnings. The header, tiles and records
 * are checked first, and each record claims its cell on the way. Only if that gives no errors does
 * a flood fill from the first start point mark the cells a tank can drive to. The objective and
 * exit checks then rest on those marks, so the order of the passes matters.
 */
#include "map_lint.h"

#include <algorithm>
#include <array>
#include <deque>

namespace bulwark::mapdata {
namespace {

// Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "literal" +
// std::string temporaries.
std::string cellText(int x, int y) {
    std::string text = "(";
    text += std::to_string(x);
    text += ", ";
    text += std::to_string(y);
    text += ')';
    return text;
}

bool inGrid(int x, int y) { return x >= 0 && y >= 0 && x < GRID_SIZE && y < GRID_SIZE; }

// Serves for one run: the cell marks build up in the object and run() moves the issues out. It
// keeps references to the map and the options, so both must outlive it.
class Linter {
public:
    Linter(const MapData& map, const LintOptions& options) : map_(map), options_(options) {}

    std::vector<LintIssue> run() {
        header();
        records();
        // Warnings do not hold back the second stage, but one error does. Past this test there is
        // a start point, and the first one, like each item, structure and enemy, has an open cell
        // of the grid to itself.
        if (issues_.empty() || std::none_of(issues_.begin(), issues_.end(), [](auto& i) { return i.error; })) {
            reach();
            objective();
        }
        // A member is not moved by a plain return, so without std::move the list would be copied.
        return std::move(issues_);
    }

private:
    void error(std::string m) { issues_.push_back({true, std::move(m)}); }
    void warning(std::string m) { issues_.push_back({false, std::move(m)}); }

    // Outside the grid counts as wall, so code that steps from cell to cell stops at the edge by
    // this test alone. The bounds test must come first, because tileAt does not check its index.
    bool isWall(int x, int y) const { return !inGrid(x, y) || tileKindOf(map_.tileAt(x, y)) == TILE_WALL; }

    void header() {
        if (map_.objective > DestroyMarkedEnemies)
            error("objective " + std::to_string(map_.objective) + " can never be met (0 to 3)");
        if (map_.tankModel >= PLAYER_MODEL_COUNT)
            error("tank model " + std::to_string(map_.tankModel) + " is not 0 to 4");
        if (map_.tileset.empty()) error("no tileset");
        // An empty list of known tilesets turns this check off. With a list given, an empty name
        // is usually reported here as well as by the line before.
        if (!options_.tilesets.empty() &&
            std::find(options_.tilesets.begin(), options_.tilesets.end(), map_.tileset) == options_.tilesets.end())
            error("unknown tileset '" + map_.tileset + "'");
        if (map_.starts.empty()) error("no start point");
        if (map_.starts.size() > START_POINT_LIMIT) error("more than 8 start points");
        if (map_.items.size() > RECORD_LIST_LIMIT) error("more than 144 items");
        if (map_.structures.size() > RECORD_LIST_LIMIT) error("more than 144 structures");
        if (map_.enemies.size() > RECORD_LIST_LIMIT) error("more than 144 enemies");
        // The index turns back into a cell by remainder and quotient: 31 is column 3 of row 2, as
        // 2 x 14 + 3 = 31.
        for (int i = 0; i < TILE_COUNT; ++i)
            if (tileKindOf(map_.tiles[static_cast<size_t>(i)]) == TILE_UNDEFINED)
                warning("tile kind 3 at " + cellText(i % GRID_SIZE, i / GRID_SIZE) + " has no picture");
        variants();
    }

    // The game loads a variant past its picture's width; the cell then shows nothing.
    void variants() {
        const auto found = options_.variants.find(map_.tileset);
        // A tileset without known picture counts is skipped, so no warning is given about its
        // variants.
        if (found == options_.variants.end()) return;
        static const char* const kImages[3] = {"floor", "wall", "object"};
        for (int i = 0; i < TILE_COUNT; ++i) {
            const uint8_t byte = map_.tiles[static_cast<size_t>(i)];
            const int kind = tileKindOf(byte);
            // Kind 3 must be skipped before the lookups below, since the image names have entries
            // only for kinds 0 to 2.
            if (kind == TILE_UNDEFINED) continue;
            const int count = found->second[static_cast<size_t>(kind)];
            // Variants count from 0, so with 4 pictures the variants 0 to 3 pass and 4 is the
            // first to draw a warning.
            if (tileVariantOf(byte) < count) continue;
            warning("tile variant " + std::to_string(tileVariantOf(byte)) + " at " +
                    cellText(i % GRID_SIZE, i / GRID_SIZE) + " lies past the " + std::to_string(count) +
                    " pictures of " + map_.tileset + "'s " + kImages[kind] + " image: the cell draws nothing");
        }
    }

    // Marks a cell as taken by one record; two records on a cell cannot both work.
    void occupy(int x, int y, const std::string& what) {
        // An outside cell has to return here: its index could fall on another cell or past the end
        // of the marks.
        if (!inGrid(x, y)) {
            error(what + " at " + cellText(x, y) + " lies outside the grid");
            return;
        }
        if (isWall(x, y)) error(what + " at " + cellText(x, y) + " stands in a wall");
        auto& slot = taken_[static_cast<size_t>(y * GRID_SIZE + x)];
        if (!slot.empty()) error(what + " at " + cellText(x, y) + " shares its cell with the " + slot);
        // The latest record takes over the cell, so a third one on it is reported as sharing with
        // the second.
        slot = what;
    }

    void records() {
        for (const auto& s : map_.starts) {
            if (!inGrid(s.x, s.y)) {
                error("start point " + cellText(s.x, s.y) + " lies outside the grid");
                continue;
            }
            // Object tiles pass as ground here, while wall and undefined tiles do not.
            if (tileKindOf(map_.tileAt(s.x, s.y)) != TILE_FLOOR && tileKindOf(map_.tileAt(s.x, s.y)) != TILE_OBJECT)
                error("start point " + cellText(s.x, s.y) + " is not on floor");
        }
        // Only the first start point claims its cell, so an item, structure or enemy may stand on
        // a later one. It goes in before the other records, so one placed on it is the record
        // named in the error.
        if (!map_.starts.empty()) occupy(map_.starts[0].x, map_.starts[0].y, "player start");
        for (const auto& r : map_.items) {
            if (r.kind < ITEM_KIND_FIRST || r.kind > ITEM_KIND_LAST)
                error("item kind " + std::to_string(r.kind) + " is not 5 to 11");
            occupy(r.x, r.y, "item");
        }
        for (const auto& r : map_.structures) {
            // Building kinds above 33 are refused along with unknown ones, as the world draws no
            // picture for them.
            if (r.kind != STRUCTURE_BLOCK && r.kind != STRUCTURE_PORTAL && r.kind != STRUCTURE_BUILDING)
                error("structure kind " + std::to_string(r.kind) + " has no picture (2, 12 or 33)");
            if (r.kind == STRUCTURE_BLOCK && r.column > TILE_VARIANT_MAX) error("block column above 63");
            occupy(r.x, r.y, r.kind == STRUCTURE_PORTAL ? "portal" : "structure");
        }
        for (const auto& r : map_.enemies) {
            if (r.kind < ENEMY_KIND_FIRST || r.kind > ENEMY_KIND_LAST)
                error("enemy kind " + std::to_string(r.kind) + " is not 14 to 32");
            // The mask leaves bits 6 and 7, so a flags value of 63 passes and 64 is an error.
            if (r.flags & ~ENEMY_FLAGS_KNOWN) error("enemy at " + cellText(r.x, r.y) + " has unknown flag bits");
            occupy(r.x, r.y, "enemy");
        }
    }

    // Cells the player can drive to. Walls stop the tank; blocks and buildings can be
    // shot away and enemy tanks destroyed, so neither closes a way for good.
    void reach() {
        if (map_.starts.empty()) return;
        std::deque<int> queue;
        // A cell is marked when it is queued, not when it is taken out, so it enters the queue at
        // most once and the fill ends after no more than 196 cells.
        auto push = [&](int x, int y) {
            if (isWall(x, y) || reachable_[static_cast<size_t>(y * GRID_SIZE + x)]) return;
            reachable_[static_cast<size_t>(y * GRID_SIZE + x)] = true;
            queue.push_back(y * GRID_SIZE + x);
        };
        // The fill starts from the first start point alone; ground connected only to the others
        // does not count as reachable.
        push(map_.starts[0].x, map_.starts[0].y);
        while (!queue.empty()) {
            int c = queue.front();
            queue.pop_front();
            int x = c % GRID_SIZE, y = c / GRID_SIZE;
            push(x + 1, y), push(x - 1, y), push(x, y + 1), push(x, y - 1);
        }
    }

    // Gives false for every cell until reach() has run, so the checks that use it must come after.
    bool drivable(int x, int y) const { return inGrid(x, y) && reachable_[static_cast<size_t>(y * GRID_SIZE + x)]; }

    // A target can be destroyed when the player can drive onto it, or stand on a
    // reachable cell of its row or column with no wall in between.
    bool canShoot(int x, int y) const {
        if (drivable(x, y)) return true;
        static const int DX[4] = {1, -1, 0, 0}, DY[4] = {0, 0, 1, -1};
        for (int d = 0; d < 4; ++d)
            for (int cx = x + DX[d], cy = y + DY[d]; !isWall(cx, cy); cx += DX[d], cy += DY[d])
                if (drivable(cx, cy)) return true;
        return false;
    }

    void objective() {
        switch (map_.objective) {
            case DestroyAllEnemies:
                if (map_.enemies.empty()) error("the objective wants enemies destroyed, but there are none");
                for (const auto& e : map_.enemies)
                    if (!canShoot(e.x, e.y)) error("enemy at " + cellText(e.x, e.y) + " cannot be reached or shot");
                break;
            case DestroyAllStructures: {
                int targets = 0;
                for (const auto& s : map_.structures) {
                    // Blocks and portals do not count as targets, so a map with only these gets
                    // the error below even though its structure list is not empty.
                    if (s.kind == STRUCTURE_BLOCK || s.kind == STRUCTURE_PORTAL) continue;
                    ++targets;
                    if (!canShoot(s.x, s.y)) error("structure at " + cellText(s.x, s.y) + " cannot be reached or shot");
                }
                if (targets == 0) error("the objective wants structures destroyed, but there are none besides blocks");
                break;
            }
            case CollectAllItems:
                if (map_.items.empty()) error("the objective wants items collected, but there are none");
                for (const auto& i : map_.items)
                    if (!drivable(i.x, i.y)) error("item at " + cellText(i.x, i.y) + " cannot be reached");
                break;
            case DestroyMarkedEnemies: {
                int marked = 0;
                for (const auto& e : map_.enemies) {
                    // Unmarked enemies are passed over, so one that cannot be reached is no error
                    // under this objective.
                    if (!(e.flags & ENEMY_MARKED)) continue;
                    ++marked;
                    if (!canShoot(e.x, e.y))
                        error("marked enemy at " + cellText(e.x, e.y) + " cannot be reached or shot");
                }
                if (marked == 0) error("the objective wants marked enemies destroyed, but none is marked");
                break;
            }
            // An objective above 3 is already an error from header(), which keeps run() from
            // getting here with one.
            default: break;
        }
        if (map_.exitRequired) {
            int portals = 0;
            bool any = false;
            for (const auto& s : map_.structures)
                if (s.kind == STRUCTURE_PORTAL) ++portals, any = any || drivable(s.x, s.y);
            if (portals == 0)
                warning("the exit is required but there is no portal, so the mission ends without one");
            else if (!any)
                error("the exit is required but no portal can be reached");
        }
    }

    const MapData& map_;
    const LintOptions& options_;
    std::vector<LintIssue> issues_;
    // An empty string means a free cell; otherwise it holds the name of the record there, for use
    // in the message about a shared cell.
    std::array<std::string, TILE_COUNT> taken_{};
    std::array<bool, TILE_COUNT> reachable_{};
};

}  // namespace

std::vector<LintIssue> lintMap(const MapData& map, const LintOptions& options) { return Linter(map, options).run(); }

}  // namespace bulwark::mapdata
