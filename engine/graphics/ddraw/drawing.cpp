// Drawing: bitmap copies and blends, primitives, bitmap-font and system-font
// text.
#include "blit_clip.h"
#include "blitters.h"
#include "k2d_state.h"
#include "kplat/surface_draw.h"
#include "kplat/system_font.h"
#include "text_layout.h"

namespace {

// 0x00RRGGBB to the 0x00BBGGRR of the drawing service.
uint32_t colorRef(uint32_t color) { return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF); }

// A locked pair of rectangles for a software blend.
struct LockedPair {
    kplat::Surface* dest;
    kplat::Surface* source;
    // The pointers in block are valid only between lockPair and unlockPair.
    BlendBlock block;
};

// Locks the destination, then the source, and fills out only when both succeed. Any other status
// means no lock is held, so the caller returns without calling unlockPair.
int32_t lockPair(kplat::Surface* dest, kplat::Surface* source, const ClippedBlit& c, LockedPair* out) {
    const kplat::SurfaceRect d{c.destX, c.destY, c.destX + c.width, c.destY + c.height};
    const kplat::SurfaceRect s{c.srcLeft, c.srcTop, c.srcLeft + c.width, c.srcTop + c.height};
    uint8_t* dp = nullptr;
    uint8_t* sp = nullptr;
    int dpitch = 0, spitch = 0;
    int32_t status = kplat::lockSurface(dest, &d, &dp, &dpitch);
    if (status != kplat::SURFACE_OK) return status;
    // The source address is measured from the first locked destination pixel. With a pitch of 2560
    // and 32-bit pixels, source (8, 10) and destination (4, 30) give (10 - 30) * 2560 + (8 - 4) *
    // 4 = -51184 bytes. The offset can be negative, hence the signed ptrdiff_t.
    if (dest == source) {
        // Blending a surface onto itself: one lock serves both rectangles.
        sp = dp + (static_cast<std::ptrdiff_t>(c.srcTop) - c.destY) * dpitch +
             (static_cast<std::ptrdiff_t>(c.srcLeft) - c.destX) * (kplat::surfaceFormat(dest).bitsPerPixel / 8);
        spitch = dpitch;
    } else {
        status = kplat::lockSurface(source, &s, &sp, &spitch);
        if (status != kplat::SURFACE_OK) {
            // The destination is already locked at this point and must not stay so when the source
            // lock fails.
            kplat::unlockSurface(dest);
            return status;
        }
    }
    *out = LockedPair{dest, source, BlendBlock{dp, dpitch, sp, spitch, c.width, c.height}};
    return kplat::SURFACE_OK;
}

void unlockPair(const LockedPair& p) {
    // Mirrors lockPair: a surface blended onto itself was locked once, so it is unlocked once.
    if (p.source != p.dest) kplat::unlockSurface(p.source);
    kplat::unlockSurface(p.dest);
}

// klDrawBitmap has already dealt with opaque and alpha-map values and refused those out of range,
// so what reaches the default case is a constant level. The other kinds take no level and carry 0.
BlendMode modeFor(int32_t alpha) {
    switch (alpha) {
        case KL_BLEND_ADD: return BlendMode{BlendKind::Add, 0};
        case KL_BLEND_MULTIPLY: return BlendMode{BlendKind::Multiply, 0};
        case KL_BLEND_MULTIPLY2X: return BlendMode{BlendKind::Multiply2x, 0};
        default: return BlendMode{BlendKind::Alpha, alpha};  // 1..30
    }
}

bool clipFor(kplat::Surface* dest, kplat::Surface* source, int32_t x, int32_t y, int32_t srcX, int32_t srcY,
             int32_t width, int32_t height, ClippedBlit* c) {
    // The surfaces are tested before their sizes are asked for, so callers can pass the result of
    // targetSurface unchecked.
    if (dest == nullptr || source == nullptr) return false;
    return clipBlit(kplat::surfaceWidth(dest), kplat::surfaceHeight(dest), kplat::surfaceWidth(source),
                    kplat::surfaceHeight(source), x, y, srcX, srcY, width, height, c);
}

struct TextContext {
    // The settings shared by the characters of a text, bundled so that klDrawTextEx can pass them
    // through the single context pointer of layoutTextBox.
    KlBitmap* font;
    FontCell cell;
    int32_t alpha;
    int32_t useColorKey;
    KlBitmap* dest;
};

