// project_dir.h - the game's installation folder and the paths built on it.
//
// Paths are "\"-separated as the game writes them; folders of module files may
// also be "/"-separated. Path buffers hold 260 characters with their NUL, so a
// path of 260 characters or more is refused instead of cut.
#pragma once

#include <cstdint>
#include <string>

constexpr std::size_t KL_MAX_PATH = 260;

// The folder part of a file name: everything before its last "\" or "/";
// empty when there is none.
std::string folderOf(const std::string& file);

// The project directory from the full file name of the loaded image library:
// its folder, or the parent of that folder when the library had to be loaded
// from the "Engine" subfolder.
std::string projectDirFromModule(const std::string& moduleFile, bool loadedFromEngineFolder);

// klGetProjectDir: 0 when buffer is null or size < length + 1 (the buffer is
// left unchanged); otherwise copies the directory with its NUL and gives 1.
int32_t copyProjectDir(const std::string& dir, char* buffer, uint32_t size);

// A path beginning with "\" is relative to the data folder and becomes
// "<project>\Data<path>"; any other path is kept. False (and out untouched)
// for a null path or a result that would not fit a 260-character buffer.
bool resolveDataPath(const std::string& projectDir, const char* path, std::string* out);
