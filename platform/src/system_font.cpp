// The system font: fontconfig finds the desktop's sans font, FreeType renders
// the 256 byte values once at a size whose line is at most 16 pixels high.
#include "kplat/system_font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace kplat {
namespace {

// Finds a sans font, rasterises its single-byte characters once, and answers measuring and drawing
// calls from that table. The public functions reach the table through font(), whose first use runs
// loadFont; after that nothing here changes it. If loading fails, the fallback metrics stay, text
// measures 0 wide and layout draws nothing. Both drawing functions share layout for the pen and
// clipGlyph for the visible part, and differ in how they combine each covered pixel with the
// target.
constexpr int MAX_LINE_HEIGHT = 16;
constexpr int FALLBACK_HEIGHT = 16;
constexpr int FALLBACK_ASCENT = 13;
constexpr int FALLBACK_CHAR_WIDTH = 8;

// The coverage pointer in a glyph points into the pixels entry of the same index. Resizing that
// vector after rendering would leave the pointer dangling, and a copied FontState would still
// point into the original.
struct FontState {
    bool available = false;
    std::string file;
    int height = FALLBACK_HEIGHT;
    int ascent = FALLBACK_ASCENT;
    int averageCharWidth = FALLBACK_CHAR_WIDTH;
    GlyphBitmap glyphs[256] = {};
    std::vector<uint8_t> pixels[256];
};

FontState g_font;
// Threads that arrive during the first load wait for it to finish, so none of them reads a
// half-filled table.
std::once_flag g_fontOnce;

std::string findSansFontFile(int* faceIndex) {
    std::string result;
    if (!FcInit()) return result;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    if (!pattern) {
        FcFini();
        return result;
    }
    // The user's configuration and the defaults have to be merged into the pattern before
    // matching, or the match would ignore the desktop's choice of sans font.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult res = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &res);
    if (match) {
        FcChar8* file = nullptr;
        int index = 0;
        // The string belongs to the match pattern, so it is copied into result before that pattern
        // is destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            result = reinterpret_cast<const char*>(file);
            // A font collection holds several faces in one file. Without an index the caller's
            // initial 0 stands.
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) *faceIndex = index;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    // Only the file name is kept; nothing else in the process asks fontconfig,
    // so its caches go now instead of staying for the process's lifetime.
    FcFini();
    return result;
}

// Rounds 26.6 fixed point, which counts in 64ths of a pixel, up to whole pixels: 64 gives 1 and 65
// gives 128 >> 6 = 2.
int ceil26_6(FT_Pos v) { return static_cast<int>((v + 63) >> 6); }

// Picks the largest pixel size whose line (ascent + descent) fits the classic
// 16-pixel system font line.
bool chooseSize(FT_Face face, int* ascent, int* height) {
    // Sizes are tried from large to small, so the first fit is the largest; a size the face
    // refuses is passed over. The outputs are written only on success, which keeps the fallback
    // metrics otherwise.
    for (int px = 20; px >= 6; --px) {
        if (FT_Set_Pixel_Sizes(face, 0, px) != 0) continue;
        int a = ceil26_6(face->size->metrics.ascender);
        // FreeType gives the descender as negative below the baseline, hence the sign change. An
        // ascender of 800 and a descender of -192 become 13 and 3, and their sum of 16 still fits.
        int d = ceil26_6(-face->size->metrics.descender);
        if (a + d <= MAX_LINE_HEIGHT) {
            *ascent = a;
            *height = a + d;
            return true;
        }
    }
    return false;
}

// The face must already have its size from chooseSize. Each byte value is looked up directly as a
// character code, which means Latin-1 under the Unicode charmap that FreeType selects by default.
void renderGlyphs(FT_Face face) {
    for (int ch = 0; ch < 256; ++ch) {
        GlyphBitmap& g = g_font.glyphs[ch];
        g = GlyphBitmap{};
        // Control characters draw nothing and take no room.
        if (ch < 32 || ch == 127) continue;
        FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(ch));
        // A character the font lacks is shown as a question mark, except the space, which must
        // stay blank.
        if (index == 0 && ch != ' ') index = FT_Get_Char_Index(face, '?');
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) continue;
        FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        // The advance is rounded to the nearest pixel: 500 gives 532 >> 6 = 8. It is stored before
        // the bitmap test because a space has no pixels but still has to move the pen.
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.width == 0 || bm.rows == 0) continue;
        g.width = static_cast<int>(bm.width);
        g.height = static_cast<int>(bm.rows);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        std::vector<uint8_t>& px = g_font.pixels[ch];
        px.resize(static_cast<size_t>(g.width) * g.height);
        for (int row = 0; row < g.height; ++row) {
            // The slot's rows may be padded, so they are read by its pitch and packed tightly. The
            // copy is needed because loading the next glyph reuses the slot.
            const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
            std::memcpy(px.data() + static_cast<size_t>(row) * g.width, src, g.width);
        }
        // Stays null for glyphs without pixels, which is how layout knows to skip them.
        g.coverage = px.data();
    }
}

