// startup.h - the entry routine: binding, settings, dialog, display, loading, the
// main loop and the shutdown.
#pragma once

#include "catalogue_loading.h"
#include "command_line.h"
#include "replay_file.h"
#include "startup_dialog.h"

namespace bulwark {

// Runs the game as the command line asks; returns the process's exit code.
int runGame(const CommandLine& commandLine);

// From the bound backend on: the display, the logo, loading, settings, music, the
// main loop and the shutdown. Returns the exit code.
// With a replay, that replay is played instead of the menu and decides the code.
int playGame(const DisplayOptions& options, const Replay* replay = nullptr, const char* editPath = nullptr);

// Closes the campaign, detaches the menu and releases the graphics, then the
// audio library.
void shutdownGame();

// config.ini's path (game_paths.h: playerFilePath), creating the file empty when it is
// missing; the IniFile's path stays empty when neither works. Temporary files
// that killed saves of it left behind are removed.
void locateSettingsFile();

// When the loaded player.sav must be kept as it is (gMainMenu.progressLocked),
// logs why and tells the player in a message box; nothing otherwise.
void warnOfLockedProgress();

// Tells the player in a message box when the Data folder is missing
// or pictures did not load; the game goes on as far as it can.
void warnOfMissingContent(const MissingPictures& missing);

}  // namespace bulwark
