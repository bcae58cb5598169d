// Drawing: bitmaps as textured quads with colour keys and blending through
// the frame buffer's alpha channel, and the primitives.
//
// Blending uses the destination alpha as the factor: an alpha pass writes
// only the frame buffer's alpha over the quad (a constant, or the alpha
// bitmap's texture), then the colour pass blends with destination alpha and
// one minus destination alpha. A colour key is an alpha test passing only
// texels whose mark is 0. Drawing into a bitmap composes in the frame
// buffer's top-left corner and copies the result into the bitmap's texture.
#include <algorithm>

#include "blit_clip.h"
#include "gl_state.h"
#include "kplat/raster_rules.h"

namespace {

enum class Blend { Opaque, Constant, AlphaTexture, Additive };

void quad(const GLBitmap* b, int x, int y, int srcX, int srcY, int w, int h) {
    const TexRect r = textureRect(b->layout, b->height, srcX, srcY, w, h);
    glBegin(GL_QUADS);
    glTexCoord2d(r.s0, r.tTop);
    glVertex2i(x, y);
    glTexCoord2d(r.s1, r.tTop);
    glVertex2i(x + w, y);
    glTexCoord2d(r.s1, r.tBottom);
    glVertex2i(x + w, y + h);
    glTexCoord2d(r.s0, r.tBottom);
    glVertex2i(x, y + h);
    glEnd();
}

void bindTexture(const GLBitmap* b) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, b->texture);
}

// One source rectangle at (x, y) of the current target, then every switch
// goes off again so that calls don't depend on each other.
void drawQuad(const GLBitmap* src, const GLBitmap* alphaTexture, Blend blend, int level, bool colorKey, int x, int y,
              int srcX, int srcY, int w, int h) {
    if (blend == Blend::Constant || blend == Blend::AlphaTexture) {
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
        if (blend == Blend::Constant) {
            glColor4ub(255, 255, 255, static_cast<GLubyte>((level * 255 + 15) / 31));
            glRecti(x, y, x + w, y + h);
            glColor4ub(255, 255, 255, 255);
        } else {
            bindTexture(alphaTexture);
            quad(alphaTexture, x, y, srcX, srcY, w, h);
        }
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA);
    } else if (blend == Blend::Additive) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
    }
    if (colorKey) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_EQUAL, 0.0f);
    }
    bindTexture(src);
    quad(src, x, y, srcX, srcY, w, h);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
}

bool drawable(const GLBitmap* b) { return b != nullptr && b->allocated && b->width > 0 && b->height > 0; }

// Composes in the frame buffer's top-left corner and copies the corner into
// dest's texture. compose(x, y) draws the source there.
template <typename Compose>
void drawIntoBitmap(GLBitmap* dest, const ClippedBlit& c, Compose compose) {
    GLState& s = gls();
    const int w = std::min(c.width, s.areaWidth());
    const int h = std::min(c.height, s.areaHeight());
    if (w <= 0 || h <= 0) return;
    useLogicalViewport();
    drawQuad(dest, nullptr, Blend::Opaque, 31, false, 0, 0, c.destX, c.destY, w, h);
    compose(w, h);
    const int yOffset = dest->height - c.destY - h;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, dest->texture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, c.destX, yOffset, 0, s.areaHeight() - h, w, h);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    s.log.writeNumber(c.destX);
    s.log.writeNumber(yOffset);
    useFrameViewport();
}

void setColor(uint32_t color) { glColor3ub((color >> 16) & 255, (color >> 8) & 255, color & 255); }

}  // namespace

