// log_file.h - the engine libraries' plain-text log writer.
//
// One LogFile per library. Every line is written by its own open, append and
// close, so each line is on disk at once, also when the process ends
// abnormally, and several libraries can share one file. A log whose file
// cannot be opened makes every write a silent no-op: the libraries work on
// without a log. Writes take no lock; each library writes from the thread that
// calls it.
#pragma once

#include <string>

class LogFile {
public:
    // Replaces the path with a copy of `path` (a "\"- or "/"-separated path)
    // and creates the file empty, truncating an existing one. Returns 1 when
    // the file could be created, else 0; the new path stays set either way.
    // A null path clears the path (every write becomes a no-op) and returns 0.
    int setPath(const char* path);

    // Only stores a copy of `path`, without creating or truncating the file:
    // the audio library appends to the file the graphics library truncated.
    void setPathOnly(const char* path);

    // Text put in front of every normal line and number line (copied).
    void setPrefix(const char* prefix);

    // Lines are written only while enabled (the initial state).
    void setEnabled(bool enabled);

    const std::string& path() const { return path_; }
    bool enabled() const { return enabled_; }

    // "<prefix><text>\n"
    void write(const char* text) const;
    // "ERROR : <step>('<subject>') : '<message>'\n" (no prefix)
    void writeError(const char* step, const char* subject, const char* message) const;
    // "ERROR : '<message>'\n" (no prefix)
    void writeShortError(const char* message) const;
    // "<prefix><name> = <number>\n"
    void writeNamedNumber(const char* name, int number) const;
    // "<prefix><number>\n"
    void writeNumber(int number) const;

private:
    // Appends one already formatted line; no-op when disabled, without a path
    // or when the file cannot be opened.
    void appendLine(const std::string& line) const;

    std::string path_;
    std::string prefix_;
    bool enabled_ = true;
};
