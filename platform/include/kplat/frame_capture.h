// kplat/frame_capture.h - presented frames written as picture files, for tests.
//
// Switched on by KPLAT_CAPTURE_FRAMES=<folder> (created when missing). Every
// presented frame is counted; with KPLAT_CAPTURE_EVERY=<n> (a decimal of 1 or
// more; 1 when unset) frames n, 2n, 3n ... are written, each as a 24-bit BMP
// named by its frame number: <folder>/frame_000001.bmp, frame_000002.bmp ...
// An input script's "capture NAME" line (kplat/input_script.h) also writes
// the next presented frame as <folder>/NAME.bmp; KPLAT_CAPTURE_EVERY=none
// writes only those.
// The graphics backends call captureFrame() each time they present a frame.
// Every function may be called from any thread.
#pragma once

#include <cstdint>
#include <string>

#include "kplat/api.h"

namespace kplat {

enum class FrameFormat {
    XRGB8888,  // 32 bits a pixel: a little-endian 0x00RRGGBB word
    RGB565,    // 16 bits a pixel: a little-endian word, red in the top 5 bits
};

// True when KPLAT_CAPTURE_FRAMES names a folder.
KPLAT_API bool isCaptureEnabled();

// Counts one presented frame of width x height pixels, rows pitch bytes
// apart (top row first), and writes it when capture is on and the frame is
// one to keep. The pixels are only read during the call. Returns true when a
// file was written; false when capture is off, the frame is skipped, the
// arguments are unusable (null pixels, a size of 0 or over 16384, a pitch
// shorter than a row) or the file cannot be written.
KPLAT_API bool captureFrame(const void* pixels, int width, int height, int pitch, FrameFormat format);

}  // namespace kplat
