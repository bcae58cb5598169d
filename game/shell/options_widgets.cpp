/*
 * Draws the options' own widgets from live state instead of stored copies: the tab bar asks the
 * page for its tab, LiveSelector calls current, and ActionRow looks up both bindings at each Draw.
 * A change made elsewhere therefore shows at the next Draw with no notification. Input goes the
 * other way, as calls to showTab and beginCapture on the page, which does the work.
 */
#include "options_widgets.h"

#include <string>

#include "kplat/keys.h"
#include "kplat/messages.h"
#include "kplat/system_font.h"
#include "options_page.h"
#include "pad_bindings.h"
#include "shell_globals.h"

namespace bulwark {

namespace {

// Indexed by the value of OptionsTab, so the order must follow the enum.
constexpr const char* TAB_NAMES[OPTIONS_TAB_COUNT] = {"Controls", "Display", "Sound"};
constexpr uint32_t DIM_TEXT = 0x98A8B8;

// Text at x, centred in a row of the given top and height, with the panels' shadow.
void drawRowText(int32_t x, int32_t top, int32_t height, const char* text, uint32_t color) {
    // Null and empty texts are skipped before their height is measured. A text 13 pixels high in a
    // row of 21 starts (21 - 13) / 2 = 4 below the top.
    const GraphicsBinding& g = gGraphics;
    if (!g.klDrawTextGDI || !text || !text[0]) return;
    const int32_t y = top + (height - kplat::systemFontTextExtent(text).height) / 2;
    g.klDrawTextGDI(x + 1, y + 1, text, 0, nullptr);
    g.klDrawTextGDI(x, y, text, color, nullptr);
}

}  // namespace

OptionsTabBar::OptionsTabBar(OptionsPage& page) : page_(page) {
    x = OPTIONS_LEFT;
    y = OPTIONS_TAB_Y;
    // Each tab takes its width plus a gap of 10, less the gap after the last: 3 * 140 - 10 = 410.
    width = OPTIONS_TAB_COUNT * (OPTIONS_TAB_WIDTH + 10) - 10;
    height = OPTIONS_TAB_HEIGHT;
}

void OptionsTabBar::Draw() {
    for (int32_t i = 0; i < OPTIONS_TAB_COUNT; ++i) {
        const bool current = static_cast<int32_t>(page_.tab()) == i;
        const int32_t tx = x + i * (OPTIONS_TAB_WIDTH + 10);
        drawMenuPanel(tx, y, OPTIONS_TAB_WIDTH, height, TAB_NAMES[i], current);
        // The focus on the row shows as a bar under the current page's name.
        if (current && highlighted && gGraphics.klDrawRect)
            gGraphics.klDrawRect(tx + 8, y + height + 2, tx + OPTIONS_TAB_WIDTH - 8, y + height + 5,
                                 MENU_PANEL_FRAME_LIT, nullptr);
    }
}

int32_t OptionsTabBar::OnMouse(uint32_t message, uint32_t, int32_t px, int32_t py) {
    if (message != kplat::MSG_LBUTTONDOWN || !contains(px, py)) return 0;
    // The quotient picks the tab and the remainder rules out the gap. At 150 from the left, 150 /
    // 140 = 1 with 10 left over hits Display; at 135 the remainder is not below 130, so the click
    // falls between two tabs.
    const int32_t i = (px - x) / (OPTIONS_TAB_WIDTH + 10);
    if ((px - x) % (OPTIONS_TAB_WIDTH + 10) >= OPTIONS_TAB_WIDTH || i >= OPTIONS_TAB_COUNT) return 0;
    gAudio.call(&AudioBinding::kaPlaySound, gClickSound, 0u, 0);
    // Rebuilds the list this bar belongs to, so no member may be touched afterwards; returning a
    // constant is fine.
    page_.showTab(static_cast<OptionsTab>(i));
    return 1;
}

void LiveSelector::Draw() {
    // Calling an empty std::function would throw, so a selector without current keeps the choice
    // it last had.
    if (current) Show(current());
    Selector::Draw();
}

void ActionRow::Draw() {
    const bool lit = highlighted != 0;
    drawMenuPanel(x, y, width, height, nullptr, lit);
    const uint32_t color = lit ? MENU_PANEL_FRAME_LIT : MENU_PANEL_TEXT;
    drawRowText(x + 12, y, height, actionLabel(action_.name).c_str(), color);
    // The waiting row shows the prompt across both columns, hence the return before the key and
    // the button are drawn.
    if (page_.capturing() == action_.gameKey) {
        drawRowText(x + KEY_COLUMN, y, height, "Press the new key or pad button", MENU_PANEL_FRAME_LIT);
        return;
    }
    drawRowText(x + KEY_COLUMN, y, height, kplat::keyName(gKeyBindings.keyFor(action_.gameKey)).c_str(), color);
    kplat::PadInput button;
    if (gPadBindings.buttonFor(action_.gameKey, &button)) {
        drawRowText(x + PAD_COLUMN, y, height, padButtonLabel(button), color);
    } else {
        drawRowText(x + PAD_COLUMN, y, height, "-", DIM_TEXT);
    }
}

// Starts the wait and returns; the binding is made later, when the page receives a key or its
// Update takes a pad press.
void ActionRow::Activate(int32_t, int32_t, int32_t) {
    gAudio.call(&AudioBinding::kaPlaySound, gClickSound, 0u, 0);
    page_.beginCapture(action_.gameKey);
}

}  // namespace bulwark