// Runs once under g_fontOnce. A failure is reported on stderr and leaves available false for the
// rest of the process, as there is no second try.
void loadFont() {
    int faceIndex = 0;
    std::string file = findSansFontFile(&faceIndex);
    if (file.empty()) {
        std::fprintf(stderr, "kplat: no sans font found through fontconfig; text is not drawn\n");
        return;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "kplat: FreeType does not start; text is not drawn\n");
        return;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), faceIndex, &face) != 0) {
        std::fprintf(stderr, "kplat: cannot open font %s; text is not drawn\n", file.c_str());
        FT_Done_FreeType(library);
        return;
    }
    if (!chooseSize(face, &g_font.ascent, &g_font.height)) {
        std::fprintf(stderr, "kplat: font %s has no usable size; text is not drawn\n", file.c_str());
    } else {
        renderGlyphs(face);
        g_font.file = file;
        g_font.available = true;
        int width = 0;
        for (char c = 'A'; c <= 'Z'; ++c) width += g_font.glyphs[static_cast<uint8_t>(c)].advance;
        for (char c = 'a'; c <= 'z'; ++c) width += g_font.glyphs[static_cast<uint8_t>(c)].advance;
        // Dividing the sum of 52 advances by 26 gives twice the mean, and adding 1 before halving
        // rounds it. A sum of 390 gives 15, then 16 / 2 = 8. The result is at least 1.
        g_font.averageCharWidth = std::max(1, (width / 26 + 1) / 2);
    }
    // Every glyph was copied out, so FreeType is not needed any more.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

const FontState& font() {
    std::call_once(g_fontOnce, loadFont);
    return g_font;
}

// Calls draw(glyph, left, top) for each glyph of text laid out from (x, y).
template <typename Draw>
void layout(const char* text, int x, int y, Draw draw) {
    if (!text) return;
    const FontState& f = font();
    if (!f.available) return;
    // 64-bit pen positions: a text placed near the ends of the int range must
    // not wrap round into the target.
    int64_t pen = x;
    const int64_t baseline = int64_t{y} + f.ascent;
    for (const char* p = text; *p; ++p) {
        // Without the cast a signed char would give a negative index: byte 0xE9 would read entry
        // -23.
        const GlyphBitmap& g = f.glyphs[static_cast<uint8_t>(*p)];
        // top counts upwards from the baseline to the bitmap's first row, so it is subtracted:
        // baseline 13 and top 9 put that row at 4.
        if (g.coverage) draw(g, pen + g.left, baseline - g.top);
        pen += g.advance;
    }
}

// The part of a glyph placed at (gx, gy) that lies inside [l, r) x [t, b).
struct Span {
    // Columns and rows count within the glyph's bitmap, not the target, and col1 and row1 are
    // excluded.
    int col0, col1, row0, row1;
};

bool clipGlyph(const GlyphBitmap& g, int64_t gx, int64_t gy, int l, int t, int r, int b, Span* s) {
    // Clamping happens in 64 bits before narrowing. A glyph 8 wide at gx = -3, clipped at 0, gets
    // col0 = 3 and loses three columns. One wholly outside gets equal ends and is rejected.
    s->col0 = static_cast<int>(std::clamp<int64_t>(l - gx, 0, g.width));
    s->row0 = static_cast<int>(std::clamp<int64_t>(t - gy, 0, g.height));
    s->col1 = static_cast<int>(std::clamp<int64_t>(r - gx, 0, g.width));
    s->row1 = static_cast<int>(std::clamp<int64_t>(b - gy, 0, g.height));
    return s->col0 < s->col1 && s->row0 < s->row1;
}

}  // namespace

