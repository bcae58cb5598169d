// frame_capture_internal.h - capture of a frame as the window shows it.
#pragma once

#include <cstdint>
#include <string>

#include "window_internal.h"

namespace kplat {

// Captures an x8r8g8b8 frame (top row first, pitch in bytes). With
// KPLAT_CAPTURE_WINDOW=1 the picture written is the window's drawable of
// outerW x outerH pixels: black, with the frame scaled into box by nearest
// pixel, as the backends show it; otherwise the frame itself. False as
// captureFrame() returns it.
bool captureShownFrame(const uint32_t* pixels, int width, int height, int pitch, int outerW, int outerH,
                       const Letterbox& box);

// Whether the next frame captureFrame() counts will be written (numbered or
// named): a backend that must read its frame back first skips the reading
// for frames that are only counted, and counts them with skipCapturedFrame().
bool captureWantsNextFrame();
void skipCapturedFrame();

// The next frame captureFrame() counts is also written as <folder>/<name>.bmp
// (name: a plain file name, checked by the caller). Nothing when capture is off.
void captureNextFrameAs(const std::string& name);

}  // namespace kplat
