// screenshot_notice.h - F9: the picture on the screen as a PNG in the
// Screenshots folder beside the save (game_paths.h), named by the date and time
// ("bulwark_2026-12-18_20-30-05.png"), and a line on the screen for a moment
// that says where it went (or that it could not be saved).
#pragma once

#include <cstdint>

namespace bulwark {

// Asks for the next shown frame to be written.
void takeScreenshot();

// Draws the notice over the frame being made, while it is due; called by every
// screen before it shows its frame.
void drawScreenshotNotice();

// How long the notice stays, in ms.
inline constexpr uint32_t SCREENSHOT_NOTICE_MS = 2500;

}  // namespace bulwark
