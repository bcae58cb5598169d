// kplat/screenshot.h - the player's screenshots: the next shown frame as a PNG.
//
// requestScreenshot() asks for the frame the backends present next (after the
// gamma ramp, at the back buffer's size, as the player sees it without the
// window's bars); the present writes it as an RGB PNG file, replacing the file
// atomically, and the state says how it went. Every function may be called
// from any thread.
#pragma once

#include <cstdint>
#include <string>

#include "kplat/api.h"

namespace kplat {

enum class ScreenshotState { None, Pending, Saved, Failed };

// The next presented frame goes to path (its folder must exist). A request
// made while one is pending replaces it.
KPLAT_API void requestScreenshot(const std::string& path);

// How the last request went, and its path.
KPLAT_API ScreenshotState screenshotState(std::string* path = nullptr);

// Writes a frame of x8r8g8b8 pixels (top row first, pitch in bytes) as an RGB
// PNG file, replacing path atomically. False when the arguments are unusable or
// the file cannot be written.
KPLAT_API bool writePng(const std::string& path, const uint32_t* pixels, int width, int height, int pitch);

}  // namespace kplat