// One line of bitmap-font text: each character's cell through klDrawBitmap.
void drawTextRun(const TextContext& t, int x, int y, const char* text, int length) {
    kplat::Surface* target = targetSurface(t.dest);
    // The pen only moves right, so a run starting at or past the right edge can't show anything
    // and is dropped whole instead of being clipped character by character.
    if (target == nullptr || x >= kplat::surfaceWidth(target) || y >= kplat::surfaceHeight(target) ||
        y <= -t.cell.width)
        return;
    // Stops at length or at the terminator, whichever comes first, because a line of wrapped text
    // ends in the middle of the string.
    for (int i = 0; i < length && text[i] != '\0'; ++i) {
        // Without the cast, characters above 127 would be negative where char is signed and give a
        // wrong index.
        const int cell = fontCellIndex(static_cast<unsigned char>(text[i]));
        // Cells run left to right, then down. With 8x12 cells, index KL_FONT_COLUMNS + 2 is column
        // 2 of row 1, so its source corner is (16, 12).
        klDrawBitmap(x, y, t.font, (cell % KL_FONT_COLUMNS) * t.cell.width, (cell / KL_FONT_COLUMNS) * t.cell.height,
                     t.cell.width, t.cell.height, t.alpha, t.useColorKey, t.dest);
        x += t.cell.width;
    }
}

}  // namespace

extern "C" {

// Blends with a level for each pixel, taken from alphaMap or, when that has none, from the source
// bitmap itself. Clipping is done once, and the same clipped corner then addresses both the pixels
// and the levels.
KL_API int32_t klDrawBitmapAlpha(int32_t x, int32_t y, KlBitmap* source, KlBitmap* alphaMap, int32_t srcX, int32_t srcY,
                                 int32_t width, int32_t height, KlBitmap* dest) {
    K2DState& s = k2d();
    DDBitmap* src = asRecord(source);
    if (src == nullptr || src->surface == nullptr || !s.blend) return 0;
    DDBitmap* map = asRecord(alphaMap);
    if (map == nullptr || map->alphaMap == nullptr) map = src;
    // The map must have the size of the source, since both are indexed with the same coordinates;
    // a smaller one would be read past its end.
    if (map->alphaMap == nullptr || map->width != src->width || map->height != src->height) return 0;
    // Lost surfaces are restored before the lock, which would otherwise fail.
    restoreIfLost(src);
    restoreIfLost(asRecord(dest));
    kplat::Surface* target = targetSurface(dest);
    ClippedBlit c;
    if (!clipFor(target, src->surface, x, y, srcX, srcY, width, height, &c)) return 0;
    LockedPair pair;
    const int32_t status = lockPair(target, src->surface, c, &pair);
    if (status != kplat::SURFACE_OK) return status;
    // Levels are one byte per pixel with no padding, so the row pitch is the map's width. For a
    // map 64 wide, a clipped corner at column 5 of row 3 starts at 3 * 64 + 5 = 197.
    const uint8_t* levels = map->alphaMap + static_cast<std::size_t>(c.srcTop) * map->width + c.srcLeft;
    if (s.format.depth == 16)
        blendAlphaMap16(pair.block, *s.blend, levels, map->width, s.format, *s.channels);
    else
        blendAlphaMap32(pair.block, *s.blend, levels, map->width, s.format);
    unlockPair(pair);
    return kplat::SURFACE_OK;
}

KL_API int32_t klDrawBitmap(int32_t x, int32_t y, KlBitmap* source, int32_t srcX, int32_t srcY, int32_t width,
                            int32_t height, int32_t alpha, int32_t useColorKey, KlBitmap* dest) {
    K2DState& s = k2d();
    DDBitmap* src = asRecord(source);
    // Accepts 1 to KL_ALPHA_OPAQUE and KL_BLEND_ALPHAMAP to KL_BLEND_MULTIPLY2X. Zero, negative
    // values and the gap between the two ranges draw nothing.
    if (src == nullptr || src->surface == nullptr || alpha <= 0 || alpha > KL_BLEND_MULTIPLY2X ||
        (alpha > KL_ALPHA_OPAQUE && alpha < KL_BLEND_ALPHAMAP))
        return 0;
    // The bitmap acts as its own map here, and the colour key plays no part. A bitmap without
    // levels falls through to the plain copy below.
    if (alpha == KL_BLEND_ALPHAMAP && src->alphaMap != nullptr)
        return klDrawBitmapAlpha(x, y, source, source, srcX, srcY, width, height, dest);
    restoreIfLost(src);
    restoreIfLost(asRecord(dest));
    kplat::Surface* target = targetSurface(dest);
    ClippedBlit c;
    if (!clipFor(target, src->surface, x, y, srcX, srcY, width, height, &c)) return 0;
    // Plain copies are left to the surface service, so they need neither a lock nor the blend
    // tables and are handled before s.blend is tested.
    if (alpha == KL_ALPHA_OPAQUE || alpha == KL_BLEND_ALPHAMAP) {
        const kplat::SurfaceRect r{c.srcLeft, c.srcTop, c.srcLeft + c.width, c.srcTop + c.height};
        return kplat::copyRect(target, c.destX, c.destY, src->surface, r, useColorKey != 0);
    }
    if (!s.blend) return 0;
    LockedPair pair;
    const int32_t status = lockPair(target, src->surface, c, &pair);
    if (status != kplat::SURFACE_OK) return status;
    // Starts at 0 so that it has a defined value whatever the query does; the blend looks at it
    // only when useColorKey is set.
    uint32_t key = 0;
    kplat::getColorKey(src->surface, &key, nullptr);
    const BlendMode mode = modeFor(alpha);
    if (s.format.depth == 16)
        blend16(pair.block, *s.blend, mode, s.format, *s.channels, useColorKey != 0, key);
    else
        blend32(pair.block, *s.blend, mode, s.format, useColorKey != 0, key);
    unlockPair(pair);
    return kplat::SURFACE_OK;
}

KL_API void klDrawPoint(int32_t x, int32_t y, uint32_t color, KlBitmap* dest) {
    // The pixel, line, ellipse and system-text calls take the swapped colour: 0x00FF8040 is passed
    // on as 0x004080FF.
    kplat::drawPixel(targetSurface(dest), x, y, colorRef(color));
}

KL_API void klDrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color, KlBitmap* dest) {
    kplat::drawLine(targetSurface(dest), x1, y1, x2, y2, colorRef(color));
}

