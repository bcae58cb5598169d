// log_file.cpp - the engine libraries' plain-text log writer.
#include "log_file.h"

#include <cstdio>

#include "kplat/paths.h"

namespace {

// A text as one log line can hold it: null is empty, and a control
// character (a line break in a folder's name, say) is written as "\n", "\r"
// or "\xNN", so a logged name can never start a line of its own. Tabs stay:
// the libraries' own lines use them as separators.
std::string text(const char* s) {
    std::string out;
    if (s == nullptr) return out;
    for (; *s != '\0'; ++s) {
        const auto c = static_cast<unsigned char>(*s);
        if ((c >= 0x20 && c != 0x7F) || c == '\t') {
            out += *s;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            static const char HEX[] = "0123456789ABCDEF";
            out += "\\x";
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    return out;
}

// Through kplat, so that "\"-separated paths and folders in any letter case
// work. The log's name is fixed and its folder may have come from anywhere:
// a symbolic link there is refused, never written through, and only a
// regular file is written.
std::FILE* openLog(const std::string& path, const char* mode) {
    kplat::OpenOptions options;
    options.followLinks = false;
    return kplat::openFile(path, mode, options);
}

// "%d" of a number (snprintf keeps the libraries free of std::to_chars's
// exported tables).
std::string decimal(int number) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", number);
    return buffer;
}

}  // namespace

int LogFile::setPath(const char* path) {
    if (path == nullptr) {
        path_.clear();
        return 0;
    }
    path_ = path;
    std::FILE* f = openLog(path_, "wb");
    if (f == nullptr) return 0;
    std::fclose(f);
    return 1;
}

void LogFile::setPathOnly(const char* path) { path_ = path != nullptr ? path : ""; }

void LogFile::setPrefix(const char* prefix) { prefix_ = text(prefix); }

void LogFile::setEnabled(bool enabled) { enabled_ = enabled; }

void LogFile::write(const char* line) const { appendLine(prefix_ + text(line) + "\n"); }

void LogFile::writeError(const char* step, const char* subject, const char* message) const {
    appendLine(std::string("ERROR : ") + text(step) + "('" + text(subject) + "') : '" + text(message) + "'\n");
}

void LogFile::writeShortError(const char* message) const {
    appendLine(std::string("ERROR : '") + text(message) + "'\n");
}

void LogFile::writeNamedNumber(const char* name, int number) const {
    appendLine(prefix_ + text(name) + " = " + decimal(number) + "\n");
}

void LogFile::writeNumber(int number) const { appendLine(prefix_ + decimal(number) + "\n"); }

void LogFile::appendLine(const std::string& line) const {
    if (!enabled_ || path_.empty()) return;
    std::FILE* f = openLog(path_, "ab");
    if (f == nullptr) return;
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
}
