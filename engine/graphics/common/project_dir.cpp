/*
 * Derives the game's folder from a module's file name and builds data paths on it by cutting and
 * joining strings, without touching the disk.
 */
#include "project_dir.h"

#include <cstring>

std::string folderOf(const std::string& file) {
    const std::size_t cut = file.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : file.substr(0, cut);
}

std::string projectDirFromModule(const std::string& moduleFile, bool loadedFromEngineFolder) {
    const std::string folder = folderOf(moduleFile);
    return loadedFromEngineFolder ? folderOf(folder) : folder;
}

int32_t copyProjectDir(const std::string& dir, char* buffer, uint32_t size) {
    // The NUL needs a byte of its own: a directory of 7 characters takes a buffer of 8.
    if (buffer == nullptr || size < dir.size() + 1) return 0;
    std::memcpy(buffer, dir.c_str(), dir.size() + 1);
    return 1;
}

bool resolveDataPath(const std::string& projectDir, const char* path, std::string* out) {
    if (path == nullptr) return false;
    std::string full = path[0] == '\\' ? projectDir + "\\Data" + path : std::string(path);
    if (full.size() >= KL_MAX_PATH) return false;
    *out = std::move(full);
    return true;
}
