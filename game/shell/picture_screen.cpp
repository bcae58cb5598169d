/*
 * Shows one bitmap centred on the screen until a key is down, then returns to the shell state
 * saved beforehand. showPicture must run first, since pictureFrame draws, and at the end releases,
 * the bitmap left in gShell. A bitmap that did not load leaves the screen without a picture, but a
 * key still ends it.
 */
#include "picture_screen.h"

#include "screenshot_notice.h"

#include "callbacks.h"
#include "kplat/clock.h"
#include "kplat/keys.h"
#include "kplat/messages.h"
#include "screen_timing.h"
#include "shell_globals.h"

namespace bulwark {

void showPicture(const char* file) {
    gShell.savedState = gShell.state;
    gShell.state = ShellState::Picture;
    gShell.picture = gGraphics.klLoadBitmapFile ? gGraphics.klLoadBitmapFile(file, 0, 0, 0, 0) : nullptr;
}

void pictureFrame(uint32_t tick) {
    const GraphicsBinding& g = gGraphics;
    if (tick - gShell.lastTick > SCREEN_POLL_MS) {
        uint8_t keys[256];
        kplat::keyboardState(keys);
        bool anyDown = false;
        for (uint8_t key : keys) anyDown = anyDown || (key & 0x80);
        if (anyDown) {
            gShell.state = gShell.savedState;
            if (gShell.picture && g.klReleaseBitmap) g.klReleaseBitmap(gShell.picture);
            gShell.picture = nullptr;
            kplat::sleepMs(SCREEN_KEY_PAUSE_MS);
            // The bitmap is gone and the state has changed, so this frame draws nothing.
            return;
        }
        gShell.lastTick = tick;
    }
    g.klPrepareBuffer(1, 0);
    if (KlBitmap* picture = gShell.picture) {
        // Half the bitmap's size is taken from the middle of 800 x 600: one of 640 x 480 lands at
        // 80, 60.
        g.klDrawBitmap(400 - picture->width / 2, 300 - picture->height / 2, picture, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL,
                       KL_ALPHA_OPAQUE, 0, nullptr);
    }
    drawScreenshotNotice();
    g.klShowBuffer();
    idleUntilShellUpdate();
}

}  // namespace bulwark
