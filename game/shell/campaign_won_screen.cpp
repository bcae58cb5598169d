/*
 * Paints one complete frame from back to front and then shows it: the background if it was loaded,
 * a framed box and three lines of text. It keeps no state of its own.
 */
#include "campaign_won_screen.h"

#include <cstdio>

#include "shell_globals.h"

namespace bulwark {

namespace {

constexpr uint32_t FRAME_COLOR = 0x6688AA;
constexpr uint32_t FILL_COLOR = 0x203050;
constexpr uint32_t TITLE_COLOR = 0xFF8080;
constexpr uint32_t LINE_COLOR = 0xCCCCFF;
constexpr uint32_t PROMPT_COLOR = 0xFFFFFF;

// The black copy goes first, one pixel right and down, so that the coloured text lies over it.
void shadowed(int32_t x, int32_t y, const char* text, uint32_t color) {
    gGraphics.klDrawTextGDI(x + 1, y + 1, text, 0, nullptr);
    gGraphics.klDrawTextGDI(x, y, text, color, nullptr);
}

}  // namespace

void drawCampaignWon(const char* campaignName, int32_t levelsWon) {
    const GraphicsBinding& g = gGraphics;
    g.klPrepareBuffer(1, 0);
    if (gCatalogue.background) {
        g.klDrawBitmap(0, 0, gCatalogue.background, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, KL_ALPHA_OPAQUE, 0, nullptr);
    }
    g.klDrawRect(150, 200, 650, 360, FRAME_COLOR, nullptr);
    // Inset by 3 pixels on each side, which leaves the rectangle below visible as a border.
    g.klDrawRect(153, 203, 647, 357, FILL_COLOR, nullptr);
    shadowed(180, 225, CAMPAIGN_WON_TITLE, TITLE_COLOR);
    char line[128];
    std::snprintf(line, sizeof line, "%s: all %d level%s won",
                  campaignName && campaignName[0] ? campaignName : "Campaign", levelsWon, levelsWon == 1 ? "" : "s");
    shadowed(180, 260, line, LINE_COLOR);
    shadowed(180, 320, CAMPAIGN_WON_PROMPT, PROMPT_COLOR);
    g.klShowBuffer();
}

}  // namespace bulwark
