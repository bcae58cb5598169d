// Text: the system font through 256 display lists of glyph bitmaps, and
// bitmap-font text through the bitmap copies.
#include <vector>

#include "gl_state.h"
#include "kplat/system_font.h"
#include "text_layout.h"

namespace {

// The glyph as glBitmap takes it: one bit a pixel, rows bottom-up, rows of whole
// bytes; a pixel is set where the glyph covers at least half of it.
void packGlyphBits(const kplat::GlyphBitmap& g, std::vector<GLubyte>& bits) {
    const int rowBytes = (g.width + 7) / 8;
    bits.assign(static_cast<std::size_t>(rowBytes) * g.height + 1, 0);
    for (int row = 0; row < g.height; ++row) {
        const uint8_t* in = g.coverage + static_cast<std::size_t>(row) * g.width;
        GLubyte* out = bits.data() + static_cast<std::size_t>(g.height - 1 - row) * rowBytes;
        for (int col = 0; col < g.width; ++col)
            if (in[col] >= 128) out[col / 8] |= static_cast<GLubyte>(0x80 >> (col % 8));
    }
}

}  // namespace

bool buildFontLists() {
    GLState& s = gls();
    s.fontBase = glGenLists(256);
    if (s.fontBase == 0) return false;
    const int descent = kplat::systemFontHeight() - kplat::systemFontAscent();
    std::vector<GLubyte> bits;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int code = 0; code < 256; ++code) {
        const kplat::GlyphBitmap* g = kplat::systemFontGlyph(static_cast<uint8_t>(code));
        packGlyphBits(*g, bits);
        // The raster position is the bottom of the line; the glyph's lowest
        // row sits (height - top) below the baseline, descent above it.
        glNewList(s.fontBase + code, GL_COMPILE);
        glBitmap(g->width, g->height, static_cast<GLfloat>(-g->left),
                 static_cast<GLfloat>(g->height - g->top - descent), static_cast<GLfloat>(g->advance), 0.0f,
                 bits.data());
        glEndList();
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return true;
}

void deleteFontLists() {
    GLState& s = gls();
    if (s.fontBase != 0) glDeleteLists(s.fontBase, 256);
    s.fontBase = 0;
}

void callFontLists(int x, int y, const char* text, uint32_t color) {
    GLState& s = gls();
    if (s.fontBase == 0 || text == nullptr || text[0] == '\0') return;
    // Text this far out cannot reach any frame or texture, and its raster
    // moves (y + font height, the glyph advances from x) would leave the int
    // and float ranges the GL keeps positions in.
    constexpr int COORDINATE_LIMIT = 1 << 24;
    if (x <= -COORDINATE_LIMIT || x >= COORDINATE_LIMIT || y <= -COORDINATE_LIMIT || y >= COORDINATE_LIMIT) return;
    std::size_t length = 0;
    while (text[length] != '\0') ++length;
    glPushAttrib(GL_CURRENT_BIT | GL_LIST_BIT);
    glColor3ub((color >> 16) & 255, (color >> 8) & 255, color & 255);
    // The raster position goes to the bottom of the line at (x, y + font
    // height). It is set inside the frame and moved from there, since a
    // position outside the frame would draw nothing at all, not a clipped text.
    const float h = static_cast<float>(s.areaHeight());
    glRasterPos2f(0.5f, h - 0.5f);
    glBitmap(0, 0, 0.0f, 0.0f, static_cast<GLfloat>(x) - 0.5f, h - static_cast<GLfloat>(y + s.fontHeight) - 0.5f,
             nullptr);
    glListBase(s.fontBase);
    glCallLists(static_cast<GLsizei>(length), GL_UNSIGNED_BYTE, text);
    glPopAttrib();
}

namespace {

struct TextTarget {
    KlBitmap* font;
    int alpha;
    int useColorKey;
    KlBitmap* dest;
};

void drawCells(const TextTarget& t, int x, int y, const char* text, int length) {
    const FontCell cell = fontCellSize(t.font->width, t.font->height);
    if (cell.width <= 0 || cell.height <= 0) return;
    // Cells right of the target show nothing; stopping there also keeps x
    // from running past the int range.
    const int right = t.dest != nullptr ? t.dest->width : gls().areaWidth();
    for (int i = 0; i < length && text[i] != '\0' && x < right; ++i) {
        const int index = fontCellIndex(static_cast<unsigned char>(text[i]));
        klDrawBitmap(x, y, t.font, (index % KL_FONT_COLUMNS) * cell.width, (index / KL_FONT_COLUMNS) * cell.height,
                     cell.width, cell.height, t.alpha, t.useColorKey, t.dest);
        x += cell.width;
    }
}

void drawLaidOutLine(void* context, int x, int y, const char* text, int length) {
    drawCells(*static_cast<const TextTarget*>(context), x, y, text, length);
}

}  // namespace

extern "C" {

KL_API void klDrawTextGDI(int32_t x, int32_t y, const char* text, uint32_t color, KlBitmap* dest) {
    if (text == nullptr || gls().context == nullptr) return;
    if (dest != nullptr) {
        drawTextIntoBitmap(asRecord(dest), x, y, text, color);
        return;
    }
    callFontLists(x, y, text, color);
}

KL_API void klDrawText(int32_t x, int32_t y, const char* text, KlBitmap* font, int32_t alpha, int32_t useColorKey,
                       KlBitmap* dest) {
    if (text == nullptr || text[0] == '\0' || font == nullptr) return;
    const TextTarget t{font, alpha, useColorKey, dest};
    drawCells(t, x, y, text, 1 << 30);
}

KL_API void klDrawTextEx(const KlTextBox* box, int32_t firstLine, const char* text, KlBitmap* font, int32_t wordWrap,
                         int32_t alpha, int32_t useColorKey, KlBitmap* dest) {
    if (text == nullptr || text[0] == '\0' || font == nullptr) return;
    const GLState& s = gls();
    const int targetWidth = dest != nullptr ? dest->width : s.areaWidth();
    const int targetHeight = dest != nullptr ? dest->height : s.areaHeight();
    TextTarget t{font, alpha, useColorKey, dest};
    layoutTextBox(box, firstLine, text, fontCellSize(font->width, font->height), targetWidth, targetHeight,
                  wordWrap != 0, drawLaidOutLine, &t);
}

}  // extern "C"
