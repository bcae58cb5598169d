#include "startup.h"

#include <algorithm>
#include <cstdio>

#include "callbacks.h"
#include "campaign.h"
#include "catalogue_loading.h"
#include "game_paths.h"
#include "ini_file.h"
#include "key_bindings.h"
#include "kplat/clock.h"
#include "kplat/message_box.h"
#include "kplat/paths.h"
#include "library_binding.h"
#include "main_menu.h"
#include "picture_scaling.h"
#include "shell_globals.h"
#include "startup_dialog.h"
#include "window_size.h"

namespace bulwark {

namespace {

// The display choice after the dialog: OpenGL, then the fallback to the software
// library (remembered in config.ini, so the next dialog shows OpenGL clear).
bool bindChosenBackend(bool openGl) {
    releaseGraphics(gGraphics);
    if (openGl) {
        if (bindGraphics(gGraphics, "k2dlibgl.dll")) return true;
        gConfig.WriteString("Display", "EnableOpenGL", "False");
    }
    return bindGraphics(gGraphics, "k2dlib.dll");
}

void showLogo() {
    const GraphicsBinding& g = gGraphics;
    KlBitmap* logo = g.klLoadBitmapRes("LOGO_ARVEN", 0, "bmp", 0, 0, 0, 0);
    g.klPrepareBuffer(1, 0);
    g.klDrawTextGDI(0, 0, "Loading...", 0xFFFFFF, nullptr);
    if (logo) {
        g.klDrawBitmap(400 - logo->width / 2, 300 - logo->height / 2, logo, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL,
                       KL_ALPHA_OPAQUE, 0, nullptr);
        g.klReleaseBitmap(logo);
    }
    g.klShowBuffer();
    kplat::sleepMs(1000);
}

}  // namespace

void warnOfLockedProgress() {
    if (!gMainMenu.progressLocked) return;
    char line[192];
    std::snprintf(line, sizeof line, "Not saved this run: %s", gMainMenu.progressProblem);
    if (gGraphics.klWriteLog) gGraphics.klWriteLog(line);
    char text[320];
    std::snprintf(text, sizeof text,
                  "Progress cannot be saved: %s.\n\nThe file is kept as it is; campaigns won in this run are not "
                  "saved.",
                  gMainMenu.progressProblem);
    kplat::showMessageBox("Bulwark", text, kplat::MessageBoxIcon::Warning);
}

void locateSettingsFile() {
    gConfig.Release();
    char path[GAME_PATH_SIZE];
    if (!playerFilePath(path, kplat::UserFiles::Settings, "config.ini")) return;
    if (!gConfig.Exists(path)) {
        std::FILE* file = kplat::openFile(path, "ab");
        if (!file) return;
        std::fclose(file);
    }
    gConfig.SetPath(path);
    kplat::removeStaleTemporaryFiles(path);
}

int runGame(const CommandLine& commandLine) {
    // 1. The first binding only tells where the game's folders are.
    if (!bindGraphics(gGraphics, "k2dlib.dll")) return 0;
    // 2. The settings file.
    locateSettingsFile();
    // 3. The dialog, with the command line's presets ticked.
    DisplayOptions options = readDisplayOptions(gConfig);
    if (commandLine.fullscreen) options.fullscreen = *commandLine.fullscreen;
    if (commandLine.openGl) options.openGl = *commandLine.openGl;
    if (!commandLine.noDialog && runStartupDialog(gConfig, options) != STARTUP_PLAY) return 0;
    // 4. The chosen backend.
    if (!bindChosenBackend(options.openGl)) return 0;
    return playGame(options);
}

int playGame(const DisplayOptions& options) {
    const GraphicsBinding& g = gGraphics;
    // 5, 6. The display.
    KlCallbacks callbacks{};
    callbacks.onFrame = onFrame;
    callbacks.onMouse = onMouse;
    callbacks.onKey = onKey;
    callbacks.onMessage = nullptr;
    callbacks.showCursor = 0;
    callbacks.vsync = options.vsync ? 1 : 0;
    callbacks.software = options.disableHardware ? 1 : 0;
    applyPictureScaling(gConfig, [](const char* line) { gGraphics.klWriteLog(line); });
    const int32_t opened = options.fullscreen ? g.klInitFullscreenMode(800, 600, options.use32Bit ? 1 : 0, &callbacks)
                                              : g.klInitWindowMode(10, 10, 800, 600, 0, &callbacks);
    KlDisplayMode mode{};
    if (!opened && (!g.klGetDisplayMode(&mode) || !mode.window)) {
        std::fprintf(stderr, "bulwark: cannot open the display\n");
        shutdownGame();
        return 1;
    }
    restoreWindowSize(gConfig);
    // 7, 8, 9. Caption, logo, log.
    g.klSetWindowCaption("Bulwark");
    showLogo();
    g.klWriteLog("Load game resources...");
    // 10, 11, 12. Audio and the catalogue.
    gAudio.call(&AudioBinding::kaInitAudio, KA_INIT_LOWRATE, static_cast<void*>(nullptr));
    gShell.state = ShellState::Menu;
    LoadBitmaps(gCatalogue, &gGraphics);
    LoadSounds(gCatalogue, gAudio, gGraphics);
    // 13, 14. The menu and the player's save.
    gMainMenu.Build();
    char savePath[GAME_PATH_SIZE];
    if (playerFilePath(savePath, kplat::UserFiles::Saves, "player.sav")) {
        kplat::removeStaleTemporaryFiles(savePath);
        gMainMenu.LoadProgress(savePath);
        warnOfLockedProgress();
    }
    // 15, 16. Settings.
    gSettings.gammaLevel = std::clamp(gConfig.ReadInt("Display", "GammaLevel", 0), GAMMA_LEVEL_MIN, GAMMA_LEVEL_MAX);
    gSettings.soundVolume = std::clamp(gConfig.ReadInt("Audio", "SoundVol", 80), VOLUME_MIN, VOLUME_MAX);
    gSettings.musicVolume = std::clamp(gConfig.ReadInt("Audio", "MusicVol", 50), VOLUME_MIN, VOLUME_MAX);
    g.klSetGamma(gSettings.gammaLevel, gSettings.gammaLevel, gSettings.gammaLevel);
    gKeyBindings.read(gConfig, [](const char* line) { gGraphics.klWriteLog(line); });
    // 17, 18, 19. Title music, the click, the sound volume.
    gAudio.call(&AudioBinding::kaCreateStream, 0u, "\\Music\\main_theme.km");
    gAudio.call(&AudioBinding::kaSetStreamVolume, 0u, volumeGain(gSettings.musicVolume));
    if (gSettings.musicVolume > 0) gAudio.call(&AudioBinding::kaExecuteStream, 0u, 1);
    gClickSound = gAudio.call(&AudioBinding::kaCreateSound, gCatalogue.button, KA_SOUND_VOLUME);
    gAudio.call(&AudioBinding::kaSetGlobalVolume,
                gSettings.soundVolume == 0 ? 0.0f : volumeGain(gSettings.soundVolume));
    // 20, 21. The game runs in the library's loop until a quit request.
    g.klBeginMainLoop();
    rememberWindowSize(gConfig);
    gAudio.call(&AudioBinding::kaReleaseAllSounds);
    shutdownGame();
    return 0;
}

void shutdownGame() {
    gCampaign.Close();
    gMainMenu.Release();
    releaseGraphics(gGraphics);
    releaseAudio(gAudio);
}

}  // namespace bulwark
