#include "callbacks.h"

#include "active_mission.h"
#include "attract_mode.h"
#include "key_bindings.h"

#include "campaign.h"
#include "editor_test_play.h"
#include "focus_pause.h"
#include "kplat/clock.h"
#include "kplat/gamepad.h"
#include "kplat/keys.h"
#include "kplat/messages.h"
#include "main_menu.h"
#include "picture_screen.h"
#include "replay_session.h"
#include "screen_timing.h"
#include "screenshot_notice.h"
#include "shell_globals.h"

namespace bulwark {

namespace {

void menuFrame(uint32_t tick) {
    gAttract.menuFrame(tick);
    if (gReplaySession.active()) return;
    const GraphicsBinding& g = gGraphics;
    if (tick - gShell.lastTick > SCREEN_POLL_MS) {
        gMainMenu.Update();
        gShell.lastTick = tick;
    }
    g.klPrepareBuffer(1, 0);
    gMainMenu.Draw();
    gShell.menuFrameRate.countFrame(kplat::multimediaTime());
    if (gSettings.showFps) {
        g.klDrawTextGDI(1, 1, gShell.menuFrameRate.text, 0, nullptr);
        g.klDrawTextGDI(0, 0, gShell.menuFrameRate.text, 0xFFFFFF, nullptr);
    }
    g.klDrawBitmap(gShell.mouseX, gShell.mouseY, gCatalogue.cursor, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, KL_ALPHA_OPAQUE,
                   1, nullptr);
    drawScreenshotNotice();
    g.klShowBuffer();
    idleUntilShellUpdate();
}

void leaveToMenu(void*) {
    gMainMenu.SetResumable(1);
    gShell.state = ShellState::Menu;
}

}  // namespace

void idleUntilShellUpdate() {
    const uint32_t since = kplat::tickCount() - gShell.lastTick;
    if (since <= SCREEN_POLL_MS) kplat::idleUntilMessage(SCREEN_POLL_MS + 1 - since);
}

int32_t onFrame(uint32_t tick) {
    if (gShell.state != gShell.lastFrameState) {
        gShell.lastFrameState = gShell.state;
        const uint32_t now = kplat::multimediaTime();
        if (gShell.state == ShellState::Menu) gShell.menuFrameRate.restart(now);
        if (gShell.state == ShellState::Mission) gShell.missionFrameRate.restart(now);
    }
    // A pad plays the mission's keys in a mission and the menu's keys elsewhere.
    kplat::setGamepadMode(gShell.state == ShellState::Mission ? kplat::PadMode::Mission : kplat::PadMode::Menu);
    // With two players in the campaign, the second pad drives the second tank.
    kplat::setGamepadPlayers(gCampaign.game ? gCampaign.game->playerCount : 1);
    if (gReplaySession.active()) {
        gReplaySession.frame(tick);
        return 1;
    }
    if (gTestPlay.active()) {
        gTestPlay.frame(tick);
        return 1;
    }
    switch (gShell.state) {
        case ShellState::Mission: gCampaign.Step(tick); break;
        case ShellState::Menu: menuFrame(tick); break;
        case ShellState::Picture: pictureFrame(tick); break;
    }
    return 1;
}

int32_t onKey(uint32_t message, uint32_t key) {
    if (message == kplat::MSG_KEYDOWN) {
        if (key == kplat::VK_F12) kplat::postQuitMessage(0);
        if (key == kplat::VK_F11) gSettings.showFps = !gSettings.showFps;
        if (screenshotKey(key)) takeScreenshot();
    }
    // A key ends a demo (and is used up by it); a replay on the screen takes no
    // keys, and Escape ends one watched from the menu.
    if (gAttract.noteInput(kplat::tickCount())) return 1;
    if (gReplaySession.active()) {
        if (message == kplat::MSG_KEYDOWN && key == kplat::VK_ESCAPE && gReplaySession.returnsToMenu())
            gReplaySession.stop();
        return 1;
    }
    if (gShell.state == ShellState::Menu) gMainMenu.OnKey(message, key);
    return 1;
}

int32_t onMouse(uint32_t message, uint32_t wParam, int32_t x, int32_t y) {
    gShell.mouseX = x;
    gShell.mouseY = y;
    // A move is no input for the demo; a click is, and ends it.
    if (message != kplat::MSG_MOUSEMOVE && gAttract.noteInput(kplat::tickCount())) return 0;
    if (gShell.state == ShellState::Menu && !gReplaySession.active()) gMainMenu.OnMouse(message, wParam, x, y);
    return 0;
}

int32_t onWindowMessage(void*, uint32_t message, uint32_t wParam, uint32_t) {
    if (message == kplat::MSG_ACTIVATEAPP) onFocusChange(wParam != 0);
    return 0;
}

GameServices shellGameServices() {
    GameServices services;
    services.graphics = &gGraphics;
    services.audio = &gAudio;
    services.catalogue = &gCatalogue;
    services.settings = &gSettings;
    services.frameRate = &gShell.missionFrameRate;
    // Keys through the player's bindings; sleeping, the clock and file reading
    // keep the platform defaults of GameServices, the same ones the gameplay
    // tests run with.
    services.keyDown = boundKeyDown;
    services.leaveToMenu = leaveToMenu;
    services.drawOver = [](void*) { drawScreenshotNotice(); };
    return services;
}

}  // namespace bulwark
