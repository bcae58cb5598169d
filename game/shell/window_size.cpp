/*
 * Carries the window's size between the ini file and the live window. Both directions look the
 * window up afresh through the current display mode and do nothing without one.
 */
#include "window_size.h"

#include "ini_file.h"
#include "kplat/window.h"
#include "shell_globals.h"

namespace bulwark {

namespace {

constexpr int MIN_WIDTH = 320, MIN_HEIGHT = 240, MAX_SIDE = 16384;

kplat::Window* gameWindow() {
    KlDisplayMode mode{};
    // The entry is a pointer, tested before the call because it can be null.
    if (!gGraphics.klGetDisplayMode || !gGraphics.klGetDisplayMode(&mode)) return nullptr;
    return static_cast<kplat::Window*>(mode.window);
}

}  // namespace

void restoreWindowSize(IniFile& config) {
    kplat::Window* window = gameWindow();
    if (window == nullptr) return;
    // The game draws 800 x 600 whatever the window: kplat scales it there.
    kplat::setWindowPictureSize(window, 800, 600);
    kplat::setWindowResizable(window, true);
    const int w = config.ReadInt("Display", "WindowWidth", 0);
    const int h = config.ReadInt("Display", "WindowHeight", 0);
    // Both sides must pass: a missing key reads as 0, so 1024 x 0 changes nothing.
    if (w >= MIN_WIDTH && h >= MIN_HEIGHT && w <= MAX_SIDE && h <= MAX_SIDE) kplat::resizeWindow(window, w, h);
}

void rememberWindowSize(IniFile& config) {
    kplat::Window* window = gameWindow();
    int w = 0, h = 0;
    if (window == nullptr || kplat::isWindowFullscreen(window) || !kplat::windowSize(window, &w, &h)) return;
    // restoreWindowSize would ignore such a size, so the stored one stays.
    if (w < MIN_WIDTH || h < MIN_HEIGHT) return;
    if (config.ReadInt("Display", "WindowWidth", 0) == w && config.ReadInt("Display", "WindowHeight", 0) == h) return;
    // Only a size the player chose is written: the first window is 800 x 600.
    if (w == 800 && h == 600 && config.ReadInt("Display", "WindowWidth", 0) == 0) return;
    // Once a width is stored, 800 x 600 gets here too: it replaces a saved 1024 x 768.
    config.WriteInt("Display", "WindowWidth", w);
    config.WriteInt("Display", "WindowHeight", h);
}

}  // namespace bulwark
