// File names: separators of both kinds, case-insensitive lookup, atomic replacement.
#include "kplat/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <vector>

namespace kplat {

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool acceptable(std::string_view path) {
    return !path.empty() && path.size() <= MAX_PATH_LENGTH && path.find('\0') == std::string_view::npos;
}

bool existsExactly(const std::string& path) {
    struct stat st;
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
        if (!any || found.compare(entry->d_name) > 0) found = entry->d_name;
        any = true;
    }
    closedir(dir);
    return any;
}

// Folder part of a native path for creating a sibling file ("" -> ".").
std::string folderOfNative(const std::string& native) {
    std::size_t cut = native.rfind('/');
    if (cut == std::string::npos) return ".";
    if (cut == 0) return "/";
    return native.substr(0, cut);
}

std::atomic<unsigned> g_tempCounter{0};

}  // namespace

std::string nativePath(std::string_view path) {
    std::string out(path);
    for (char& c : out) {
        if (c == '\\') c = '/';
    }
    return out;
}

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

        std::string folder = result;
        if (!result.empty() && result.back() != '/') result += '/';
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
    if (isSeparator(path.back()) && !result.empty() && result.back() != '/') result += '/';
    return result;
}

std::FILE* openFile(std::string_view path, const char* mode) {
    if (mode == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    std::string resolved = resolvePath(path);
    if (resolved.empty()) {
        errno = path.size() > MAX_PATH_LENGTH ? ENAMETOOLONG : ENOENT;
        return nullptr;
    }
    return std::fopen(resolved.c_str(), mode);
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
    for (std::size_t cut = 1; cut <= path.size(); ++cut) {
        if (cut != path.size() && path[cut] != '/') continue;
        const std::string part = path.substr(0, cut);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return directoryExists(path);
}

bool readFile(std::string_view path, std::string& out, std::size_t maxBytes) {
    out.clear();
    std::FILE* file = openFile(path, "rb");
    if (file == nullptr) return false;
    char chunk[16384];
    bool ok = true;
    for (;;) {
        std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
        if (got > maxBytes - out.size()) {
            ok = false;
            break;
        }
        out.append(chunk, got);
        if (got < sizeof chunk) {
            ok = !std::ferror(file);
            break;
        }
    }
    std::fclose(file);
    if (!ok) out.clear();
    return ok;
}

bool replaceFileAtomically(std::string_view path, const void* bytes, std::size_t size) {
    if (bytes == nullptr && size != 0) return false;
    return replaceFileAtomically(
        path, [bytes, size](std::FILE* file) { return size == 0 || std::fwrite(bytes, 1, size, file) == size; });
}

bool replaceFileAtomically(std::string_view path, const std::function<bool(std::FILE*)>& writer) {
    std::string target = resolvePath(path);
    if (target.empty() || target.back() == '/' || !writer) return false;
    std::string folder = folderOfNative(target);
    std::string temp = folder + "/." + fileNameOf(target) + ".tmp" + std::to_string(getpid()) + "_" +
                       std::to_string(g_tempCounter.fetch_add(1));

    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    struct stat old;
    if (stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) fchmod(fd, old.st_mode & 07777);
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    bool ok = false;
    try {
        ok = writer(file);
    } catch (...) {
        ok = false;
    }
    ok = ok && std::fflush(file) == 0 && !std::ferror(file) && fsync(fileno(file)) == 0;
    ok = (std::fclose(file) == 0) && ok;
    ok = ok && rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable; the replacement has happened either way.
    int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

}  // namespace kplat
