// game_paths.h - the project directory, the Data folder and bounded path formatting.
//
// Paths are kept in buffers of 260 characters, as the game's files expect; a path
// that does not fit is refused (the buffer left empty) instead of cut, so it fails
// exactly like a missing file.
#pragma once

#include <cstddef>

namespace bulwark {

inline constexpr std::size_t GAME_PATH_SIZE = 260;

// The graphics library's project directory; false (and an empty buffer) when it
// cannot tell.
bool projectDirectory(char (&buffer)[GAME_PATH_SIZE]);

// Project directory + "\Data" (+ suffix when given); false and empty when there is
// no project directory or the result is too long.
bool dataPath(char (&buffer)[GAME_PATH_SIZE], const char* suffix = nullptr);

// The folder the player's own files go to (the save, replays, best results) +
// suffix; today the Data folder. Every writer of the player's files asks here, so
// that moving them elsewhere is a change of this one function.
bool playerFilePath(char (&buffer)[GAME_PATH_SIZE], const char* suffix);

// snprintf into the buffer; false and an empty buffer when the result would not fit.
bool formatPath(char (&buffer)[GAME_PATH_SIZE], const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace bulwark