extern "C" {

KL_API int32_t klDrawBitmap(int32_t x, int32_t y, KlBitmap* source, int32_t srcX, int32_t srcY, int32_t width,
                            int32_t height, int32_t alpha, int32_t useColorKey, KlBitmap* dest) {
    GLBitmap* src = asRecord(source);
    if (!drawable(src) || src->alphaOnly || alpha <= 0 || alpha > KL_BLEND_MULTIPLY2X) return 0;
    int w = 0;
    int h = 0;
    if (!limitToSource(src->width, src->height, srcX, srcY, width, height, &w, &h)) return 0;
    Blend blend = Blend::Opaque;
    const GLBitmap* alphaTexture = nullptr;
    if (alpha < KL_ALPHA_OPAQUE) {
        blend = Blend::Constant;
    } else if (alpha > KL_ALPHA_OPAQUE) {
        // Any mode past opaque blends by the attached alpha bitmap where there
        // is one, else adds: multiply has no frame-buffer equivalent here.
        alphaTexture = drawable(src->alphaBitmap) ? src->alphaBitmap : nullptr;
        blend = alphaTexture != nullptr ? Blend::AlphaTexture : Blend::Additive;
    }
    const bool colorKey = useColorKey != 0;
    if (dest == nullptr) {
        drawQuad(src, alphaTexture, blend, alpha, colorKey, x, y, srcX, srcY, w, h);
        return 1;
    }
    GLBitmap* d = asRecord(dest);
    ClippedBlit c{};
    if (!drawable(d) || d->alphaOnly ||
        !clipBlit(d->width, d->height, src->width, src->height, x, y, srcX, srcY, w, h, &c))
        return 0;
    drawIntoBitmap(d, c, [&](int cw, int ch) {
        drawQuad(src, alphaTexture, blend, alpha, colorKey, 0, 0, c.srcLeft, c.srcTop, cw, ch);
    });
    return 1;
}

KL_API int32_t klDrawBitmapAlpha(int32_t x, int32_t y, KlBitmap* source, KlBitmap* alphaMap, int32_t srcX, int32_t srcY,
                                 int32_t width, int32_t height, KlBitmap* dest) {
    GLBitmap* src = asRecord(source);
    if (!drawable(src) || src->alphaOnly || dest != nullptr) return 0;
    int w = 0;
    int h = 0;
    if (!limitToSource(src->width, src->height, srcX, srcY, width, height, &w, &h)) return 0;
    // The alpha comes from the given map (an alpha bitmap, or a bitmap with
    // one attached), else from the source's own alpha bitmap. Without either,
    // or with one of another size, nothing is drawn, as in the software backend.
    const GLBitmap* map = asRecord(alphaMap);
    const GLBitmap* alphaTexture = nullptr;
    if (map != nullptr) alphaTexture = map->alphaOnly ? map : map->alphaBitmap;
    if (!drawable(alphaTexture)) alphaTexture = drawable(src->alphaBitmap) ? src->alphaBitmap : nullptr;
    if (alphaTexture == nullptr || alphaTexture->width != src->width || alphaTexture->height != src->height) return 0;
    drawQuad(src, alphaTexture, Blend::AlphaTexture, 31, false, x, y, srcX, srcY, w, h);
    return 1;
}

KL_API void klDrawPoint(int32_t x, int32_t y, uint32_t color, KlBitmap* dest) {
    GLState& s = gls();
    if (dest != nullptr) {
        GLBitmap* d = asRecord(dest);
        if (d->image != nullptr) s.kb.kbSetPixel(d->image, x, y, color);
        return;
    }
    if (s.context == nullptr) return;
    setColor(color);
    glBegin(GL_POINTS);
    glVertex2f(x + 0.5f, y + 0.5f);
    glEnd();
    glColor4ub(255, 255, 255, 255);
}

KL_API void klDrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color, KlBitmap* dest) {
    GLState& s = gls();
    if (dest != nullptr) {
        GLBitmap* d = asRecord(dest);
        if (d->image != nullptr) s.kb.kbDrawLine(d->image, x1, y1, x2, y2, color);
        return;
    }
    if (s.context == nullptr) return;
    // The line's pixels by the software backend's rule, so both backends
    // draw the same pixels; only those inside the frame are sent.
    setColor(color);
    glBegin(GL_POINTS);
    kplat::lineCells(x1, y1, x2, y2, s.areaWidth(), s.areaHeight(),
                     [](int x, int y) { glVertex2f(x + 0.5f, y + 0.5f); });
    glEnd();
    glColor4ub(255, 255, 255, 255);
}

KL_API void klDrawRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t color, KlBitmap* dest) {
    GLState& s = gls();
    if (dest != nullptr) {
        GLBitmap* d = asRecord(dest);
        if (d->image != nullptr) s.kb.kbDrawRect(d->image, left, top, right, bottom, color);
        return;
    }
    if (s.context == nullptr || left >= right || top >= bottom) return;
    setColor(color);
    glRecti(left, top, right, bottom);
    glColor4ub(255, 255, 255, 255);
}

KL_API void klDrawEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t color, KlBitmap* dest) {
    GLState& s = gls();
    if (dest != nullptr) {
        // Into the bitmap's image by the software backend's rule too, one span
        // at a time (the image library's own ellipse includes both corners,
        // which would put it a pixel wider and lower than in software).
        GLBitmap* d = asRecord(dest);
        if (d->image == nullptr) return;
        kplat::ellipseSpans(left, top, right, bottom, d->width, d->height,
                            [&](int y, int x0, int x1) { s.kb.kbDrawRect(d->image, x0, y, x1 - 1, y, color); });
        return;
    }
    if (s.context == nullptr) return;
    // Filled row by row by the software backend's rule.
    setColor(color);
    kplat::ellipseSpans(left, top, right, bottom, s.areaWidth(), s.areaHeight(),
                        [](int y, int x0, int x1) { glRecti(x0, y, x1, y + 1); });
    glColor4ub(255, 255, 255, 255);
}

}  // extern "C"

void drawTextIntoBitmap(GLBitmap* dest, int x, int y, const char* text, uint32_t color) {
    if (!drawable(dest) || dest->alphaOnly) return;
    const ClippedBlit whole{0, 0, 0, 0, dest->width, dest->height};
    drawIntoBitmap(dest, whole, [&](int, int) { callFontLists(x, y, text, color); });
}
