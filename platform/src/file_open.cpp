// Opening files: only regular ones, never waiting on a FIFO, within a size.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "file_signals.h"
#include "kplat/paths.h"

namespace kplat {

namespace {

// open(2) flags of an fopen mode; false for a mode fopen would refuse.
bool flagsOfMode(const char* mode, int& flags, bool& truncate) {
    if (mode == nullptr) return false;
    const bool update = std::strchr(mode, '+') != nullptr;
    truncate = false;
    switch (mode[0]) {
        case 'r': flags = update ? O_RDWR : O_RDONLY; break;
        case 'w':
            flags = (update ? O_RDWR : O_WRONLY) | O_CREAT;
            truncate = true;
            break;
        case 'a': flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
        default: return false;
    }
    if (std::strchr(mode, 'x') != nullptr) flags |= O_EXCL;
    return true;
}

// Closes fd keeping the errno that explains the failure.
std::FILE* fail(int fd, int error) {
    if (fd >= 0) close(fd);
    errno = error;
    return nullptr;
}

}  // namespace

std::FILE* openFile(std::string_view path, const char* mode) { return openFile(path, mode, OpenOptions{}); }

std::FILE* openFile(std::string_view path, const char* mode, const OpenOptions& options) {
    int flags = 0;
    bool truncate = false;
    if (!flagsOfMode(mode, flags, truncate)) return fail(-1, EINVAL);
    std::string resolved = resolvePath(path);
    if (resolved.empty()) return fail(-1, path.size() > MAX_PATH_LENGTH ? ENAMETOOLONG : ENOENT);
    if ((flags & O_ACCMODE) != O_RDONLY) detail::keepFileSizeLimitFromKilling();

    // O_NONBLOCK: opening a FIFO without its other end returns at once
    // instead of waiting for good; the descriptor is refused below anyway.
    flags |= O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (!options.followLinks) flags |= O_NOFOLLOW;
    const int fd = open(resolved.c_str(), flags, 0666);
    // ENXIO: a FIFO or socket without its other end, no regular file either.
    if (fd < 0) return fail(-1, errno == ENXIO ? EINVAL : errno);
    struct stat st;
    if (fstat(fd, &st) != 0) return fail(fd, errno);
    if (S_ISDIR(st.st_mode)) return fail(fd, EISDIR);
    if (!S_ISREG(st.st_mode)) return fail(fd, EINVAL);
    if (static_cast<std::uint64_t>(st.st_size) > options.maxBytes) return fail(fd, EFBIG);
    const int status = fcntl(fd, F_GETFL);
    if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) return fail(fd, errno);
    if (truncate && st.st_size != 0 && ftruncate(fd, 0) != 0) return fail(fd, errno);
    std::FILE* file = fdopen(fd, mode);
    if (file == nullptr) return fail(fd, errno);
    return file;
}

bool readFile(std::string_view path, std::string& out, std::size_t maxBytes) {
    out.clear();
    OpenOptions options;
    options.maxBytes = maxBytes;
    std::FILE* file = openFile(path, "rb", options);
    if (file == nullptr) return false;
    char chunk[16384];
    bool ok = true;
    int error = 0;
    for (;;) {
        std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
        if (got > maxBytes - out.size()) {  // the file grew since it was opened
            ok = false;
            error = EFBIG;
            break;
        }
        out.append(chunk, got);
        if (got < sizeof chunk) {
            ok = !std::ferror(file);
            if (!ok) error = errno != 0 ? errno : EIO;
            break;
        }
    }
    std::fclose(file);
    if (!ok) {
        out.clear();
        errno = error;
    }
    return ok;
}

}  // namespace kplat
