/*
 * Converts between the readable level source and MapData in both directions. For parsing,
 * parseMapText gives a Parser an empty map and error list; the parser splits the text into lines,
 * sends each statement to its handler and lets the two grid blocks consume their own rows.
 * Handlers fill the map directly, but tile bytes and automatic block columns wait until the whole
 * text is read, because they depend on the seed and on both grids. A legend letter must be defined
 * before the tiles block that uses it. The writer shares the name tables and the variant alphabet
 * with the parser, so a change to either affects both directions.
 */
#include "map_text.h"

#include <charconv>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>

namespace bulwark::mapdata {
namespace {

// A character's position is its variant number: '9' is 9, 'a' is 10, 'A' is 36, '+' is 62 and '/'
// is 63. The parser searches this string and the writer indexes it, so reordering it would change
// the meaning of existing sources.
constexpr std::string_view VARIANT_DIGITS = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+/";

// One row of a table used both ways: lookup turns the name into the value and nameOf turns the
// value back into the name. Names and values must each be unique within a table, since both
// searches stop at the first match.
struct NamedValue {
    std::string_view name;
    uint8_t value;
};
constexpr NamedValue OBJECTIVES[] = {{"destroy_all_enemies", DestroyAllEnemies},
                                     {"destroy_all_structures", DestroyAllStructures},
                                     {"collect_all_items", CollectAllItems},
                                     {"destroy_marked_enemies", DestroyMarkedEnemies}};
constexpr NamedValue ITEMS[] = {{"cannon", ITEM_CANNON},       {"missile", ITEM_MISSILE}, {"blaster", ITEM_BLASTER},
                                {"disruptor", ITEM_DISRUPTOR}, {"shield", ITEM_SHIELD},   {"infocube", ITEM_INFOCUBE},
                                {"crystal", ITEM_CRYSTAL}};
constexpr NamedValue STRUCTURES[] = {
    {"block", STRUCTURE_BLOCK}, {"portal", STRUCTURE_PORTAL}, {"building", STRUCTURE_BUILDING}};
// These values are bit masks, not a numbered list: the parser ORs them together, and the writer
// tests each one against the flags byte.
constexpr NamedValue FLAGS[] = {{"stationary", ENEMY_STATIONARY},   {"dormant", ENEMY_DORMANT},
                                {"marked", ENEMY_MARKED},           {"blocks_obstruct", ENEMY_BLOCKS_OBSTRUCT},
                                {"translucent", ENEMY_TRANSLUCENT}, {"stealth", ENEMY_STEALTH}};
constexpr NamedValue EXITS[] = {{"optional", 0}, {"required", 1}};

// 'word' in quotes, built by appending: GCC 12 at -O3 warns falsely
// (-Wrestrict) on "literal" + std::string temporaries.
std::string quoted(std::string_view word) {
    std::string text = "'";
    text += word;
    text += '\'';
    return text;
}

template <size_t N>
std::optional<uint8_t> lookup(const NamedValue (&table)[N], std::string_view word) {
    for (const auto& e : table)
        if (e.name == word) return e.value;
    return std::nullopt;
}
// A value without a name comes out as a decimal number, which the parser accepts wherever it
// accepts a name, so unusual bytes survive writing and rereading.
template <size_t N>
std::string nameOf(const NamedValue (&table)[N], uint8_t value) {
    for (const auto& e : table)
        if (e.value == value) return std::string(e.name);
    return std::to_string(value);
}

// Accepts decimal or 0x-prefixed hexadecimal, so "31" and "0x1F" both give 31. The whole word must
// be digits and the value must fit a byte: "12a", "-1" and "256" all give nullopt. A bare "0x"
// also fails, because it is too short for the prefix branch and decimal parsing stops at the 'x'.
std::optional<uint8_t> parseByte(std::string_view word) {
    unsigned v = 0;
    int base = 10;
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        word.remove_prefix(2);
        base = 16;
    }
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v, base);
    if (ec != std::errc() || end != word.data() + word.size() || v > 255) return std::nullopt;
    return static_cast<uint8_t>(v);
}

// The returned views point into the line, so the source text must outlive them. Carriage returns
// count as blanks, which lets files with CRLF line ends parse the same way. A line that is blank
// or only a comment gives an empty list.
std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        // '#' is tested only where a word starts, so "a#b" stays one word while "a #b" yields just
        // "a".
        if (i >= line.size() || line[i] == '#') break;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        words.push_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

