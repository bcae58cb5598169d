/*
 * Keeps the display state that the init functions, the window procedure and the main loop share.
 * The begin functions and adoptWindow record what the caller asked for, readClientArea refreshes
 * the area later, and describe reports it. None of them sets initialized, though adoptWindow and
 * describe depend on it.
 */
#include "display_model.h"

#include <cstdint>

void DisplayModel::applyCallbacks(const KlCallbacks* callbacks) {
    if (callbacks == nullptr) return;  // defaults stay
    onFrame = callbacks->onFrame;
    onMouse = callbacks->onMouse;
    onKey = callbacks->onKey;
    onMessage = callbacks->onMessage;
    showCursor = callbacks->showCursor;
    vsync = callbacks->vsync;
    software = callbacks->software;
}

// Only forgets the window and doesn't destroy it, so the pointer must no longer be needed when
// this runs.
void DisplayModel::resetToDefaults() {
    initialized = 0;
    fullscreen = 0;
    ownWindow = 1;
    window = nullptr;
    area = kplat::Rect{0, 0, 0, 0};
    onFrame = nullptr;
    onMouse = nullptr;
    onKey = nullptr;
    onMessage = nullptr;
    showCursor = 1;
    vsync = 1;
    software = 0;
}

void DisplayModel::beginWindowMode(int x, int y, int width, int height, const KlCallbacks* callbacks) {
    applyCallbacks(callbacks);
    fullscreen = 0;
    ownWindow = 1;
    // A negative position moves the window without cutting it: x -20 with width 800 gives an area
    // from 0 to 800.
    const int left = x < 0 ? 0 : x;
    const int top = y < 0 ? 0 : y;
    area = kplat::Rect{left, top, left + width, top + height};
}

bool DisplayModel::windowModeFits(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0 || width > MAX_WINDOW_SIDE || height > MAX_WINDOW_SIDE) return false;
    // Added in 64 bits, because beginWindowMode adds the same numbers as int and needs them to
    // fit. For x 2147483000 and width 800 the right edge would be 2147483800, above INT32_MAX, so
    // the answer is false.
    const int64_t left = x < 0 ? 0 : x;
    const int64_t top = y < 0 ? 0 : y;
    return left + width <= INT32_MAX && top + height <= INT32_MAX;
}

void DisplayModel::beginFullscreenMode(int width, int height, int32_t use32BitSwitch, const KlCallbacks* callbacks) {
    applyCallbacks(callbacks);
    fullscreen = 1;
    ownWindow = 1;
    use32Bit = use32BitSwitch != 0;
    area = kplat::Rect{0, 0, width, height};
}

bool DisplayModel::adoptWindow(KlWindow callerWindow, int32_t softwareSwitch) {
    // Read into a local, so a refused window leaves the state as it was. A display that is already
    // initialized refuses too. onMouse, onKey and onMessage keep their values.
    kplat::Rect client{};
    if (callerWindow == nullptr || initialized ||
        !kplat::windowClientRect(static_cast<kplat::Window*>(callerWindow), &client))
        return false;
    window = static_cast<kplat::Window*>(callerWindow);
    ownWindow = 0;
    fullscreen = 0;
    onFrame = nullptr;
    showCursor = 1;
    software = softwareSwitch;
    area = client;
    return true;
}

bool DisplayModel::readClientArea() {
    kplat::Rect client{};
    if (!kplat::windowClientRect(window, &client)) return false;
    // An area with left and right both 100 gets right 110, so areaWidth and areaHeight stay above
    // zero for later users.
    if (client.right - client.left <= 0) client.right = client.left + 10;
    if (client.bottom - client.top <= 0) client.bottom = client.top + 10;
    area = client;
    return true;
}

int32_t DisplayModel::describe(KlDisplayMode* mode, int bitsPerPixel) const {
    if (!initialized) return 0;
    // A null mode still returns 1, so a caller can ask just whether the display is initialized.
    if (mode != nullptr) {
        mode->window = window;
        mode->fullscreen = fullscreen;
        mode->bitsPerPixel = static_cast<uint16_t>(bitsPerPixel);
        mode->width = static_cast<uint16_t>(areaWidth());
        mode->height = static_cast<uint16_t>(areaHeight());
    }
    return 1;
}

int32_t DisplayModel::setCaption(const char* text) const {
    if (text == nullptr || window == nullptr) return 0;
    return kplat::setWindowCaption(window, text) ? 1 : 0;
}
