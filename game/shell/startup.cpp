#include "startup.h"

#include <algorithm>
#include <cstdio>

#include "best_results.h"
#include "callbacks.h"
#include "campaign.h"
#include "catalogue_loading.h"
#include "construct_page.h"
#include "game_paths.h"
#include "ini_file.h"
#include "key_bindings.h"
#include "kplat/clock.h"
#include "kplat/message_box.h"
#include "kplat/paths.h"
#include "library_binding.h"
#include "main_menu.h"
#include "options_page.h"
#include "pad_bindings.h"
#include "picture_scaling.h"
#include "replay_session.h"
#include "shell_globals.h"
#include "startup_dialog.h"
#include "window_size.h"

namespace bulwark {

namespace {

// The display choice after the dialog: OpenGL, then the fallback to the software
// library (remembered in config.ini, so the next dialog shows OpenGL clear).
// options.openGl is left telling which library is bound.
bool bindChosenBackend(DisplayOptions& options) {
    releaseGraphics(gGraphics);
    if (options.openGl) {
        if (bindGraphics(gGraphics, "k2dlibgl.dll")) return true;
        gConfig.WriteString("Display", "EnableOpenGL", "False");
        options.openGl = false;
    }
    return bindGraphics(gGraphics, "k2dlib.dll");
}

// Opens the 800 x 600 display with the game's callbacks; false when not even a
// window could be made.
bool openDisplay(const DisplayOptions& options, const KlCallbacks& callbacks) {
    const GraphicsBinding& g = gGraphics;
    const int32_t opened = options.fullscreen ? g.klInitFullscreenMode(800, 600, options.use32Bit ? 1 : 0, &callbacks)
                                              : g.klInitWindowMode(10, 10, 800, 600, 0, &callbacks);
    KlDisplayMode mode{};
    return opened || (g.klGetDisplayMode(&mode) && mode.window);
}

// The OpenGL library is there but its display cannot be opened (no GL context
// on this machine): this start goes on with the software library, and the
// choice is remembered as for a missing library, so later starts do not fail
// the same way.
bool fallBackToSoftware() {
    releaseGraphics(gGraphics);
    if (!bindGraphics(gGraphics, "k2dlib.dll")) return false;
    gConfig.WriteString("Display", "EnableOpenGL", "False");
    gGraphics.klWriteLog("The OpenGL display cannot be opened : using the software library (EnableOpenGL=False)");
    return true;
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

void warnOfMissingContent(const MissingPictures& missing) {
    char data[GAME_PATH_SIZE];
    if (!dataPath(data)) return;
    char text[512];
    if (!kplat::directoryExists(data)) {
        std::snprintf(text, sizeof text,
                      "The Data folder is missing: %s\n\nThe game goes on without its pictures, sounds and maps.",
                      kplat::nativePath(data).c_str());
    } else if (missing.count > 0) {
        char names[256];
        missing.describe(names, sizeof names);
        std::snprintf(text, sizeof text, "%d picture%s missing from %s: %s\n\nThe game goes on without %s.",
                      missing.count, missing.count == 1 ? " is" : "s are", kplat::nativePath(data).c_str(), names,
                      missing.count == 1 ? "it" : "them");
    } else {
        return;
    }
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
    // The software library is bound first only to learn where the game's folders
    // are; the backend the player chooses is bound after the dialog.
    // Without its graphics library the game cannot run: the box said why.
    if (!bindGraphics(gGraphics, "k2dlib.dll")) return 1;
    // config.ini holds the dialog's choices and the volumes; it is created empty
    // when missing, so the choices can be saved.
    locateSettingsFile();
    // The command line's display and backend options preset the dialog's boxes
    // (or, without the dialog, count for this start only).
    DisplayOptions options = readDisplayOptions(gConfig);
    if (commandLine.fullscreen) options.fullscreen = *commandLine.fullscreen;
    if (commandLine.openGl) options.openGl = *commandLine.openGl;
    if (!commandLine.noDialog && !replaying && runStartupDialog(gConfig, options) != STARTUP_PLAY) return 0;
    // Swap to the chosen backend; OpenGL falls back to the software library.
    if (!bindChosenBackend(options)) return 1;
    return playGame(options, replaying ? &replay : nullptr,
                    commandLine.editPath.empty() ? nullptr : commandLine.editPath.c_str());
}

int playGame(const DisplayOptions& options, const Replay* replay, const char* editPath) {
    const GraphicsBinding& g = gGraphics;
    // Open the 800 x 600 display with the game's callbacks; a display that cannot
    // be opened at all ends the program.
    KlCallbacks callbacks{};
    callbacks.onFrame = onFrame;
    callbacks.onMouse = onMouse;
    callbacks.onKey = onKey;
    callbacks.onMessage = onWindowMessage;
    callbacks.showCursor = 0;
    callbacks.vsync = options.vsync ? 1 : 0;
    callbacks.software = options.disableHardware ? 1 : 0;
    applyPictureScaling(gConfig, [](const char* line) { gGraphics.klWriteLog(line); });
    bool opened = openDisplay(options, callbacks);
    gStartedDisplay = options;
    if (!opened && options.openGl && fallBackToSoftware()) {
        opened = openDisplay(options, callbacks);
        gStartedDisplay.openGl = false;
    }
    if (!opened) {
        char text[192];
        std::snprintf(text, sizeof text, "Can't open the display (800 x 600, %s)%s.",
                      options.fullscreen ? "fullscreen" : "window",
                      options.openGl ? " with the OpenGL or the software library" : "");
        std::fprintf(stderr, "bulwark: %s\n", text);
        kplat::showMessageBox(ERROR_CAPTION, text, kplat::MessageBoxIcon::Error);
        shutdownGame();
        return 1;
    }
    restoreWindowSize(gConfig);
    // The logo stays up while the resources load.
    g.klSetWindowCaption("Bulwark");
    showLogo();
    g.klWriteLog("Load game resources...");
    // Audio first, so the catalogue can create its sound buffers; the menu is the
    // first screen the frame callback shows.
    gAudio.call(&AudioBinding::kaInitAudio, KA_INIT_LOWRATE, static_cast<void*>(nullptr));
    gShell.state = ShellState::Menu;
    MissingPictures missing;
    LoadBitmaps(gCatalogue, &gGraphics, &missing);
    warnOfMissingContent(missing);
    LoadSounds(gCatalogue, gAudio, gGraphics);
    // The menu marks the campaigns the player's save records as won.
    gMainMenu.Build();
    char savePath[GAME_PATH_SIZE];
    if (playerFilePath(savePath, kplat::UserFiles::Saves, "player.sav")) {
        kplat::removeStaleTemporaryFiles(savePath);
        gMainMenu.LoadProgress(savePath);
        gBestResults.load();
        warnOfLockedProgress();
    }
    if (playerFilePath(savePath, kplat::UserFiles::Saves, PROGRESS_FILE)) {
        kplat::removeStaleTemporaryFiles(savePath);
        gCampaign.progress.load(savePath);
    }
    // Gamma and the volumes from config.ini, held to their ranges; gamma applies
    // at once. The difficulty and the players wait for the next campaign start.
    gSettings.gammaLevel = std::clamp(gConfig.ReadInt("Display", "GammaLevel", 0), GAMMA_LEVEL_MIN, GAMMA_LEVEL_MAX);
    gSettings.soundVolume = std::clamp(gConfig.ReadInt("Audio", "SoundVol", 80), VOLUME_MIN, VOLUME_MAX);
    gSettings.musicVolume = std::clamp(gConfig.ReadInt("Audio", "MusicVol", 50), VOLUME_MIN, VOLUME_MAX);
    char difficulty[16] = {};
    gConfig.ReadString("Game", "Difficulty", difficulty, sizeof difficulty);
    gSettings.difficulty = difficultyFromName(difficulty);
    gSettings.players = gConfig.ReadInt("Game", "Players", 1) == 2 ? 2 : 1;
    gSettings.respawnPlayers = gConfig.ReadBool("Game", "Respawn", true);
    const int32_t gamma = gammaOffset(gSettings.gammaLevel);
    g.klSetGamma(gamma, gamma, gamma);
    gKeyBindings.read(gConfig, [](const char* line) { gGraphics.klWriteLog(line); });
    readPadBindings(gConfig, [](const char* line) { gGraphics.klWriteLog(line); });
    // The title music plays unless its volume is 0; one click sound serves every
    // button of the menu; the sound volume applies to all sounds.
    gAudio.call(&AudioBinding::kaCreateStream, 0u, "\\Music\\main_theme.km");
    gAudio.call(&AudioBinding::kaSetStreamVolume, 0u, volumeGain(gSettings.musicVolume));
    if (gSettings.musicVolume > 0) gAudio.call(&AudioBinding::kaExecuteStream, 0u, 1);
    gClickSound = gAudio.call(&AudioBinding::kaCreateSound, gCatalogue.button, KA_SOUND_VOLUME);
    gAudio.call(&AudioBinding::kaSetGlobalVolume,
                gSettings.soundVolume == 0 ? 0.0f : volumeGain(gSettings.soundVolume));
    if (editPath && !replay) openEditorAtStart(gMainMenu, editPath);
    if (replay) {
        const ReplayError error = gReplaySession.begin(*replay, ReplaySession::AtEnd::Quit);
        if (error != ReplayError::None) {
            std::fprintf(stderr, "bulwark: the replay cannot be played: %s\n", replayErrorText(error));
            gAudio.call(&AudioBinding::kaReleaseAllSounds);
            shutdownGame();
            return REPLAY_REFUSED_EXIT;
        }
    }
    // The graphics library's loop runs the game until a quit request; then every
    // sound, the menu and both libraries are released.
    g.klBeginMainLoop();
    rememberWindowSize(gConfig);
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