// Scrambles the bits so that neighbouring cells get unrelated results even after a small modulo.
// The arithmetic wraps at 32 bits, and each step is reversible, so different inputs cannot collide
// here. Changing a constant would change the automatic variants and columns of existing sources.
uint32_t mix(uint32_t h) {
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

// One record a legend letter stands for.
struct LegendEntry {
    // Selects which of the records below is meaningful; the others keep their defaults. The
    // coordinates are filled in by placeRecord, not while the entry is parsed.
    enum Kind { START, ITEM, STRUCTURE, ENEMY } kind = START;
    ItemRecord item;
    StructureRecord structure;
    // Tells placeRecord to queue the structure for a column computed from the seed. It has an
    // effect only when kind is STRUCTURE.
    bool autoColumn = true;
    EnemyRecord enemy;
};

// Holds the state of a single parse. Nothing is reset between runs, so each text needs a new
// Parser, and the map and error list passed in must outlive it.
class Parser {
public:
    Parser(MapData& map, std::vector<Diagnostic>& errors) : map_(map), errors_(errors) {}

    // Statement errors are collected and reading goes on, so one pass can report several. A broken
    // or repeated grid block ends the run at once. finishVariants runs only when there are no
    // errors.
    bool run(std::string_view text) {
        std::vector<std::string_view> lines;
        // The bound is <= so that text without a final newline still yields its last line; a final
        // newline just adds an empty line, which is skipped later.
        for (size_t start = 0; start <= text.size();) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        for (size_t i = 0; i < lines.size(); ++i) {
            line_ = static_cast<int>(i) + 1;
            auto words = splitWords(lines[i]);
            if (words.empty()) continue;
            if (words[0] == "tiles" || words[0] == "variants") {
                if (words.size() != 1) fail(quoted(words[0]) + " stands alone on its line");
                bool tiles = words[0] == "tiles";
                // Stopping here keeps the rows of the second block from being read as statements
                // and reported one by one.
                if ((tiles && haveTiles_) || (!tiles && haveVariants_)) {
                    fail("a second '" + std::string(words[0]) + "' block");
                    return false;
                }
                // readGrid moves i to the last row it consumed, and the loop's increment then
                // steps to the line after the block. After a failure it is unclear where the block
                // ends, so reading stops.
                if (!readGrid(lines, i, tiles)) return false;
                continue;
            }
            // A quoted name is read from the raw line because splitWords would break it at blanks
            // and drop anything from a word starting with '#'.
            if (words[0] == "tileset" && words.size() >= 2 && words[1][0] == '"') {
                quotedTileset(lines[i]);
                continue;
            }
            statement(words);
        }
        line_ = 0;
        if (!haveTiles_) fail("the tiles block is missing");
        if (!haveObjective_) fail("the objective is missing");
        if (!haveTileset_) fail("the tileset is missing");
        if (!errors_.empty()) return false;
        finishVariants();
        return true;
    }

private:
    void fail(std::string message) { errors_.push_back({line_, std::move(message)}); }

    std::optional<uint8_t> byteArg(std::string_view word, const char* what) {
        auto v = parseByte(word);
        if (!v) fail(std::string(what) + " must be a number from 0 to 255, not '" + std::string(word) + "'");
        return v;
    }

    // tileset "name": any bytes, with \" \\ and \xNN escapes.
    void quotedTileset(std::string_view line) {
        // The caller has checked that the second word starts with a quote, so the search succeeds
        // and at begins just after it.
        size_t at = line.find('"') + 1;
        std::string name;
        bool closed = false;
        while (at < line.size()) {
            char c = line[at++];
            if (c == '"') {
                closed = true;
                break;
            }
            if (c == '\\' && at < line.size()) {
                char e = line[at++];
                // Exactly two hex digits must follow, so "\x41" gives 'A'. With a bad digit the
                // loop ends while closed is still false, and the check below reports the error.
                if (e == 'x' && at + 2 <= line.size()) {
                    unsigned v = 0;
                    auto [end, ec] = std::from_chars(line.data() + at, line.data() + at + 2, v, 16);
                    if (ec != std::errc() || end != line.data() + at + 2) break;
                    name.push_back(static_cast<char>(v));
                    at += 2;
                    continue;
                }
                name.push_back(e);
                continue;
            }
            name.push_back(c);
        }
        // Running the remainder through splitWords permits blanks and a comment after the closing
        // quote, while any real word there is an error.
        auto rest = splitWords(line.substr(std::min(at, line.size())));
        if (!closed || !rest.empty()) {
            fail("a quoted tileset name ends with a quote and nothing after it");
            return;
        }
        // The length is checked after decoding, so an escape such as \x41 counts as one byte, not
        // four.
        if (name.size() > TILESET_NAME_MAX || name.find('\0') != std::string::npos) {
            fail("tileset name longer than 31 characters or holding a NUL");
            return;
        }
        map_.tileset = name;
        haveTileset_ = true;
    }

    // Reads the rows from the raw lines, since '#' is a wall here and not a comment. An unusable
    // cell is reported without ending the block, so one pass can list several bad cells; a wrong
    // row length or a missing row ends it.
    bool readGrid(const std::vector<std::string_view>& lines, size_t& i, bool tiles) {
        int row = 0;
        int firstLine = line_;
        while (row < GRID_SIZE) {
            ++i;
            if (i >= lines.size()) {
                // Points the error at the line that opened the block, because the text has run out
                // and there is no row to blame.
                line_ = firstLine;
                fail("the grid block ends after " + std::to_string(row) + " of 14 rows");
                return false;
            }
            // Errors raised while reading the cells then name the row's own line.
            line_ = static_cast<int>(i) + 1;
            std::string cells;
            for (char c : lines[i])
                if (c != ' ' && c != '\t' && c != '\r') cells.push_back(c);
            if (cells.empty()) continue;  // blank lines inside a block are allowed
            if (cells.size() != GRID_SIZE) {
                fail("a grid row holds 14 cells, this one " + std::to_string(cells.size()));
                return false;
            }
            for (int x = 0; x < GRID_SIZE; ++x) {
                if (tiles)
                    tileCell(x, row, cells[static_cast<size_t>(x)]);
                else
                    variantCell(x, row, cells[static_cast<size_t>(x)]);
            }
            ++row;
        }
        (tiles ? haveTiles_ : haveVariants_) = true;
        return true;
    }

    void tileCell(int x, int y, char c) {
        // Cells are stored row by row, so with 14 columns the cell x 3, y 2 has index 2 * 14 + 3 =
        // 31. kinds_, variants_ and the map's tiles share this order.
        size_t index = static_cast<size_t>(y * GRID_SIZE + x);
        switch (c) {
            case '.': kinds_[index] = TILE_FLOOR; return;
            case '#': kinds_[index] = TILE_WALL; return;
            case '%': kinds_[index] = TILE_OBJECT; return;
            case '!': kinds_[index] = TILE_UNDEFINED; return;
            default: break;
        }
        // The four tile characters are handled above, so only other characters reach the legend.
        // The legend holds what has been read so far; a letter defined further down counts as
        // unknown.
        auto it = legend_.find(c);
        if (it == legend_.end()) {
            fail(std::string("grid letter '") + c + "' has no legend");
            return;
        }
        kinds_[index] = TILE_FLOOR;
        placeRecord(it->second, static_cast<uint8_t>(x), static_cast<uint8_t>(y));
    }

    // Appends the record an entry stands for, at cell (x, y), to its list.
    void placeRecord(LegendEntry e, uint8_t x, uint8_t y) {
        switch (e.kind) {
            case LegendEntry::START: map_.starts.push_back({x, y}); break;
            case LegendEntry::ITEM: e.item.x = x, e.item.y = y, map_.items.push_back(e.item); break;
            case LegendEntry::STRUCTURE:
                e.structure.x = x, e.structure.y = y;
                map_.structures.push_back(e.structure);
                // Remembers an index and not a pointer, since later additions to the vector may
                // move its elements. Structures are only appended during the parse, so the index
                // stays valid.
                if (e.autoColumn) autoColumns_.push_back(map_.structures.size() - 1);
                break;
            case LegendEntry::ENEMY: e.enemy.x = x, e.enemy.y = y, map_.enemies.push_back(e.enemy); break;
        }
    }

    void variantCell(int x, int y, char c) {
        size_t index = static_cast<size_t>(y * GRID_SIZE + x);
        // The cell keeps its initial -1, which finishVariants reads as automatic.
        if (c == '*') return;
        size_t v = VARIANT_DIGITS.find(c);
        if (v == std::string_view::npos) {
            fail(std::string("variant '") + c + "' is not one of 0-9 a-z A-Z + / *");
            return;
        }
        variants_[index] = static_cast<int>(v);
    }

    // Combines both grids into the final tile bytes. It has to wait for the end of the text: the
    // variants block may come before the tiles block, and an automatic variant depends on the tile
    // kind as well as the seed. Without a variants block every cell is automatic.
    void finishVariants() {
        for (int y = 0; y < GRID_SIZE; ++y)
            for (int x = 0; x < GRID_SIZE; ++x) {
                size_t index = static_cast<size_t>(y * GRID_SIZE + x);
                uint8_t kind = kinds_[index];
                int v = variants_[index];
                uint8_t variant = v >= 0 ? static_cast<uint8_t>(v) : autoVariant(x, y, kind, seed_);
                map_.tiles[index] = makeTileByte(kind, variant);
            }
        // The seed may come after the grid; automatic block columns follow it too.
        for (size_t i : autoColumns_) {
            auto& s = map_.structures[i];
            s.column = autoBlockColumn(s.x, s.y, seed_);
        }
    }

    // Reads the optional trailing words of a record; returns false on an error.
    bool recordOptions(std::vector<std::string_view>& words, size_t from, EnemyRecord* enemy,
                       StructureRecord* structure, bool* autoColumn, uint8_t* reserved, int reservedCount) {
        // The pointers decide which words are allowed: flags need enemy, and column needs
        // structure together with autoColumn. Options may come in any order, and a repeated column
        // or reserved overwrites the earlier value.
        for (size_t k = from; k < words.size(); ++k) {
            std::string_view w = words[k];
            if (enemy) {
                if (auto f = lookup(FLAGS, w)) {
                    enemy->flags |= *f;
                    continue;
                }
                // Numeric flags are ORed with the named ones, so both forms can be mixed. If the
                // number is missing, the word falls through to the "unexpected" error at the end
                // of the loop.
                if (w == "flags" && k + 1 < words.size()) {
                    auto v = byteArg(words[++k], "flags");
                    if (!v) return false;
                    enemy->flags |= *v;
                    continue;
                }
            }
            if (structure && w == "column" && k + 1 < words.size()) {
                auto v = byteArg(words[++k], "column");
                if (!v) return false;
                // An explicit column also clears autoColumn, otherwise finishVariants would
                // replace the value with a computed one.
                structure->column = *v;
                *autoColumn = false;
                continue;
            }
            // All the values must be present before any is read. In "item cannon 5 6 reserved 0 0"
            // the word stands at index 4 of 7 and two values are needed: 4 + 2 < 7 holds.
            if (w == "reserved" && k + static_cast<size_t>(reservedCount) < words.size()) {
                for (int r = 0; r < reservedCount; ++r) {
                    auto v = byteArg(words[++k], "reserved");
                    if (!v) return false;
                    reserved[r] = *v;
                }
                continue;
            }
            fail("unexpected '" + std::string(w) + "'");
            return false;
        }
        return true;
    }

    // Names are tried first, then numbers, so kinds without a name can still be given. Enemies
    // have no name table and are given by number.
    std::optional<uint8_t> kindArg(std::string_view word, std::string_view what) {
        std::optional<uint8_t> v;
        if (what == "item") v = lookup(ITEMS, word);
        if (what == "structure") v = lookup(STRUCTURES, word);
        if (!v) v = parseByte(word);
        if (!v) fail("unknown " + std::string(what) + " kind '" + std::string(word) + "'");
        return v;
    }

    // Parses "<kind> [options]" of a record from words[at]; fills entry.
    bool recordBody(std::string_view type, std::vector<std::string_view>& words, size_t at, size_t optionsFrom,
                    LegendEntry& entry) {
        // A start has no kind, so this is settled before words[at] is read as one.
        if (type == "start") {
            entry.kind = LegendEntry::START;
            if (optionsFrom < words.size()) {
                fail("a start point takes only its cell");
                return false;
            }
            return true;
        }
        if (at >= words.size()) {
            fail("the " + std::string(type) + " kind is missing");
            return false;
        }
        auto kind = kindArg(words[at], type);
        if (!kind) return false;
        if (type == "item") {
            entry.kind = LegendEntry::ITEM;
            entry.item.kind = *kind;
            uint8_t res[2] = {0, 0};
            if (!recordOptions(words, optionsFrom, nullptr, nullptr, nullptr, res, 2)) return false;
            entry.item.reserved1 = res[0];
            entry.item.reserved2 = res[1];
            return true;
        }
        if (type == "structure") {
            entry.kind = LegendEntry::STRUCTURE;
            entry.structure.kind = *kind;
            // Only blocks draw from a column; other kinds keep 0 unless one is given.
            entry.autoColumn = *kind == STRUCTURE_BLOCK;
            uint8_t res = 0;
            if (!recordOptions(words, optionsFrom, nullptr, &entry.structure, &entry.autoColumn, &res, 1)) return false;
            entry.structure.reserved = res;
            return true;
        }
        entry.kind = LegendEntry::ENEMY;
        entry.enemy.kind = *kind;
        uint8_t res = 0;
        if (!recordOptions(words, optionsFrom, &entry.enemy, nullptr, nullptr, &res, 1)) return false;
        entry.enemy.reserved = res;
        return true;
    }

    // The value of a statement that takes exactly one.
    std::optional<std::string_view> singleValue(const std::vector<std::string_view>& words, const char* what) {
        if (words.size() != 2) {
            fail(std::string("'") + what + "' takes one value");
            return std::nullopt;
        }
        return words[1];
    }

    // A byte given by name from a table, or as a number.
    template <size_t N>
    std::optional<uint8_t> namedByte(const NamedValue (&table)[N], std::string_view word, const char* what) {
        // The name is tried silently; only when the word is neither a name nor a byte does byteArg
        // report an error. "exit required" gives 1, and so does "exit 1".
        auto v = lookup(table, word);
        if (!v) v = byteArg(word, what);
        return v;
    }

    void objectiveStatement(const std::vector<std::string_view>& words) {
        if (auto w = singleValue(words, "objective"))
            if (auto v = namedByte(OBJECTIVES, *w, "objective")) map_.objective = *v, haveObjective_ = true;
    }

    void exitStatement(const std::vector<std::string_view>& words) {
        if (auto w = singleValue(words, "exit"))
            if (auto v = namedByte(EXITS, *w, "exit")) map_.exitRequired = *v;
    }

    // tank and reserved: a plain byte of the header.
    void headerByteStatement(const std::vector<std::string_view>& words, const char* what, uint8_t& field) {
        // field refers directly to a member of the map and keeps its previous value when the
        // statement is faulty.
        if (auto w = singleValue(words, what))
            if (auto v = byteArg(*w, what)) field = *v;
    }

    void seedStatement(const std::vector<std::string_view>& words) {
        auto w = singleValue(words, "seed");
        if (!w) return;
        unsigned v = 0;
        // The seed may use the full range of unsigned but is decimal only: "0x10" is rejected,
        // because parsing stops at the 'x'.
        auto [end, ec] = std::from_chars(w->data(), w->data() + w->size(), v);
        if (ec != std::errc() || end != w->data() + w->size())
            fail("seed must be a number");
        else
            seed_ = v;
    }

    // tileset name: a plain word (quoted names are read whole by quotedTileset).
    void tilesetStatement(const std::vector<std::string_view>& words) {
        auto w = singleValue(words, "tileset");
        if (!w) return;
        if (w->size() > TILESET_NAME_MAX)
            fail("tileset name longer than 31 characters");
        else
            map_.tileset = std::string(*w), haveTileset_ = true;
    }

    // legend <letter> <record type> <kind> [options]
    void legendStatement(std::vector<std::string_view>& words) {
        if (words.size() < 3 || words[1].size() != 1) {
            fail("legend takes a letter and a record: legend a enemy 14");
            return;
        }
        char c = words[1][0];
        // tileCell handles these characters before it consults the legend, so an entry under one
        // of them could never be used.
        if (c == '.' || c == '#' || c == '%' || c == '!') {
            fail(std::string("'") + c + "' is a tile, not a legend letter");
            return;
        }
        std::string_view type = words[2];
        if (!isRecordType(type)) {
            fail("legend record must be start, item, structure or enemy");
            return;
        }
        LegendEntry e;
        // The entry is stored only once it has parsed completely. Defining a letter again replaces
        // it, so the last definition before the tiles block counts. The kind is word 3 and options
        // start at word 4, but a start has no kind, so anything from word 3 on is an error.
        if (recordBody(type, words, 3, type == "start" ? 3 : 4, e)) legend_[c] = e;
    }

    static bool isRecordType(std::string_view word) {
        return word == "start" || word == "item" || word == "structure" || word == "enemy";
    }

    // start x y | item kind x y [options] | structure ... | enemy ...
    void recordStatement(std::string_view key, std::vector<std::string_view>& words) {
        // A start's cell follows the keyword directly, while the other records have their kind in
        // between: "item cannon 5 6" has x at word 2 and options from word 4.
        size_t at = key == "start" ? 1 : 2;
        if (words.size() < at + 2) {
            fail(quoted(key) + " needs its cell x and y");
            return;
        }
        // Both numbers are parsed before either is tested, so two bad coordinates give two errors.
        // The check here is for a byte, not for the grid's size.
        auto x = byteArg(words[at], "x");
        auto y = byteArg(words[at + 1], "y");
        if (!x || !y) return;
        LegendEntry e;
        if (recordBody(key, words, 1, at + 2, e)) placeRecord(e, *x, *y);
    }

    // Dispatches on the first word. Apart from legend and the tiles block, statements may come in
    // any order, and when a header statement is repeated the last valid one counts.
    void statement(std::vector<std::string_view>& words) {
        std::string_view key = words[0];
        if (key == "objective")
            objectiveStatement(words);
        else if (key == "exit")
            exitStatement(words);
        else if (key == "tank")
            headerByteStatement(words, "tank", map_.tankModel);
        else if (key == "reserved")
            headerByteStatement(words, "reserved", map_.reserved);
        else if (key == "seed")
            seedStatement(words);
        else if (key == "tileset")
            tilesetStatement(words);
        else if (key == "legend")
            legendStatement(words);
        else if (isRecordType(key))
            recordStatement(key, words);
        else
            fail("unknown statement '" + std::string(key) + "'");
    }

    MapData& map_;
    std::vector<Diagnostic>& errors_;
    int line_ = 0;
    unsigned seed_ = 0;
    bool haveTiles_ = false, haveVariants_ = false, haveObjective_ = false, haveTileset_ = false;
    std::array<uint8_t, TILE_COUNT> kinds_{};
    // -1 means that no variant was given; 0 cannot serve because it is a valid variant.
    std::array<int, TILE_COUNT> variants_ = [] {
        std::array<int, TILE_COUNT> a{};
        a.fill(-1);
        return a;
    }();
    std::map<char, LegendEntry> legend_;
    // Indices into map_.structures of the blocks whose column is computed at the end.
    std::vector<size_t> autoColumns_;
};

// The tileset name as the parser reads it back: plain when it is one ordinary
// word, else quoted with escapes.
std::string tilesetText(const std::string& name) {
    // An unquoted name must survive splitWords: a leading '#' would start a comment, a leading
    // quote would select the quoted form, and an empty name would leave no word at all.
    bool plain = !name.empty() && name[0] != '#' && name[0] != '"';
    for (unsigned char c : name) plain = plain && c > ' ' && c < 0x7F;
    if (plain) return name;
    std::string q = "\"";
    // The bytes are taken as unsigned so that values from 0x80 up compare as large numbers and are
    // escaped, even where char is signed.
    for (unsigned char c : name) {
        if (c == '"' || c == '\\') {
            q.push_back('\\');
            q.push_back(static_cast<char>(c));
        } else if (c < ' ' || c >= 0x7F) {
            char hex[8];
            // Always writes two digits, the number quotedTileset reads: a newline becomes \x0A,
            // which also keeps the name on one line.
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            q += hex;
        } else {
            q.push_back(static_cast<char>(c));
        }
    }
    return q + "\"";
}

}  // namespace

