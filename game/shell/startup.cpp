#include "startup.h"

#include <cstdio>

#include "callbacks.h"
#include "campaign.h"
#include "catalogue_loading.h"
#include "game_paths.h"
#include "ini_file.h"
#include "kplat/clock.h"
#include "kplat/paths.h"
#include "library_binding.h"
#include "main_menu.h"
#include "replay_session.h"
#include "shell_globals.h"
#include "startup_dialog.h"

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

void locateSettingsFile() {
    gConfig.Release();
    char project[GAME_PATH_SIZE];
    char path[GAME_PATH_SIZE];
    if (!projectDirectory(project) || !formatPath(path, "%s\\Engine\\config.ini", project)) return;
    if (!gConfig.Exists(path)) {
        std::FILE* file = kplat::openFile(path, "ab");
        if (!file) return;
        std::fclose(file);
    }
    gConfig.SetPath(path);
}

int runGame(const CommandLine& commandLine) {
    // A replay is read before anything opens, so that a file that cannot be played
    // is said at once.
    Replay replay;
    const bool replaying = !commandLine.replayPath.empty();
    if (replaying) {
        const ReplayError error = readReplayFile(commandLine.replayPath, replay);
        if (error != ReplayError::None) {
            std::fprintf(stderr, "bulwark: %s: %s\n", commandLine.replayPath.c_str(), replayErrorText(error));
            return REPLAY_REFUSED_EXIT;
        }
    }
    // 1. The first binding only tells where the game's folders are.
    if (!bindGraphics(gGraphics, "k2dlib.dll")) return 0;
    // 2. The settings file.
    locateSettingsFile();
    // 3. The dialog, with the command line's presets ticked.
    DisplayOptions options = readDisplayOptions(gConfig);
    if (commandLine.fullscreen) options.fullscreen = *commandLine.fullscreen;
    if (commandLine.openGl) options.openGl = *commandLine.openGl;
    if (!commandLine.noDialog && !replaying && runStartupDialog(gConfig, options) != STARTUP_PLAY) return 0;
    // 4. The chosen backend.
    if (!bindChosenBackend(options.openGl)) return 0;
    return playGame(options, replaying ? &replay : nullptr);
}

int playGame(const DisplayOptions& options, const Replay* replay) {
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
    const int32_t opened = options.fullscreen ? g.klInitFullscreenMode(800, 600, options.use32Bit ? 1 : 0, &callbacks)
                                              : g.klInitWindowMode(10, 10, 800, 600, 0, &callbacks);
    KlDisplayMode mode{};
    if (!opened && (!g.klGetDisplayMode(&mode) || !mode.window)) {
        std::fprintf(stderr, "bulwark: cannot open the display\n");
        shutdownGame();
        return 1;
    }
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
    if (playerFilePath(savePath, "\\player.sav")) gMainMenu.LoadProgress(savePath);
    // 15, 16. Settings.
    gSettings.gammaLevel = gConfig.ReadInt("Display", "GammaLevel", 0);
    gSettings.soundVolume = gConfig.ReadInt("Audio", "SoundVol", 80);
    gSettings.musicVolume = gConfig.ReadInt("Audio", "MusicVol", 50);
    g.klSetGamma(gSettings.gammaLevel, gSettings.gammaLevel, gSettings.gammaLevel);
    // 17, 18, 19. Title music, the click, the sound volume.
    gAudio.call(&AudioBinding::kaCreateStream, 0u, "\\Music\\main_theme.km");
    gAudio.call(&AudioBinding::kaSetStreamVolume, 0u, volumeGain(gSettings.musicVolume));
    if (gSettings.musicVolume > 0) gAudio.call(&AudioBinding::kaExecuteStream, 0u, 1);
    gClickSound = gAudio.call(&AudioBinding::kaCreateSound, gCatalogue.button, KA_SOUND_VOLUME);
    gAudio.call(&AudioBinding::kaSetGlobalVolume,
                gSettings.soundVolume == 0 ? 0.0f : volumeGain(gSettings.soundVolume));
    if (replay) {
        const ReplayError error = gReplaySession.begin(*replay, ReplaySession::AtEnd::Quit);
        if (error != ReplayError::None) {
            std::fprintf(stderr, "bulwark: the replay cannot be played: %s\n", replayErrorText(error));
            gAudio.call(&AudioBinding::kaReleaseAllSounds);
            shutdownGame();
            return REPLAY_REFUSED_EXIT;
        }
    }
    // 20, 21. The game runs in the library's loop until a quit request.
    g.klBeginMainLoop();
    gAudio.call(&AudioBinding::kaReleaseAllSounds);
    // A replay that did not reach its end (the window closed, F12) did not match.
    const int exitCode = replay ? (gReplaySession.active() ? REPLAY_MISMATCH_EXIT : gReplaySession.exitCode()) : 0;
    shutdownGame();
    return exitCode;
}

void shutdownGame() {
    gReplaySession.stop();
    gCampaign.Close();
    gMainMenu.Release();
    releaseGraphics(gGraphics);
    releaseAudio(gAudio);
}

}  // namespace bulwark
