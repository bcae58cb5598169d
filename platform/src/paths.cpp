// File names: separators of both kinds, case-insensitive lookup.
#include "kplat/paths.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <cerrno>

namespace kplat {

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool acceptable(std::string_view path) {
    return !path.empty() && path.size() <= MAX_PATH_LENGTH && path.find('\0') == std::string_view::npos;
}

bool existsExactly(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a dangling link still counts as an existing name.
    return lstat(path.c_str(), &st) == 0;
}

// The entry of folder that equals name ignoring ASCII case, the first in byte
// order when several do (so the choice does not depend on directory order).
bool findIgnoringCase(const std::string& folder, const std::string& name, std::string& found) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return false;
    bool any = false;
    while (dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, name.c_str()) != 0) continue;
        // For "DATA" with both "Data" and "data" present, "Data" wins because 'D' sorts before
        // 'd'.
        if (!any || found.compare(entry->d_name) > 0) found = entry->d_name;
        any = true;
    }
    closedir(dir);
    return any;
}

}  // namespace

std::string nativePath(std::string_view path) {
    std::string out(path);
    for (char& c : out) {
        if (c == '\\') c = '/';
    }
    return out;
}

// Builds the result one component at a time, correcting the case of each against the folder found
// so far. A path that does not exist is still returned, with the rest spelled as given, so callers
// can use it to create files. Empty means the path was unusable.
std::string resolvePath(std::string_view path) {
    if (!acceptable(path)) return {};
    std::string result;
    if (isSeparator(path.front())) result = "/";
    bool searching = true;
    std::size_t pos = 0;
    while (pos < path.size()) {
        while (pos < path.size() && isSeparator(path[pos])) ++pos;
        std::size_t end = pos;
        while (end < path.size() && !isSeparator(path[end])) ++end;
        if (end == pos) break;
        std::string name(path.substr(pos, end - pos));
        pos = end;

        // Taken before the separator is added; it is empty for the first part of a relative path,
        // which findIgnoringCase reads as ".".
        std::string folder = result;
        if (!result.empty() && result.back() != '/') result += '/';
        // An exact match is tried first: it needs no folder scan and wins over names that differ
        // only in case.
        if (searching && name != "." && name != ".." && !existsExactly(result + name)) {
            std::string found;
            if (findIgnoringCase(folder, name, found)) {
                name = found;
            } else {
                searching = false;  // nothing below a missing component can exist
            }
        }
        result += name;
    }
    // A trailing separator is kept as a single '/', and the root is not doubled.
    if (isSeparator(path.back()) && !result.empty() && result.back() != '/') result += '/';
    return result;
}

bool fileExists(std::string_view path) {
    std::string resolved = resolvePath(path);
    struct stat st;
    return !resolved.empty() && stat(resolved.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool directoryExists(std::string_view path) {
    std::string resolved = resolvePath(path);
    struct stat st;
    return !resolved.empty() && stat(resolved.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string directoryOf(std::string_view path) {
    std::size_t cut = path.find_last_of("/\\");
    if (cut == std::string_view::npos) return {};
    return std::string(path.substr(0, cut));
}

std::string fileNameOf(std::string_view path) {
    std::size_t cut = path.find_last_of("/\\");
    if (cut == std::string_view::npos) return std::string(path);
    return std::string(path.substr(cut + 1));
}

bool createFolders(std::string_view folder) {
    const std::string path = resolvePath(folder);
    if (path.empty()) return false;
    if (directoryExists(path)) return true;
    // Starts at 1 to skip a leading '/'. For "/a/b" the cuts at 2 and 4 make "/a" and then "/a/b",
    // parents first.
    for (std::size_t cut = 1; cut <= path.size(); ++cut) {
        if (cut != path.size() && path[cut] != '/') continue;
        const std::string part = path.substr(0, cut);
        // EEXIST is also reported when a plain file has the name, so the check after the loop
        // decides whether a folder is really there.
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return directoryExists(path);
}

}  // namespace kplat
