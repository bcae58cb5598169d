// kplat/paths.h - file names as the game writes them, on a Linux file system.
//
// The game writes paths with backslashes ("\Music\main_theme.km") and does
// not care about letter case ("Music" and "music" name one folder). Here '\'
// and '/' both separate components, and a component that does not exist in
// its exact case is matched against its folder's entries ignoring ASCII case.
//
// Paths longer than MAX_PATH_LENGTH bytes, or with an embedded NUL, are
// refused: the functions fail as they state instead of truncating.
// Every function may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "kplat/api.h"

namespace kplat {

// Longest accepted path, in bytes (without a terminating NUL).
inline constexpr std::size_t MAX_PATH_LENGTH = 4095;

// The path with every '\' turned into '/'. No other change, no file access.
KPLAT_API std::string nativePath(std::string_view path);

// The native path of an existing file or folder, with each component that
// does not exist in its exact case replaced by the entry of its folder that
// matches it ignoring case (the first in byte order when several do).
// Components that match nothing are kept as given, and so are the rest after
// them, so the result also names a file about to be created. Repeated
// separators are folded. Empty on an empty, overlong or NUL-holding path.
KPLAT_API std::string resolvePath(std::string_view path);

// How openFile treats the file it finds.
struct OpenOptions {
    // False: a symbolic link as the last component is refused (errno ELOOP),
    // for files written at a fixed name in a folder that came from elsewhere.
    bool followLinks = true;
    // A file larger than this many bytes is refused (errno EFBIG).
    std::uint64_t maxBytes = UINT64_MAX;
};

// fopen() of resolvePath(path) with an fopen mode ("rb", "wb", "a", "r+b"...),
// but only of a regular file: a folder (errno EISDIR), a FIFO, a device or a
// socket (errno EINVAL) is refused, checked on the opened descriptor so a
// file swapped in between cannot slip through, and the open itself never
// waits for a FIFO's other end. "w" and "a" create a missing file; "w"
// truncates only after the check. Returns null on failure (errno set); the
// caller closes the file with fclose.
KPLAT_API std::FILE* openFile(std::string_view path, const char* mode);
KPLAT_API std::FILE* openFile(std::string_view path, const char* mode, const OpenOptions& options);

// True when the resolved path names a regular file (or a link to one).
KPLAT_API bool fileExists(std::string_view path);

// True when the resolved path names a folder.
KPLAT_API bool directoryExists(std::string_view path);

// The text before the last separator of either kind ("a\b/c.txt" -> "a\b");
// empty when there is none ("c.txt" -> "", "\c.txt" -> ""). No file access.
KPLAT_API std::string directoryOf(std::string_view path);

// The text after the last separator of either kind ("a\b/c.txt" -> "c.txt").
KPLAT_API std::string fileNameOf(std::string_view path);

// Creates the folder and every missing folder above it ("mkdir -p"); new
// folders get mode 0700 (the user's own). True when the folder exists after.
KPLAT_API bool createFolders(std::string_view folder);

// Reads the whole regular file into out (replacing its contents). Fails,
// leaving out empty, when the file cannot be opened or read, is no regular
// file or is larger than maxBytes (errno set).
KPLAT_API bool readFile(std::string_view path, std::string& out, std::size_t maxBytes);

// Replaces the file's contents with size bytes from bytes (null only when
// size is 0): writes a temporary file in the same folder, flushes it to disk
// and renames it over the old one, so the file always holds either the old
// or the new contents. A new file gets the default permissions, a replaced
// one keeps its own. A symbolic link is followed and its target replaced, so
// the link stays. Refused: a read-only file (no write permission bit, or not
// writable by this process; errno EACCES), a folder (EISDIR) and any other
// kind of file that is not regular (EINVAL). Returns false, with errno set,
// the old file untouched and no temporary file left, when anything fails;
// a write past the process's file size limit fails instead of ending it.
KPLAT_API bool replaceFileAtomically(std::string_view path, const void* bytes, std::size_t size);

// As above, the contents written by writer into the open temporary file;
// writer returns false to abandon the replacement. The file is closed by
// kplat. An exception thrown by writer counts as false and does not leave.
KPLAT_API bool replaceFileAtomically(std::string_view path, const std::function<bool(std::FILE*)>& writer);

// The path that replaceFileAtomically writes for path: the resolved path
// with symbolic links followed (at most 40). Empty for an unusable path.
KPLAT_API std::string replacementTarget(std::string_view path);

// Removes the temporary files that replacements of path left behind when
// their process was killed (those of processes that still run are kept).
// Returns how many were removed.
KPLAT_API int removeStaleTemporaryFiles(std::string_view path);

}  // namespace kplat