uint8_t autoVariant(int x, int y, uint8_t kind, unsigned seed) {
    // Each input has its own multiplier, so swapping x and y or changing only the kind normally
    // gives another hash. The products wrap at 32 bits.
    uint32_t h = mix(static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(y) * 0x85EBCA77u ^
                     static_cast<uint32_t>(kind) * 0xC2B2AE3Du ^ seed * 0x27D4EB2Fu);
    // Tilesets hold eight variants of each kind. Floors 0-3 are plain ground and
    // 4-7 carry details, which look best when rare; object tiles are 4-7 (0-3 are
    // the destructible blocks, drawn with a colour key).
    switch (kind) {
        // The low four bits choose the group, with 14 of 16 values giving plain ground, and the
        // bits above them choose within it. A hash of 0x25 has low bits 5 and gives 2 % 4 = 2;
        // 0x2F has low bits 15 and gives 4 + 2 % 4 = 6.
        case TILE_FLOOR: return static_cast<uint8_t>((h % 16) < 14 ? (h >> 4) % 4 : 4 + (h >> 4) % 4);
        case TILE_OBJECT: return static_cast<uint8_t>(4 + h % 4);
        case TILE_WALL: return static_cast<uint8_t>(h % 8);
        default: return 0;
    }
}

uint8_t autoBlockColumn(int x, int y, unsigned seed) {
    // Inside the 14 by 14 grid the position sum is unique, since x * 31 is at most 403 and one row
    // adds 1009. The result is a column from 0 to 3.
    return static_cast<uint8_t>(mix(static_cast<uint32_t>(x * 31 + y * 1009) ^ (seed * 0x9E3779B1u) ^ 0xB10C) % 4);
}

