// Drawing a dialog in the classic grey look, in software, and running its
// window over SDL.
#include "dialog_view.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "keymap.h"
#include "kplat/keys.h"
#include "kplat/system_font.h"
#include "window_internal.h"

namespace kplat {
namespace {

// Paints a dialog model into a buffer of 0xRRGGBB pixels and runs the window that shows it.
// showDialogWindow loops until the model has ended: it repaints after its own events, turns SDL
// key, mouse and close events into model calls, and passes other events on. drawDialog only reads
// the model and paints the controls in item order through a Canvas over the buffer. The view keeps
// no control state of its own, so what the player sees follows from the model.
constexpr uint32_t FACE = 0xD4D0C8, HIGHLIGHT = 0xFFFFFF, SHADOW = 0x808080, DARK = 0x404040, TEXT = 0x000000,
                   GREY_TEXT = 0x808080, WINDOW = 0xFFFFFF, SELECTION = 0x000080;
constexpr int BOX = 13;  // check box and radio button size in pixels

// A pixel buffer; every write is clipped to it.
struct Canvas {
    std::vector<uint32_t>& px;
    int w, h;

    void put(int x, int y, uint32_t c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<size_t>(y) * w + x] = c;
    }
    void fill(int x, int y, int rw, int rh, uint32_t c) {
        int x0 = std::max(x, 0), y0 = std::max(y, 0);
        int x1 = std::min(x + rw, w), y1 = std::min(y + rh, h);
        for (int yy = y0; yy < y1; ++yy)
            std::fill(px.begin() + static_cast<ptrdiff_t>(yy) * w + x0,
                      px.begin() + static_cast<ptrdiff_t>(yy) * w + x1, c);
    }
    void hline(int x, int y, int len, uint32_t c) { fill(x, y, len, 1, c); }
    void vline(int x, int y, int len, uint32_t c) { fill(x, y, 1, len, c); }
    // Two-tone frame: topLeft on the top and left edges, bottomRight on the others.
    void frame(int x, int y, int rw, int rh, uint32_t topLeft, uint32_t bottomRight) {
        // The top and left lines stop one pixel short, so the top right and bottom left corners
        // take the bottomRight colour.
        hline(x, y, rw - 1, topLeft);
        vline(x, y, rh - 1, topLeft);
        hline(x, y + rh - 1, rw, bottomRight);
        vline(x + rw - 1, y, rh, bottomRight);
    }
    void dotted(int x, int y, int rw, int rh, uint32_t c = TEXT) {
        // Dots fall on every second pixel counted from the corner: a width of 7 puts them at 0, 2,
        // 4 and 6.
        for (int i = 0; i < rw; i += 2) {
            put(x + i, y, c);
            put(x + i, y + rh - 1, c);
        }
        for (int i = 0; i < rh; i += 2) {
            put(x, y + i, c);
            put(x + rw - 1, y + i, c);
        }
    }
    // Text with its mnemonic underlined, clipped to clip.
    void text(const DialogItem& item, const std::string& label, int x, int y, uint32_t c, const PixelRect& clip) {
        // ClipRect takes the right and bottom edges, where PixelRect holds a width and height.
        ClipRect r{clip.x, clip.y, clip.x + clip.w, clip.y + clip.h};
        systemFontBlendText(label.c_str(), x, y, c, px.data(), w, h, w * 4, &r);
        // The index belongs to the item, but the label is passed separately, so it is checked
        // against the text really drawn. An index of -1 means no underline.
        if (item.mnemonicIndex < 0 || item.mnemonicIndex >= static_cast<int>(label.size())) return;
        // The underline starts after the width of the characters before the marked one: for "Save"
        // marked at index 2, after "Sa". It is one pixel shorter than the letter's advance, which
        // leaves a gap before the next letter.
        int ux = x + systemFontTextExtent(label.c_str(), item.mnemonicIndex).width;
        int uw = systemFontGlyph(static_cast<uint8_t>(label[item.mnemonicIndex]))->advance;
        int uy = y + systemFontAscent() + 1;
        if (uy < clip.y || uy >= clip.y + clip.h) return;
        int x0 = std::max(ux, clip.x), x1 = std::min(ux + uw - 1, clip.x + clip.w);
        if (x1 > x0) hline(x0, uy, x1 - x0, c);
    }
};

int textWidth(const std::string& s) { return systemFontTextExtent(s.c_str()).width; }

// The label of a check box or radio button, right of its mark.
void drawMarkLabel(Canvas& cv, const DialogItem& item, bool focused) {
    const uint32_t ink = item.enabled ? TEXT : GREY_TEXT;
    const int textX = item.rect.x + BOX + 4;
    const int textY = item.rect.y + (item.rect.h - systemFontHeight()) / 2;
    // Templates are laid out for a narrower font than ours: a label may run past
    // its control to the dialog's edge rather than lose its end.
    const PixelRect clip{item.rect.x, item.rect.y, cv.w - item.rect.x, item.rect.h};
    cv.text(item, item.label, textX, textY, ink, clip);
    // The focus mark surrounds the label, not the box, and its width is limited so that it ends
    // inside the dialog's right edge.
    if (focused) cv.dotted(textX - 1, textY, std::min(textWidth(item.label) + 2, cv.w - textX), systemFontHeight());
}

void drawCheckBox(Canvas& cv, const DialogItem& item, bool focused) {
    const int bx = item.rect.x, by = item.rect.y + (item.rect.h - BOX) / 2;
    cv.fill(bx, by, BOX, BOX, item.enabled ? WINDOW : FACE);
    // Dark at the top left and light at the bottom right, here and again one pixel further in,
    // makes the box look sunken.
    cv.frame(bx, by, BOX, BOX, SHADOW, HIGHLIGHT);
    cv.frame(bx + 1, by + 1, BOX - 2, BOX - 2, DARK, FACE);
    if (item.state) {
        const uint32_t ink = item.enabled ? TEXT : GREY_TEXT;
        // A tick: down-right for three pixels, then up-right for four, three rows thick.
        for (int i = 0; i < 7; ++i) {
            int x = bx + 3 + i;
            // This is the top of each three-pixel stroke: for i from 0 to 6 the offsets are 5, 6,
            // 7, 6, 5, 4, 3.
            int y = by + (i < 3 ? 5 + i : 9 - i);
            cv.vline(x, y, 3, ink);
        }
    }
    drawMarkLabel(cv, item, focused);
}

void drawRadio(Canvas& cv, const DialogItem& item, bool focused) {
    const int bx = item.rect.x, by = item.rect.y + (item.rect.h - BOX) / 2;
    // With a 13-pixel mark the centre is 6.0. Pixels with a squared distance up to 37 belong to
    // the disc, those beyond 4.8 squared (23.04) form its rim, and those up to 5 form the dot of a
    // set button.
    const double c = (BOX - 1) / 2.0;
    for (int y = 0; y < BOX; ++y)
        for (int x = 0; x < BOX; ++x) {
            double d2 = (x - c) * (x - c) + (y - c) * (y - c);
            if (d2 > c * c + 1) continue;
            uint32_t col = item.enabled ? WINDOW : FACE;
            // The rim is split along the diagonal, shadow at the upper left and highlight at the
            // lower right, which gives it the same sunken look as a check box.
            if (d2 > (c - 1.2) * (c - 1.2)) col = (x + y < BOX) ? SHADOW : HIGHLIGHT;
            if (item.state && d2 <= 5.0) col = item.enabled ? TEXT : GREY_TEXT;
            cv.put(bx + x, by + y, col);
        }
    drawMarkLabel(cv, item, focused);
}

void drawButton(Canvas& cv, const DialogItem& item, bool focused, bool pressed, bool isDefault) {
    PixelRect r = item.rect;
    cv.fill(r.x, r.y, r.w, r.h, FACE);
    if (isDefault || focused) {
        cv.frame(r.x, r.y, r.w, r.h, TEXT, TEXT);
        // The black outline takes the outermost pixel and the rest moves in by one, so a button
        // keeps its outer size when it gains or loses the focus.
        r = PixelRect{r.x + 1, r.y + 1, r.w - 2, r.h - 2};
    }
    if (pressed) {
        cv.frame(r.x, r.y, r.w, r.h, SHADOW, SHADOW);
    } else {
        cv.frame(r.x, r.y, r.w, r.h, HIGHLIGHT, DARK);
        cv.frame(r.x + 1, r.y + 1, r.w - 2, r.h - 2, FACE, SHADOW);
    }
    // A held button has a flat frame, and its label moves one pixel right and down, so it looks
    // pushed in.
    const int off = pressed ? 1 : 0;
    const int tx = r.x + (r.w - textWidth(item.label)) / 2 + off;
    const int ty = r.y + (r.h - systemFontHeight()) / 2 + off;
    PixelRect inner{r.x + 2, r.y + 2, r.w - 4, r.h - 4};
    cv.text(item, item.label, tx, ty, item.enabled ? TEXT : GREY_TEXT, inner);
    if (focused) cv.dotted(r.x + 3, r.y + 3, r.w - 6, r.h - 6);
}

void drawGroupBox(Canvas& cv, const DialogItem& item) {
    const PixelRect& r = item.rect;
    // The frame starts half a text line down, so the label sits across its top edge: with a
    // 16-pixel font, 8 pixels below the control's top.
    const int top = r.y + systemFontHeight() / 2;
    cv.frame(r.x, top, r.w, r.h - (top - r.y), SHADOW, HIGHLIGHT);
    // The same frame one pixel further in with the tones swapped makes the line look etched, not
    // raised or sunken.
    cv.frame(r.x + 1, top + 1, r.w - 2, r.h - (top - r.y) - 2, HIGHLIGHT, SHADOW);
    if (item.label.empty()) return;
    const int tx = r.x + 8;
    // Wipes the frame behind the label with two pixels to spare on each side, so it has to come
    // after the frames and before the text.
    cv.fill(tx - 2, r.y, textWidth(item.label) + 4, systemFontHeight(), FACE);
    cv.text(item, item.label, tx, r.y, item.enabled ? TEXT : GREY_TEXT, r);
}

void drawList(Canvas& cv, const DialogModel& model, int index, bool focused) {
    const DialogItem& item = model.items()[index];
    const PixelRect& r = item.rect;
    cv.fill(r.x, r.y, r.w, r.h, item.enabled ? WINDOW : FACE);
    cv.frame(r.x, r.y, r.w, r.h, SHADOW, HIGHLIGHT);
    cv.frame(r.x + 1, r.y + 1, r.w - 2, r.h - 2, DARK, FACE);
    const PixelRect inner{r.x + 2, r.y + 2, r.w - 4, r.h - 4};
    // Row count, row height and top row come from the model, so the rows drawn here are the ones
    // that mouseDown and the page keys reckon with.
    const int rows = model.visibleRows(index), rh = model.rowHeight();
    for (int row = 0; row < rows; ++row) {
        const int n = item.listTop + row;
        if (n >= static_cast<int>(item.items.size())) break;
        const int y = inner.y + row * rh;
        const bool selected = n == item.state;
        uint32_t ink = item.enabled ? TEXT : GREY_TEXT;
        if (selected) {
            // The bar is cut at the list's inner edge, because visibleRows reports one row even
            // when the list is too low to hold it.
            cv.fill(inner.x, y, inner.w, std::min(rh, inner.y + inner.h - y), item.enabled ? SELECTION : SHADOW);
            ink = WINDOW;
        }
        DialogItem plain;  // list rows carry no mnemonics
        cv.text(plain, item.items[n], inner.x + 2, y, ink, inner);
        if (selected && focused) cv.dotted(inner.x, y, inner.w, std::min(rh, inner.y + inner.h - y), HIGHLIGHT);
    }
}

void drawPicture(Canvas& cv, const DialogItem& item) {
    const DecodedImage& img = item.image;
    if (img.pixels.empty()) return;
    const PixelRect& r = item.rect;
    // Centres the image. One larger than its control gets an offset outside it, and the loops then
    // start at the first pixel that shows: 100 pixels in a width of 60 give an offset of -20, so
    // columns 20 to 79 are drawn.
    const int ox = r.x + (r.w - img.width) / 2, oy = r.y + (r.h - img.height) / 2;
    for (int y = std::max(0, r.y - oy); y < img.height && oy + y < r.y + r.h; ++y)
        for (int x = std::max(0, r.x - ox); x < img.width && ox + x < r.x + r.w; ++x) {
            uint32_t p = img.pixels[static_cast<size_t>(y) * img.width + x];
            // The top byte is the opacity: 0 leaves the background, 255 replaces it, and values
            // between are blended below.
            uint32_t a = p >> 24;
            if (a == 0) continue;
            if (a < 255) {
                int cx = ox + x, cy = oy + y;
                // The blend reads the background straight from the buffer, so it needs its own
                // bounds test; put checks only the write.
                if (cx < 0 || cy < 0 || cx >= cv.w || cy >= cv.h) continue;
                uint32_t b = cv.px[static_cast<size_t>(cy) * cv.w + cx];
                // Mixes one colour channel by opacity, with 127 added for rounding: 200 over 100
                // at opacity 128 gives (25600 + 12700 + 127) / 255 = 150.
                auto mix = [a](uint32_t s, uint32_t d) { return (s * a + d * (255 - a) + 127) / 255; };
                p = (mix((p >> 16) & 255, (b >> 16) & 255) << 16) | (mix((p >> 8) & 255, (b >> 8) & 255) << 8) |
                    mix(p & 255, b & 255);
            }
            cv.put(ox + x, oy + y, p & 0xFFFFFF);
        }
}

}  // namespace

