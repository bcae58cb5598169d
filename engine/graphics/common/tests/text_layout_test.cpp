/*
 * Checks how character codes map to font cells and how text breaks into lines. The layout helper
 * runs layoutTextBox with 8 x 10 cells and collects what the sink receives, so each case compares
 * a whole list of lines with their pixel positions. Box limits, word wrap, cuts and inputs that
 * draw nothing each have cases.
 */
#include "text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The codes lie at both ends of the two glyph ranges and just outside them. Code 65 is cell 33,
// which is column 2 of row 1 because a row has 31 cells.
TEST(FontCells, CodesSelectTheirCells) {
    struct {
        int code, cell, column, row;
    } cases[] = {{32, 0, 0, 0},    {65, 33, 2, 1},  {122, 90, 28, 2},  {123, 0, 0, 0}, {191, 0, 0, 0},
                 {192, 91, 29, 2}, {200, 99, 6, 3}, {255, 154, 30, 4}, {10, 0, 0, 0},  {0, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const int cell = fontCellIndex(static_cast<unsigned char>(c.code));
        EXPECT_EQ(cell, c.cell);
        EXPECT_EQ(cell % KL_FONT_COLUMNS, c.column);
        EXPECT_EQ(cell / KL_FONT_COLUMNS, c.row);
    }
    // The 5 and 4 pixels left over are dropped by the division: 253 / 31 is 8 and 64 / 5 is 12.
    const FontCell cell = fontCellSize(31 * 8 + 5, 5 * 12 + 4);
    EXPECT_EQ(cell.width, 8);
    EXPECT_EQ(cell.height, 12);
}

struct Line {
    int x, y;
    std::string text;
    bool operator==(const Line&) const = default;
};

// Lets a failed comparison print the lines as readable text.
std::ostream& operator<<(std::ostream& os, const Line& l) {
    return os << "(" << l.x << "," << l.y << ",\"" << l.text << "\")";
}

// The sink is a plain function pointer, so its lambda captures nothing and reaches the vector
// through the context. Each line is copied with its length because the sink's text has no NUL at
// the line's end.
std::vector<Line> layout(const KlTextBox* box, int firstLine, const char* text, bool wrap, int targetW = 800,
                         int targetH = 600) {
    std::vector<Line> lines;
    layoutTextBox(
        box, firstLine, text, FontCell{8, 10}, targetW, targetH, wrap,
        [](void* ctx, int x, int y, const char* t, int n) {
            static_cast<std::vector<Line>*>(ctx)->push_back(Line{x, y, std::string(t, n)});
        },
        &lines);
    return lines;
}

TEST(TextBox, LayoutCases) {
    const KlTextBox box10{20, 30, 10, 3};
    const KlTextBox box4{0, 0, 4, 5};
    struct {
        const char* name;
        const KlTextBox* box;
        int firstLine;
        const char* text;
        bool wrap;
        std::vector<Line> expected;
    } cases[] = {
        {"word wrap moves the long word down",
         &box10,
         0,
         "abcd efghijk",
         true,
         {{20, 30, "abcd"}, {20, 40, "efghijk"}}},
        {"without wrap the line is cut at ten", &box10, 0, "abcd efghijk", false, {{20, 30, "abcd efghi"}}},
        {"line feeds end lines", &box10, 0, "ab\ncd\n", false, {{20, 30, "ab"}, {20, 40, "cd"}}},
        {"cut skips to the next line feed",
         &box10,
         0,
         "0123456789XYZ\nnext",
         false,
         {{20, 30, "0123456789"}, {20, 40, "next"}}},
        {"long word is cut and its rest skipped", &box4, 0, "abcdefg hi", true, {{0, 0, "abcd"}, {0, 10, "hi"}}},
        {"exactly columns characters fit", &box4, 0, "abcd\nef", true, {{0, 0, "abcd"}, {0, 10, "ef"}}},
        {"space at the column limit ends the line", &box4, 0, "abcd efgh", true, {{0, 0, "abcd"}, {0, 10, "efgh"}}},
        {"first line 2 of 3 rows draws one line", &box10, 2, "a\nb\nc\nd", false, {{20, 50, "a"}}},
        {"rows limit the lines", &box10, 0, "a\nb\nc\nd", false, {{20, 30, "a"}, {20, 40, "b"}, {20, 50, "c"}}},
        {"no box: whole target from the origin", nullptr, 0, "hi", false, {{0, 0, "hi"}}},
        {"empty text draws nothing", &box10, 0, "", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(layout(c.box, c.firstLine, c.text, c.wrap), c.expected);
    }
}

TEST(TextBox, BoxIsLimitedToTheTarget) {
    const KlTextBox wide{0, 0, 100, 100};
    // A 40 x 20 target holds 5 columns and 2 rows of 8 x 10 cells.
    EXPECT_EQ(layout(&wide, 0, "abcdefgh\nx\ny", false, 40, 20), (std::vector<Line>{{0, 0, "abcde"}, {0, 10, "x"}}));
    // A target smaller than one cell draws nothing.
    EXPECT_TRUE(layout(&wide, 0, "a", false, 7, 20).empty());
    // A box without columns draws nothing, however large the target is.
    const KlTextBox none{0, 0, 0, 3};
    EXPECT_TRUE(layout(&none, 0, "a", false).empty());
    // A font too small for its grid has no cells and draws nothing.
    std::vector<Line> lines;
    layoutTextBox(
        nullptr, 0, "a", FontCell{0, 10}, 800, 600, false,
        [](void* ctx, int, int, const char*, int) { ++*static_cast<int*>(ctx); }, &lines);
    EXPECT_TRUE(lines.empty());
}

}  // namespace
