// log_file.cpp - the engine libraries' plain-text log writer.
#include "log_file.h"

#include <cstdio>

#include "kplat/paths.h"

namespace {

// Null texts are written as empty ones rather than handed to printf.
const char* text(const char* s) { return s != nullptr ? s : ""; }

// Through kplat, so that "\"-separated paths and folders in any letter case work.
std::FILE* openLog(const std::string& path, const char* mode) { return kplat::openFile(path, mode); }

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

void LogFile::setPathOnly(const char* path) { path_ = text(path); }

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
