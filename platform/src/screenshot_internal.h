// screenshot_internal.h - how the presents hand a frame to a pending screenshot.
#pragma once

#include <cstdint>

namespace kplat {

// True while a screenshot waits for the next frame (a present reads its pixels
// back only then).
bool screenshotPending();

// Takes the frame (x8r8g8b8, top row first) for the pending screenshot, if any.
void offerScreenshotFrame(const uint32_t* pixels, int width, int height, int pitch);

}  // namespace kplat
