/*
 * Turns a font's size into cell sizes, character codes into cells and a text into positioned
 * lines. layoutTextBox makes one pass over the text, finding the end of a line, handing it to the
 * sink and moving on until the text or the rows run out. It keeps no copy: the sink gets pointers
 * into the caller's text.
 */
#include "text_layout.h"

#include <algorithm>

FontCell fontCellSize(int fontWidth, int fontHeight) {
    return FontCell{fontWidth / KL_FONT_COLUMNS, fontHeight / KL_FONT_ROWS};
}

int fontCellIndex(unsigned char code) {
    if (code >= 32 && code <= 122) return code - 32;
    // Code 192 follows directly on the first range: 192 - 101 is 91, and 255 gives 154.
    if (code >= 192) return code - 101;
    return 0;
}

void layoutTextBox(const KlTextBox* box, int firstLine, const char* text, FontCell cell, int targetWidth,
                   int targetHeight, bool wordWrap, TextLineSink sink, void* context) {
    if (text == nullptr || text[0] == '\0' || cell.width <= 0 || cell.height <= 0) return;
    const int maxColumns = targetWidth / cell.width;
    const int maxRows = targetHeight / cell.height;
    int x = 0;
    int top = 0;
    int columns = maxColumns;
    int rows = maxRows;
    if (box != nullptr) {
        x = box->x;
        top = box->y;
        columns = std::min(box->columns, maxColumns);
        rows = std::min(box->rows, maxRows);
    }
    if (columns < 1 || rows < 1) return;

    int line = firstLine;
    // Kept in 64 bits, since a large firstLine times the cell height can exceed an int.
    long long y = static_cast<long long>(top) + static_cast<long long>(firstLine) * cell.height;
    const char* s = text;
    for (;;) {
        // Scan positions 0 to columns; a terminator ends the line there.
        int lastSpace = -1;
        int end = -1;  // position of a NUL or line feed
        // Looks one character past the line, so "abcd" followed by a line feed or space still fits
        // 4 columns.
        for (int i = 0; i <= columns; ++i) {
            const char c = s[i];
            if (c == '\0' || c == '\n') {
                end = i;
                break;
            }
            if (c == ' ') lastSpace = i;
        }

        int length;
        const char* next;
        if (end >= 0) {
            length = end;
            next = s[end] == '\0' ? nullptr : s + end + 1;
        } else if (wordWrap && lastSpace >= 0) {
            length = lastSpace;
            next = s + lastSpace + 1;
        } else {
            // Cut after `columns` characters; skip the rest of the line
            // (without word wrap) or of the word (with it).
            length = columns;
            const char* p = s + columns;
            while (*p != '\0' && *p != '\n' && !(wordWrap && *p == ' ')) ++p;
            next = *p == '\0' ? nullptr : p + 1;
        }

        if (y >= INT32_MIN && y <= INT32_MAX) sink(context, x, static_cast<int>(y), s, length);

        // A line feed at the very end of the text starts no further line.
        if (next == nullptr || *next == '\0') return;
        if (++line >= rows) return;
        s = next;
        y += cell.height;
    }
}