bool parseMapText(std::string_view text, MapData& map, std::vector<Diagnostic>& errors) {
    MapData result;
    std::vector<Diagnostic> found;
    // The parser works on a local map and a local list. The caller's map is untouched on failure,
    // and diagnostics already in errors neither get lost nor make this parse fail.
    Parser parser(result, found);
    bool ok = parser.run(text);
    errors.insert(errors.end(), found.begin(), found.end());
    if (!ok) return false;
    map = std::move(result);
    return true;
}

// Writes no seed, since every variant and block column is explicit and nothing is left to compute
// on rereading. Records are grouped by type, with the order inside each list kept.
std::string writeMapText(const MapData& map) {
    std::ostringstream out;
    out << "objective " << nameOf(OBJECTIVES, map.objective) << "\n";
    out << "exit " << nameOf(EXITS, map.exitRequired) << "\n";
    // The conversion to int matters here and below: a uint8_t would be streamed as a character and
    // not as a number.
    out << "tank " << int(map.tankModel) << "\n";
    if (map.reserved != 0) out << "reserved " << int(map.reserved) << "\n";
    out << "tileset " << tilesetText(map.tileset) << "\n\ntiles\n";
    // Indexed by the numeric tile kind, so the order must match the TILE_ values and the
    // characters tileCell accepts.
    static const char TILE_CHARS[4] = {'.', '#', '%', '!'};
    for (int y = 0; y < GRID_SIZE; ++y) {
        for (int x = 0; x < GRID_SIZE; ++x) out << TILE_CHARS[tileKindOf(map.tileAt(x, y))];
        out << "\n";
    }
    out << "\nvariants\n";
    for (int y = 0; y < GRID_SIZE; ++y) {
        for (int x = 0; x < GRID_SIZE; ++x) out << VARIANT_DIGITS[tileVariantOf(map.tileAt(x, y))];
        out << "\n";
    }
    out << "\n";
    for (const auto& s : map.starts) out << "start " << int(s.x) << " " << int(s.y) << "\n";
    for (const auto& r : map.items) {
        out << "item " << nameOf(ITEMS, r.kind) << " " << int(r.x) << " " << int(r.y);
        if (r.reserved1 || r.reserved2) out << " reserved " << int(r.reserved1) << " " << int(r.reserved2);
        out << "\n";
    }
    for (const auto& r : map.structures) {
        // The column is written even when it is 0, because a block without one would get an
        // automatic column when read back.
        out << "structure " << nameOf(STRUCTURES, r.kind) << " " << int(r.x) << " " << int(r.y) << " column "
            << int(r.column);
        if (r.reserved) out << " reserved " << int(r.reserved);
        out << "\n";
    }
    for (const auto& r : map.enemies) {
        out << "enemy " << int(r.kind) << " " << int(r.x) << " " << int(r.y);
        for (const auto& f : FLAGS)
            if (r.flags & f.value) out << " " << f.name;
        // Bits without a name are written as a number, and the parser ORs them back into the named
        // ones, so the whole flags byte is preserved.
        if (r.flags & ~ENEMY_FLAGS_KNOWN) out << " flags " << int(r.flags & ~ENEMY_FLAGS_KNOWN);
        if (r.reserved) out << " reserved " << int(r.reserved);
        out << "\n";
    }
    return out.str();
}

}  // namespace bulwark::mapdata
