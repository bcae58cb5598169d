// game_paths.h - the project directory, the Data folder and bounded path formatting.
//
// Paths are kept in buffers of 260 characters, as the game's files expect; a path
// that does not fit is refused (the buffer left empty) instead of cut, so it fails
// exactly like a missing file.
#pragma once

#include <cstddef>

#include "kplat/user_files.h"

namespace bulwark {

inline constexpr std::size_t GAME_PATH_SIZE = 260;

// The graphics library's project directory; false (and an empty buffer) when it
// cannot tell.
bool projectDirectory(char (&buffer)[GAME_PATH_SIZE]);

// Project directory + "\Data" (+ suffix when given); false and empty when there is
// no project directory or the result is too long.
bool dataPath(char (&buffer)[GAME_PATH_SIZE], const char* suffix = nullptr);

// Where the player's file `name` of that kind goes ("config.ini", "player.sav",
// "Replays\level_01.rpl"), with the folders of name created. A portable game
// folder keeps them below the project directory (settings and logs in Engine\,
// saves, replays and screenshots in Data\); otherwise they go to the XDG
// folders (kplat/user_files.h). False and an empty buffer when there is no
// such place or the path does not fit.
bool playerFilePath(char (&buffer)[GAME_PATH_SIZE], kplat::UserFiles kind, const char* name);

// snprintf into the buffer; false and an empty buffer when the result would not fit.
bool formatPath(char (&buffer)[GAME_PATH_SIZE], const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace bulwark
