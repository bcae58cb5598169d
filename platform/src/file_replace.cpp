// Atomic replacement of a file through a temporary sibling, and the cleanup of
// the siblings that killed processes left behind.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "file_signals.h"
#include "kplat/paths.h"

namespace kplat {

namespace {

// Links followed before giving up, as the kernel does.
constexpr int MAX_LINK_HOPS = 40;

// Folder part of a native path for creating a sibling file ("" -> ".").
std::string folderOfNative(const std::string& native) {
    std::size_t cut = native.rfind('/');
    if (cut == std::string::npos) return ".";
    if (cut == 0) return "/";
    return native.substr(0, cut);
}

// ".<name>.tmp": every temporary file of a replacement of <name> starts so,
// followed by "<pid>_<counter>". Built by appending: GCC 12 at -O3 warns
// falsely (-Wrestrict) on "literal" + std::string temporaries.
std::string temporaryPrefix(const std::string& target) {
    std::string prefix = ".";
    prefix += fileNameOf(target);
    prefix += ".tmp";
    return prefix;
}

std::atomic<unsigned> g_tempCounter{0};

// False with errno set when the existing target must not be replaced.
bool replaceable(const std::string& target) {
    struct stat st;
    if (stat(target.c_str(), &st) != 0) return errno == ENOENT;  // a new file
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return false;
    }
    // The permission bits count even for a process that may write anything.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(target.c_str(), W_OK) != 0) {
        errno = EACCES;
        return false;
    }
    return true;
}

// Unlinks the temporary file keeping the errno of the failure.
bool abandon(const std::string& temp, int error) {
    unlink(temp.c_str());
    errno = error != 0 ? error : EIO;
    return false;
}

}  // namespace

std::string replacementTarget(std::string_view path) {
    std::string target = resolvePath(path);
    if (target.empty()) return target;
    for (int hop = 0; hop < MAX_LINK_HOPS; ++hop) {
        struct stat st;
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
        char link[PATH_MAX];
        const ssize_t length = readlink(target.c_str(), link, sizeof link - 1);
        if (length <= 0) return {};
        link[length] = '\0';
        target = link[0] == '/' ? std::string(link) : folderOfNative(target) + "/" + link;
    }
    errno = ELOOP;
    return {};
}

bool replaceFileAtomically(std::string_view path, const void* bytes, std::size_t size) {
    if (bytes == nullptr && size != 0) {
        errno = EINVAL;
        return false;
    }
    return replaceFileAtomically(
        path, [bytes, size](std::FILE* file) { return size == 0 || std::fwrite(bytes, 1, size, file) == size; });
}

bool replaceFileAtomically(std::string_view path, const std::function<bool(std::FILE*)>& writer) {
    std::string target = replacementTarget(path);
    if (target.empty() || target.back() == '/' || !writer) {
        if (errno == 0) errno = EINVAL;
        return false;
    }
    if (!replaceable(target)) return false;
    detail::keepFileSizeLimitFromKilling();
    std::string folder = folderOfNative(target);
    std::string temp = folder + "/" + temporaryPrefix(target) + std::to_string(getpid()) + "_" +
                       std::to_string(g_tempCounter.fetch_add(1));

    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    struct stat old;
    if (stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) fchmod(fd, old.st_mode & 07777);
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        const int error = errno;
        close(fd);
        return abandon(temp, error);
    }
    bool ok = false;
    errno = 0;
    try {
        ok = writer(file);
    } catch (...) {
        ok = false;
    }
    ok = ok && std::fflush(file) == 0 && !std::ferror(file) && fsync(fileno(file)) == 0;
    int error = errno;
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) return abandon(temp, error);
    // Make the rename itself durable; the replacement has happened either way.
    int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

int removeStaleTemporaryFiles(std::string_view path) {
    std::string target = replacementTarget(path);
    if (target.empty() || target.back() == '/') return 0;
    const std::string folder = folderOfNative(target);
    const std::string prefix = temporaryPrefix(target);
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return 0;
    int removed = 0;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        // "<pid>_<counter>" and nothing else: only names of our own making.
        const char* rest = name.c_str() + prefix.size();
        if (!std::isdigit(static_cast<unsigned char>(*rest))) continue;
        char* end = nullptr;
        errno = 0;
        const long pid = std::strtol(rest, &end, 10);
        if (end == rest || *end != '_' || errno != 0 || pid <= 0 || pid > INT_MAX) continue;
        const char* counter = end + 1;
        if (!std::isdigit(static_cast<unsigned char>(*counter))) continue;
        static_cast<void>(std::strtoul(counter, &end, 10));
        if (*end != '\0') continue;
        if (pid == getpid()) continue;
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // still running
        const std::string full = folder + "/" + name;
        struct stat st;
        if (lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (unlink(full.c_str()) == 0) ++removed;
    }
    closedir(dir);
    return removed;
}

}  // namespace kplat
