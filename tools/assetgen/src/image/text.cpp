/*
 * Turns a UTF-8 string into rendered FreeType glyphs and either blends them into a mask or just
 * adds up their width. One template walks the text, places each glyph and hands it to a callback,
 * so drawing and measuring follow the same pen path and agree on the width. Font faces are opened
 * on first use and kept until the program ends.
 */
#include "image/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <map>
#include <stdexcept>

namespace img {
namespace {

const char* fileOf(FontFace f) {
    switch (f) {
        case FontFace::SANS: return BULWARK_FONT_DIR "/DejaVuSans.ttf";
        case FontFace::SANS_BOLD: return BULWARK_FONT_DIR "/DejaVuSans-Bold.ttf";
        case FontFace::SERIF_BOLD: return BULWARK_FONT_DIR "/DejaVuSerif-Bold.ttf";
        case FontFace::MONO_BOLD: return BULWARK_FONT_DIR "/DejaVuSansMono-Bold.ttf";
    }
    return "";
}

// Faces belong to the FreeType library, so the destructor releases them before the library itself.
// A failed open throws before the map is touched, so a null face is never cached.
class Library {
public:
    Library() {
        if (FT_Init_FreeType(&lib_)) throw std::runtime_error("FreeType did not start");
    }
    ~Library() {
        for (auto& [f, face] : faces_) FT_Done_Face(face);
        FT_Done_FreeType(lib_);
    }
    FT_Face face(FontFace f) {
        auto it = faces_.find(f);
        if (it != faces_.end()) return it->second;
        FT_Face face = nullptr;
        if (FT_New_Face(lib_, fileOf(f), 0, &face))
            throw std::runtime_error(std::string("cannot open font ") + fileOf(f));
        faces_[f] = face;
        return face;
    }

private:
    FT_Library lib_ = nullptr;
    std::map<FontFace, FT_Face> faces_;
};

Library& library() {
    static Library lib;
    return lib;
}

// Decodes one UTF-8 code point at s[i], advancing i.
uint32_t nextCodePoint(const std::string& s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    // The lead byte keeps 5, 4 or 3 payload bits for 1, 2 or 3 extra bytes: E2 82 AC gives 2, then
    // 0x82, then 0x20AC. Text cut off inside a character ends the loop early instead of reading
    // past the string.
    uint32_t cp = c & (0x3F >> extra);
    while (extra-- > 0 && i < s.size()) cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return cp;
}

template <typename Glyph>
float layout(FontFace f, float px, const std::string& text, Glyph glyph) {
    FT_Face face = library().face(f);
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::lround(px)));
    float pen = 0;
    FT_UInt previous = 0;
    for (size_t i = 0; i < text.size();) {
        FT_UInt index = FT_Get_Char_Index(face, nextCodePoint(text, i));
        if (previous && FT_HAS_KERNING(face)) {
            FT_Vector k;
            FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &k);
            // Kerning and advances come in 64ths of a pixel, so 640 moves the pen by 10.
            pen += float(k.x) / 64.0f;
        }
        // Each load overwrites the face's one glyph slot, so the callback has to use the bitmap at
        // once. A glyph that fails to load adds no advance.
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER)) continue;
        glyph(face->glyph, pen);
        pen += float(face->glyph->advance.x) / 64.0f;
        previous = index;
    }
    return pen;
}

}  // namespace

float drawText(Mask& m, FontFace face, float px, float x, float y, const std::string& text) {
    return layout(face, px, text, [&](FT_GlyphSlot g, float pen) {
        int ox = int(std::lround(x + pen)) + g->bitmap_left, oy = int(std::lround(y)) - g->bitmap_top;
        const FT_Bitmap& b = g->bitmap;
        for (unsigned r = 0; r < b.rows; ++r)
            for (unsigned c = 0; c < b.width; ++c) {
                int tx = ox + int(c), ty = oy + int(r);
                if (tx < 0 || ty < 0 || tx >= m.width() || ty >= m.height()) continue;
                float v = b.buffer[r * static_cast<unsigned>(b.pitch) + c] / 255.0f;
                float& d = m.at(tx, ty);
                // Overlapping coverage combines without passing 1: 0.5 over 0.5 gives 0.75.
                d = 1 - (1 - d) * (1 - v);
            }
    });
}

float measureText(FontFace face, float px, const std::string& text) {
    return layout(face, px, text, [](FT_GlyphSlot, float) {});
}

}  // namespace img
