// text_layout.h - bitmap-font cells and the layout of text in a box.
//
// A bitmap font is one bitmap of 5 rows of 31 glyph cells: codes 32 to 122 in
// cells 0 to 90, codes 192 to 255 in cells 91 to 154, every other code drawn
// as the space cell 0.
#pragma once

#include <cstdint>

#include "k2dlib.h"

constexpr int KL_FONT_COLUMNS = 31;
constexpr int KL_FONT_ROWS = 5;

struct FontCell {
    int width;   // pixels of one cell: font width / 31
    int height;  // font height / 5
};

FontCell fontCellSize(int fontWidth, int fontHeight);

// The cell index of a character code.
int fontCellIndex(unsigned char code);

// Receives one laid-out line: its first character's pixel position and its
// characters (length bytes from text, not NUL-terminated).
using TextLineSink = void (*)(void* context, int x, int y, const char* text, int length);

// Lays text out in a box of character cells and hands every line to sink.
// The box (null: the whole target) is limited to the target's size in cells;
// lines end at a line feed, or after `columns` characters: cut there, or with
// wordWrap at the last space (or, for a word longer than the line, cut and the
// rest of the word skipped). Drawing starts at line firstLine of the box and
// ends at its last row or at the end of the text.
void layoutTextBox(const KlTextBox* box, int firstLine, const char* text, FontCell cell, int targetWidth,
                   int targetHeight, bool wordWrap, TextLineSink sink, void* context);
