// Ini files: the lookup and update rules of profile strings.
#include "kplat/ini.h"

#include <strings.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "kplat/paths.h"

namespace kplat {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// One line of the file without its line ending, and the ending's length.
struct Line {
    std::string_view text;
    std::size_t end;  // offset just past the line ending
};

std::vector<Line> splitLines(std::string_view file) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < file.size()) {
        std::size_t newline = file.find('\n', pos);
        std::size_t stop = newline == std::string_view::npos ? file.size() : newline;
        std::size_t next = newline == std::string_view::npos ? file.size() : newline + 1;
        std::string_view text = file.substr(pos, stop - pos);
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        lines.push_back({text, next});
        pos = next;
    }
    return lines;
}

// The section name of a "[name]" line, or false.
bool sectionOf(std::string_view line, std::string_view& name) {
    line = trim(line);
    if (line.empty() || line.front() != '[') return false;
    line.remove_prefix(1);
    name = trim(line.substr(0, line.find(']')));
    return true;
}

// The key and value of a "key=value" line, or false.
bool keyOf(std::string_view line, std::string_view& key, std::string_view& value) {
    std::string_view trimmed = trim(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[') return false;
    std::size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) return false;
    key = trim(trimmed.substr(0, equals));
    value = trim(trimmed.substr(equals + 1));
    return true;
}

// Where a key lives in the file.
struct Place {
    bool sectionFound = false;
    bool keyFound = false;
    std::size_t keyLine = 0;     // the key's line (keyFound)
    std::size_t insertLine = 0;  // where a new key of the section goes (sectionFound)
    std::string_view value;
};

Place locate(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
    Place place;
    bool inside = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view name, k, v;
        if (sectionOf(lines[i].text, name)) {
            if (inside) break;  // the first matching section is the one
            inside = sameName(name, section);
            if (inside) {
                place.sectionFound = true;
                place.insertLine = i + 1;
            }
            continue;
        }
        if (!inside) continue;
        if (keyOf(lines[i].text, k, v) && sameName(k, key)) {
            place.keyFound = true;
            place.keyLine = i;
            place.value = v;
            return place;
        }
        if (!trim(lines[i].text).empty()) place.insertLine = i + 1;  // after the section's last line
    }
    return place;
}

// The text up to its first NUL (a C string cannot hold more) and at most
// size - 1 bytes of it.
std::size_t copyOut(std::string_view text, char* buffer, std::size_t size) {
    text = text.substr(0, text.find('\0'));
    std::size_t count = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return count;
}

bool usableName(const char* text, char forbidden) {
    if (text == nullptr || trim(text).empty()) return false;
    return std::strpbrk(text, "\r\n") == nullptr && std::strchr(text, forbidden) == nullptr;
}

// Writers of one process take turns, so two updates of one file never lose
// each other's key.
std::mutex g_writeLock;

}  // namespace

std::size_t readIniString(std::string_view path, const char* section, const char* key, const char* defaultValue,
                          char* buffer, std::size_t size) {
    if (buffer == nullptr || size == 0) return 0;
    std::string file;
    if (section != nullptr && key != nullptr && readFile(path, file, MAX_INI_FILE_SIZE)) {
        Place place = locate(splitLines(file), trim(section), trim(key));
        if (place.keyFound) return copyOut(place.value, buffer, size);
    }
    std::string_view fallback = defaultValue ? defaultValue : "";
    while (!fallback.empty() && isBlank(fallback.back())) fallback.remove_suffix(1);
    return copyOut(fallback, buffer, size);
}

bool writeIniString(std::string_view path, const char* section, const char* key, const char* value) {
    if (!usableName(section, ']') || !usableName(key, '=') || value == nullptr ||
        std::strpbrk(value, "\r\n") != nullptr) {
        return false;
    }
    std::lock_guard<std::mutex> guard(g_writeLock);
    std::string file;
    if (!readFile(path, file, MAX_INI_FILE_SIZE) && fileExists(path)) return false;  // never drop what we cannot read

    const char* ending = file.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    std::string keyLine = std::string(key) + "=" + value + ending;
    std::vector<Line> lines = splitLines(file);
    Place place = locate(lines, trim(section), trim(key));
    std::string out;
    if (place.keyFound) {
        std::size_t start = place.keyLine == 0 ? 0 : lines[place.keyLine - 1].end;
        out = file.substr(0, start) + keyLine + file.substr(lines[place.keyLine].end);
    } else if (place.sectionFound) {
        std::size_t at = lines[place.insertLine - 1].end;
        out = file.substr(0, at);
        if (!out.empty() && out.back() != '\n') out += ending;  // the section ends the file without a line break
        out += keyLine + file.substr(at);
    } else {
        out = file;
        if (!out.empty() && out.back() != '\n') out += ending;
        // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on
        // "literal" + std::string temporaries.
        out += '[';
        out += section;
        out += ']';
        out += ending;
        out += keyLine;
    }
    return replaceFileAtomically(path, out.data(), out.size());
}

}  // namespace kplat
