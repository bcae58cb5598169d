// The player's writable folders: the portable game folder or the XDG folders.
#include "kplat/user_files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "kplat/game_layout.h"
#include "kplat/paths.h"

namespace kplat {

namespace {

// Decides where settings, saves and logs go, creates those folders on demand, and keeps two copies
// of the game from using the same settings folder. portableUserFiles chooses between the game's
// own folder and the XDG folders, and is evaluated again at each call. baseFolder turns the choice
// into a path, userFolder creates it, and userFilePath adds a checked relative name. lockUserFiles
// builds on that path and is the part with state: a descriptor and its holder's process id, both
// guarded by g_lockMutex.
constexpr const char* GAME_FOLDER = "bulwark";
constexpr const char* LOCK_FILE = "bulwark.lock";

bool writable(const std::string& folder) { return access(folder.c_str(), W_OK) == 0; }

// A folder that does not exist yet passes, because userFolder can create it later.
bool writableIfPresent(const std::string& folder) { return !directoryExists(folder) || writable(folder); }

// A relative HOME is ignored, as it would change meaning with the current directory; the password
// database is asked next. The result is empty when neither gives an absolute path.
std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return home;
    const passwd* entry = getpwuid(getuid());
    return entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/' ? entry->pw_dir : "";
}

// $variable when it is an absolute path, else $HOME/fallback.
std::string xdgBase(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') return value;
    const std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/" + fallback;
}

std::string baseFolder(UserFiles kind) {
    if (portableUserFiles()) {
        const GameLayout& layout = gameLayout();
        // Settings and logs share the engine folder in portable mode; saves go to Data.
        return kind == UserFiles::Saves ? layout.root + "/Data" : layout.engine;
    }
    std::string base;
    switch (kind) {
        case UserFiles::Settings: base = xdgBase("XDG_CONFIG_HOME", ".config"); break;
        case UserFiles::Saves: base = xdgBase("XDG_DATA_HOME", ".local/share"); break;
        case UserFiles::Logs: base = xdgBase("XDG_STATE_HOME", ".local/state"); break;
    }
    // An empty base must stay empty, or the join would yield /bulwark at the root of the file
    // system.
    return base.empty() ? base : base + "/" + GAME_FOLDER;
}

// A relative name of plain components: no "", ".", ".." component.
bool acceptableName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
    std::size_t start = 0;
    // The <= gives a trailing separator one more round: "a/" ends with an empty part and is
    // refused, while "a/b" passes.
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    // A NUL inside the name would end the path early in a system call, which would then open a
    // different file.
    return name.find('\0') == std::string_view::npos;
}

std::mutex g_lockMutex;
int g_lockFd = -1;
pid_t g_lockHolder = 0;  // a forked child is another copy: it does not hold the lock

}  // namespace

bool portableUserFiles() {
    const char* choice = std::getenv("KPLAT_USER_FILES");
    if (choice != nullptr && std::string_view(choice) == "xdg") return false;
    const GameLayout& layout = gameLayout();
    return !layout.installed && writable(layout.root) && writableIfPresent(layout.engine) &&
           writableIfPresent(layout.root + "/Data");
}

std::string userFolder(UserFiles kind) {
    std::string folder = baseFolder(kind);
    return createFolders(folder) ? folder : std::string();
}

std::string userFilePath(UserFiles kind, std::string_view name) {
    if (!acceptableName(name)) return {};
    const std::string folder = userFolder(kind);
    if (folder.empty()) return {};
    const std::string path = folder + "/" + nativePath(name);
    // The name may contain subfolders, so the file's own parent is created too. The file itself is
    // not.
    const std::string parent = directoryOf(path);
    return createFolders(parent) && path.size() <= MAX_PATH_LENGTH ? path : std::string();
}

std::string libraryLogPath(const std::string& beside, std::string_view name) {
    if (portableUserFiles()) return (beside.empty() ? std::string(".") : beside) + "/" + std::string(name);
    return userFilePath(UserFiles::Logs, name);
}

// Returns false only when flock refuses. Without a usable path or lock file it returns true, so
// the game can start unlocked.
bool lockUserFiles(std::string* why) {
    std::lock_guard<std::mutex> guard(g_lockMutex);
    // Opening the file again would make a second descriptor, and flock would treat that as a rival
    // even within this process.
    if (g_lockFd >= 0 && g_lockHolder == getpid()) return true;
    const std::string path = userFilePath(UserFiles::Settings, LOCK_FILE);
    if (path.empty()) return true;
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return true;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        char pid[32] = {};
        // Reads the id the holder wrote. One byte of the zeroed buffer is held back as the
        // terminator, and an empty file just leaves the number out of the message.
        const ssize_t got = pread(fd, pid, sizeof pid - 1, 0);
        close(fd);
        if (why != nullptr) {
            *why = "Bulwark is already running";
            if (got > 0 && pid[0] >= '0' && pid[0] <= '9')
                *why += std::string(" (process ") + std::to_string(std::atoi(pid)) + ")";
            *why +=
                ". Close it before starting another copy: two copies would overwrite each other's settings "
                "and save.\nLock file: " +
                path;
        }
        return false;
    }
    const std::string own = std::to_string(getpid()) + "\n";
    // Truncating only once the lock is held keeps a refused copy from wiping the holder's id, and
    // clears leftover digits of a longer old one.
    if (ftruncate(fd, 0) == 0) {
        const ssize_t wrote = pwrite(fd, own.data(), own.size(), 0);
        (void)wrote;
    }
    g_lockFd = fd;  // held until the process ends
    g_lockHolder = getpid();
    return true;
}

}  // namespace kplat
