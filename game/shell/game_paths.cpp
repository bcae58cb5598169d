/*
 * Builds the paths of the game's and the player's files in fixed buffers. The other functions go
 * through formatPath, which enforces the length limit, and start from projectDirectory where the
 * path lies in the game folder. Failure leaves the buffer empty, so callers may test either the
 * result or the text.
 */
#include "game_paths.h"

#include <cstdarg>
#include <cstdio>

#include <string>
#include <string_view>

#include "kplat/paths.h"
#include "shell_globals.h"

namespace bulwark {

bool projectDirectory(char (&buffer)[GAME_PATH_SIZE]) {
    buffer[0] = '\0';
    if (!gGraphics.klGetProjectDir || !gGraphics.klGetProjectDir(buffer, GAME_PATH_SIZE)) {
        // Cleared again, as the failed call may have written into it.
        buffer[0] = '\0';
        return false;
    }
    buffer[GAME_PATH_SIZE - 1] = '\0';
    return buffer[0] != '\0';
}

bool dataPath(char (&buffer)[GAME_PATH_SIZE], const char* suffix) {
    char project[GAME_PATH_SIZE];
    if (!projectDirectory(project)) {
        buffer[0] = '\0';
        return false;
    }
    return formatPath(buffer, "%s\\Data%s", project, suffix ? suffix : "");
}

bool playerFilePath(char (&buffer)[GAME_PATH_SIZE], kplat::UserFiles kind, const char* name) {
    buffer[0] = '\0';
    if (name == nullptr || name[0] == '\0' || name[0] == '\\' || name[0] == '/' ||
        std::string_view(name).find("..") != std::string_view::npos) {
        return false;
    }
    if (!kplat::portableUserFiles()) {
        const std::string path = kplat::userFilePath(kind, name);
        return !path.empty() && formatPath(buffer, "%s", path.c_str());
    }
    char project[GAME_PATH_SIZE];
    if (!projectDirectory(project)) return false;
    const char* folder = kind == kplat::UserFiles::Saves ? "Data" : "Engine";
    if (!formatPath(buffer, "%s\\%s\\%s", project, folder, name)) return false;
    const std::string parent = kplat::directoryOf(buffer);
    // A bare name such as "config.ini" needs no folder made; "Replays\level_01.rpl" has its parent
    // created first.
    if (kplat::directoryOf(name).empty() || kplat::createFolders(parent)) return true;
    buffer[0] = '\0';
    return false;
}

bool formatPath(char (&buffer)[GAME_PATH_SIZE], const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, GAME_PATH_SIZE, format, args);
    va_end(args);
    // vsnprintf returns the full length wanted, without the NUL, so 259 still fits and 260 is
    // refused.
    if (length < 0 || static_cast<std::size_t>(length) >= GAME_PATH_SIZE) {
        buffer[0] = '\0';
        return false;
    }
    return true;
}

}  // namespace bulwark