bool systemFontAvailable() { return font().available; }
int systemFontHeight() { return font().height; }
int systemFontAscent() { return font().ascent; }
int systemFontAverageCharWidth() { return font().averageCharWidth; }
const char* systemFontFile() { return font().file.c_str(); }

const GlyphBitmap* systemFontGlyph(uint8_t ch) { return &font().glyphs[ch]; }

// A negative length measures up to the terminator; otherwise counting stops at length or the
// terminator, whichever comes first. The height is a full line even for null or empty text.
TextExtent systemFontTextExtent(const char* text, int length) {
    const FontState& f = font();
    TextExtent e{0, f.height};
    if (!text) return e;
    for (int i = 0; (length < 0 || i < length) && text[i]; ++i)
        e.width += f.glyphs[static_cast<uint8_t>(text[i])].advance;
    return e;
}

void systemFontRenderCoverage(const char* text, int x, int y, uint8_t* buffer, int width, int height, int pitch) {
    if (!buffer || width <= 0 || height <= 0 || pitch < width) return;
    layout(text, x, y, [&](const GlyphBitmap& g, int64_t gx, int64_t gy) {
        Span s;
        if (!clipGlyph(g, gx, gy, 0, 0, width, height, &s)) return;
        for (int row = s.row0; row < s.row1; ++row) {
            const uint8_t* src = g.coverage + static_cast<size_t>(row) * g.width;
            uint8_t* dst = buffer + static_cast<ptrdiff_t>(gy + row) * pitch + gx;
            // Taking the larger value keeps overlapping glyphs within a byte: 100 drawn over 200
            // leaves 200. Existing coverage is kept, so clearing the buffer is up to the caller.
            for (int col = s.col0; col < s.col1; ++col) dst[col] = std::max(dst[col], src[col]);
        }
    });
}

void systemFontBlendText(const char* text, int x, int y, uint32_t color, uint32_t* pixels, int width, int height,
                         int pitchBytes, const ClipRect* clip) {
    // Pixels are addressed as 32-bit words, so the pitch must be a multiple of 4 and hold a full
    // row; a negative pitch is refused as well.
    if (!pixels || width <= 0 || height <= 0 || pitchBytes % 4 != 0 || pitchBytes / 4 < width) return;
    int l = 0, t = 0, r = width, b = height;
    if (clip) {
        // The clip rectangle can only shrink the target area, so one that reaches outside the
        // bitmap does no harm.
        l = std::max(l, clip->left);
        t = std::max(t, clip->top);
        r = std::min(r, clip->right);
        b = std::min(b, clip->bottom);
    }
    if (l >= r || t >= b) return;
    const uint32_t cr = (color >> 16) & 0xFF, cg = (color >> 8) & 0xFF, cb = color & 0xFF;
    auto* base = reinterpret_cast<uint8_t*>(pixels);
    layout(text, x, y, [&](const GlyphBitmap& g, int64_t gx, int64_t gy) {
        Span s;
        if (!clipGlyph(g, gx, gy, l, t, r, b, &s)) return;
        for (int row = s.row0; row < s.row1; ++row) {
            const uint8_t* src = g.coverage + static_cast<size_t>(row) * g.width;
            // gx may be negative here; the column loop starts at col0, which brings the sum back
            // inside the row.
            auto* dst = reinterpret_cast<uint32_t*>(base + static_cast<ptrdiff_t>(gy + row) * pitchBytes) + gx;
            for (int col = s.col0; col < s.col1; ++col) {
                uint32_t a = src[col];
                if (a == 0) continue;
                uint32_t p = dst[col];
                uint32_t pr = (p >> 16) & 0xFF, pg = (p >> 8) & 0xFF, pb = p & 0xFF;
                // Adding 127 rounds to the nearest value: colour 201 at coverage 101 over 0 gives
                // 20428 / 255 = 80, where plain division would give 79.
                pr = (cr * a + pr * (255 - a) + 127) / 255;
                pg = (cg * a + pg * (255 - a) + 127) / 255;
                pb = (cb * a + pb * (255 - a) + 127) / 255;
                // The target's top byte is carried over unchanged.
                dst[col] = (p & 0xFF000000u) | (pr << 16) | (pg << 8) | pb;
            }
        }
    });
}

}  // namespace kplat
