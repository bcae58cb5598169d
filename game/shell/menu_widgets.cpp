/*
 * Draws framed text panels and builds the button and the selector on them. Activating a selector
 * steps its choice, rebuilds the label and sends itself a command; the inherited
 * TextButton::Command then plays the click and calls the action, or hands the command to
 * Widget::Command when no action is set.
 */
#include "menu_widgets.h"

#include <cstdio>

#include "kplat/system_font.h"
#include "shell_globals.h"

namespace bulwark {

void drawMenuPanel(int32_t x, int32_t y, int32_t width, int32_t height, const char* label, bool lit) {
    const GraphicsBinding& g = gGraphics;
    if (!g.klDrawRect || width <= 4 || height <= 4) return;
    // The frame is the 2-pixel border of this rectangle that the fill leaves uncovered, so the
    // fill must come second.
    g.klDrawRect(x, y, x + width, y + height, lit ? MENU_PANEL_FRAME_LIT : MENU_PANEL_FRAME, nullptr);
    g.klDrawRect(x + 2, y + 2, x + width - 2, y + height - 2, MENU_PANEL_FILL, nullptr);
    if (!label || !label[0] || !g.klDrawTextGDI) return;
    const kplat::TextExtent extent = kplat::systemFontTextExtent(label);
    const int32_t tx = x + (width - extent.width) / 2;
    const int32_t ty = y + (height - extent.height) / 2;
    g.klDrawTextGDI(tx + 1, ty + 1, label, 0, nullptr);
    g.klDrawTextGDI(tx, ty, label, lit ? MENU_PANEL_FRAME_LIT : MENU_PANEL_TEXT, nullptr);
}

void TextButton::Place(int32_t px, int32_t py, int32_t w, int32_t h, const char* text) {
    x = px;
    y = py;
    width = w;
    height = h;
    std::snprintf(label, sizeof label, "%s", text ? text : "");
}

void TextButton::Draw() { drawMenuPanel(x, y, width, height, label, highlighted != 0); }

void TextButton::Command(Widget* sender, int32_t kind, int32_t value, int32_t extra) {
    if (!action) {
        Widget::Command(sender, kind, value, extra);
        return;
    }
    gAudio.call(&AudioBinding::kaPlaySound, gClickSound, 0u, 0);
    action(value);
}

void Selector::Setup(const char* captionText, const char* const* choiceTexts, int32_t count, int32_t current) {
    // Only the pointers are kept and Show() reads them again, so the caption must outlive the
    // selector too.
    caption = captionText ? captionText : "";
    choices = choiceTexts;
    choiceCount = choiceTexts && count > 0 ? count : 0;
    Show(current);
}

void Selector::Show(int32_t current) {
    // Out of range means the first choice, not the nearest: of three choices, -1 and 3 both show
    // 0.
    choice = current < 0 || current >= choiceCount ? 0 : current;
    std::snprintf(label, sizeof label, "%s: %s", caption, choiceCount ? choices[choice] : "");
}

void Selector::Activate(int32_t, int32_t, int32_t) {
    if (choiceCount == 0) return;
    // Steps before sending, so the action receives the new choice.
    Show((choice + 1) % choiceCount);
    Command(this, MENU_KIND_CHOICE, choice, 0);
}

}  // namespace bulwark
