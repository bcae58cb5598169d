// Ini files as text: finding a key and updating one, without any file access.
#include "ini_text.h"

#include <strings.h>

#include <vector>

namespace kplat {

namespace {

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
    line = iniTrim(line);
    if (line.empty() || line.front() != '[') return false;
    line.remove_prefix(1);
    name = iniTrim(line.substr(0, line.find(']')));
    return true;
}

// The key and value of a "key=value" line, or false.
bool keyOf(std::string_view line, std::string_view& key, std::string_view& value) {
    std::string_view trimmed = iniTrim(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[') return false;
    std::size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) return false;
    key = iniTrim(trimmed.substr(0, equals));
    value = iniTrim(trimmed.substr(equals + 1));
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
        if (!iniTrim(lines[i].text).empty()) place.insertLine = i + 1;  // after the section's last line
    }
    return place;
}

}  // namespace

bool iniLookup(std::string_view file, std::string_view section, std::string_view key, std::string_view& value) {
    Place place = locate(splitLines(file), iniTrim(section), iniTrim(key));
    if (!place.keyFound) return false;
    value = place.value;
    return true;
}

std::string iniUpdate(std::string_view file, std::string_view section, std::string_view key, std::string_view value) {
    const char* ending = file.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
    std::string keyLine = std::string(key) + "=" + std::string(value) + ending;
    std::vector<Line> lines = splitLines(file);
    Place place = locate(lines, iniTrim(section), iniTrim(key));
    std::string out;
    if (place.keyFound) {
        std::size_t start = place.keyLine == 0 ? 0 : lines[place.keyLine - 1].end;
        out = std::string(file.substr(0, start)) + keyLine + std::string(file.substr(lines[place.keyLine].end));
    } else if (place.sectionFound) {
        std::size_t at = lines[place.insertLine - 1].end;
        out = file.substr(0, at);
        if (!out.empty() && out.back() != '\n') out += ending;  // the section ends the file without a line break
        out += keyLine + std::string(file.substr(at));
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
    return out;
}

}  // namespace kplat