KL_API void klDrawRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t color, KlBitmap* dest) {
    kplat::Surface* target = targetSurface(dest);
    // Empty and inverted rectangles are ignored rather than having their corners swapped.
    if (target == nullptr || left >= right || top >= bottom) return;
    const kplat::SurfaceRect r{left, top, right, bottom};
    // Unlike the point and line calls, the fill takes a raw pixel value, so the colour is
    // converted to the display's own format.
    kplat::fillRect(target, &r, colorToPixel(k2d().format, color));
}

KL_API void klDrawEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t color, KlBitmap* dest) {
    kplat::fillEllipse(targetSurface(dest), left, top, right, bottom, colorRef(color));
}

KL_API void klDrawTextGDI(int32_t x, int32_t y, const char* text, uint32_t color, KlBitmap* dest) {
    if (text == nullptr) return;
    kplat::drawText(targetSurface(dest), x, y, text, colorRef(color));
}

KL_API void klDrawText(int32_t x, int32_t y, const char* text, KlBitmap* font, int32_t alpha, int32_t useColorKey,
                       KlBitmap* dest) {
    DDBitmap* f = asRecord(font);
    if (text == nullptr || text[0] == '\0' || f == nullptr || f->surface == nullptr) return;
    const TextContext t{font, fontCellSize(f->width, f->height), alpha, useColorKey, dest};
    // A font bitmap too small to hold the character grid gives a zero cell size, and there is
    // nothing to draw.
    if (t.cell.width <= 0 || t.cell.height <= 0) return;
    // The whole string is drawn as one line; wrapping and line breaks belong to klDrawTextEx.
    drawTextRun(t, x, y, text, static_cast<int>(std::char_traits<char>::length(text)));
}

KL_API void klDrawTextEx(const KlTextBox* box, int32_t firstLine, const char* text, KlBitmap* font, int32_t wordWrap,
                         int32_t alpha, int32_t useColorKey, KlBitmap* dest) {
    DDBitmap* f = asRecord(font);
    // The target is needed here, before any drawing, because the layout is given its width and
    // height.
    kplat::Surface* target = targetSurface(dest);
    if (text == nullptr || f == nullptr || f->surface == nullptr || target == nullptr) return;
    const TextContext t{font, fontCellSize(f->width, f->height), alpha, useColorKey, dest};
    // The lambda captures nothing, so it can serve as a plain callback, and t reaches it as the
    // context pointer. t lives on this stack frame, so the layout must not keep the pointer after
    // it returns. The const_cast only fits the callback's signature; the lambda casts back to
    // const and changes nothing.
    layoutTextBox(
        box, firstLine, text, t.cell, kplat::surfaceWidth(target), kplat::surfaceHeight(target), wordWrap != 0,
        [](void* context, int x, int y, const char* line, int length) {
            drawTextRun(*static_cast<const TextContext*>(context), x, y, line, length);
        },
        const_cast<TextContext*>(&t));
}

}  // extern "C"