void drawDialog(const DialogModel& model, std::vector<uint32_t>& pixels) {
    // Each paint starts from a blank face, so nothing is left over from the last one. Later items
    // cover earlier ones, which is why mouseDown searches from the end.
    pixels.assign(static_cast<size_t>(model.width()) * model.height(), FACE);
    Canvas cv{pixels, model.width(), model.height()};
    const auto& items = model.items();
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const DialogItem& item = items[i];
        const bool focused = model.focus() == i;
        switch (item.kind) {
            case ControlKind::CheckBox: drawCheckBox(cv, item, focused); break;
            case ControlKind::RadioButton: drawRadio(cv, item, focused); break;
            case ControlKind::PushButton:
            case ControlKind::DefaultPushButton:
                drawButton(cv, item, focused, model.pressed() == i, item.kind == ControlKind::DefaultPushButton);
                break;
            case ControlKind::GroupBox: drawGroupBox(cv, item); break;
            case ControlKind::ListBox: drawList(cv, model, i, focused); break;
            case ControlKind::Picture: drawPicture(cv, item); break;
            case ControlKind::Text:
                cv.text(item, item.label, item.rect.x, item.rect.y, item.enabled ? TEXT : GREY_TEXT, item.rect);
                break;
        }
    }
}

int32_t showDialogWindow(DialogModel& model, const std::string& title) {
    // DIALOG_RUNNING as the return value means that no window was shown; runDialog makes a cancel
    // of it.
    if (!ensureVideo()) return DIALOG_RUNNING;
    std::string utf8;
    // Each title byte is read as one Latin-1 character, while SDL expects UTF-8, so bytes from
    // 0x80 up become two: 0xE9 turns into 0xC3 0xA9.
    for (unsigned char c : title) {
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    SDL_Window* win = SDL_CreateWindow(utf8.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, model.width(),
                                       model.height(), SDL_WINDOW_SHOWN);
    if (!win) {
        std::fprintf(stderr, "kplat: cannot open the dialog \"%s\": %s\n", title.c_str(), SDL_GetError());
        return DIALOG_RUNNING;
    }
    const uint32_t id = SDL_GetWindowID(win);
    // The cursor may be hidden at this point. Its state is kept so that it can be put back once
    // the dialog closes.
    const int cursorWas = SDL_ShowCursor(SDL_QUERY);
    SDL_ShowCursor(SDL_ENABLE);
    SDL_RaiseWindow(win);
    std::vector<uint32_t> pixels;
    // Starts true so that the dialog is painted before the first wait for input.
    bool dirty = true;
    while (!model.ended()) {
        if (dirty) {
            drawDialog(model, pixels);
            // Fetched anew for each paint, because SDL can replace the window's surface when the
            // window changes.
            SDL_Surface* target = SDL_GetWindowSurface(win);
            // This surface only wraps the pixels vector without copying it, so it is freed before
            // the next paint fills the vector again. RGB888 here means 32 bits per pixel with the
            // top byte unused, matching the buffer.
            SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), model.width(), model.height(), 32,
                                                                  model.width() * 4, SDL_PIXELFORMAT_RGB888);
            if (target && src) {
                SDL_BlitSurface(src, nullptr, target, nullptr);
                SDL_UpdateWindowSurface(win);
            }
            if (src) SDL_FreeSurface(src);
            dirty = false;
        }
        SDL_Event e;
        // A timeout leads back to the loop's test without repainting, since dirty is still false.
        if (!SDL_WaitEventTimeout(&e, 100)) continue;
        bool mine = false;
        switch (e.type) {
            case SDL_KEYDOWN:
                mine = e.key.windowID == id;
                if (mine) {
                    int vk = virtualKeyFromSdl(e.key.keysym.sym, e.key.keysym.scancode);
                    model.keyDown(vk, (e.key.keysym.mod & KMOD_SHIFT) != 0, (e.key.keysym.mod & KMOD_ALT) != 0);
                }
                break;
            // Key releases and mouse moves over the dialog do nothing to the model, but claiming
            // them keeps them from handleSdlEvent.
            case SDL_KEYUP: mine = e.key.windowID == id; break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                mine = e.button.windowID == id;
                if (mine && e.button.button == SDL_BUTTON_LEFT) {
                    if (e.type == SDL_MOUSEBUTTONDOWN)
                        model.mouseDown(e.button.x, e.button.y);
                    else
                        model.mouseUp(e.button.x, e.button.y);
                }
                break;
            case SDL_MOUSEMOTION: mine = e.motion.windowID == id; break;
            case SDL_WINDOWEVENT:
                // Claiming the window's own events also marks it dirty, so the contents are
                // painted again after it was covered or restored.
                mine = e.window.windowID == id;
                if (mine && e.window.event == SDL_WINDOWEVENT_CLOSE) model.cancel();
                break;
            case SDL_QUIT:
                // A quit request names no window. It cancels the dialog and is not passed on to
                // handleSdlEvent.
                model.cancel();
                mine = true;
                break;
            case SDL_TEXTINPUT:
            // Text events are claimed whichever window they name, so what is typed while the
            // dialog is up does not reach the game as text.
            case SDL_TEXTEDITING: mine = true; break;
            default: break;
        }
        if (mine)
            dirty = true;
        else
            handleSdlEvent(e);  // the game window's events keep their way
    }
    SDL_ShowCursor(cursorWas);
    // The window goes only after the loop, when the model has its result, so the result is read
    // from the model and not from the window.
    SDL_DestroyWindow(win);
    return model.result();
}

}  // namespace kplat
