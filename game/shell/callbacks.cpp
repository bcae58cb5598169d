#include "callbacks.h"

#include <cstdio>

#include "campaign.h"
#include "kplat/clock.h"
#include "kplat/keys.h"
#include "kplat/messages.h"
#include "kplat/paths.h"
#include "main_menu.h"
#include "picture_screen.h"
#include "replay_session.h"
#include "shell_globals.h"

namespace bulwark {

namespace {

constexpr uint32_t VK_F11 = kplat::VK_F1 + 10;

void menuFrame(uint32_t tick) {
    const GraphicsBinding& g = gGraphics;
    if (tick - gShell.lastTick > 20) {
        gMainMenu.Update();
        gShell.lastTick = tick;
    }
    g.klPrepareBuffer(1, 0);
    gMainMenu.Draw();
    gShell.frameRate.countFrame(kplat::multimediaTime());
    if (gSettings.showFps) {
        g.klDrawTextGDI(1, 1, gShell.frameRate.text, 0, nullptr);
        g.klDrawTextGDI(0, 0, gShell.frameRate.text, 0xFFFFFF, nullptr);
    }
    g.klDrawBitmap(gShell.mouseX, gShell.mouseY, gCatalogue.cursor, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, KL_ALPHA_OPAQUE,
                   1, nullptr);
    g.klShowBuffer();
}

bool keyDown(int32_t virtualKey) { return (kplat::asyncKeyState(virtualKey) & 0x8000) != 0; }

int64_t readGameFile(const char* path, uint8_t* buffer, std::size_t capacity) {
    std::FILE* file = path ? kplat::openFile(path, "rb") : nullptr;
    if (!file) return -1;
    const std::size_t got = std::fread(buffer, 1, capacity, file);
    std::fclose(file);
    return static_cast<int64_t>(got);
}

void leaveToMenu(void*) {
    gMainMenu.SetResumable(1);
    gShell.state = ShellState::Menu;
}

}  // namespace

int32_t onFrame(uint32_t tick) {
    if (gReplaySession.active()) {
        gReplaySession.frame(tick);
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
        if (key == VK_F11) gSettings.showFps = !gSettings.showFps;
    }
    if (gShell.state == ShellState::Menu) gMainMenu.OnKey(message, key);
    return 1;
}

int32_t onMouse(uint32_t message, uint32_t wParam, int32_t x, int32_t y) {
    gShell.mouseX = x;
    gShell.mouseY = y;
    if (gShell.state == ShellState::Menu) gMainMenu.OnMouse(message, wParam, x, y);
    return 0;
}

GameServices shellGameServices() {
    GameServices services;
    services.graphics = &gGraphics;
    services.audio = &gAudio;
    services.catalogue = &gCatalogue;
    services.settings = &gSettings;
    services.frameRate = &gShell.frameRate;
    services.keyDown = keyDown;
    services.sleep = kplat::sleepMs;
    services.multimediaTime = kplat::multimediaTime;
    services.readFile = readGameFile;
    services.leaveToMenu = leaveToMenu;
    return services;
}

}  // namespace bulwark
