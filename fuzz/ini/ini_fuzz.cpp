// Fuzz target of the ini rules on text: the input's first three lines are a
// section, a key and a value, the rest is the file. A lookup never reads past
// the text; an update of usable names reads back as the value and repeating
// it settles at once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ini_text.h"

namespace {

std::string_view nextLine(std::string_view& text) {
    const std::size_t cut = text.find('\n');
    std::string_view line = text.substr(0, cut);
    text.remove_prefix(cut == std::string_view::npos ? text.size() : cut + 1);
    return line;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// What writeIniString accepts, plus what a reader can find again: a key line
// that starts with ';' or '[' reads as a comment or a section.
bool usable(std::string_view name, char forbidden) {
    std::string_view t = trimmed(name);
    return !t.empty() && name.find_first_of(std::string("\r\n\0", 3)) == std::string_view::npos &&
           name.find(forbidden) == std::string_view::npos && t.front() != ';' && t.front() != '[';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string_view section = nextLine(input);
    const std::string_view key = nextLine(input);
    const std::string_view value = nextLine(input);
    const std::string_view file = input;

    std::string_view found;
    if (kplat::iniLookup(file, section, key, found)) {
        const char* begin = file.data();
        if (found.data() < begin || found.data() + found.size() > begin + file.size()) std::abort();
    }
    if (!usable(section, ']') || !usable(key, '=') || value.find_first_of("\r\n") != std::string_view::npos) return 0;
    const std::string updated = kplat::iniUpdate(file, section, key, value);
    if (!kplat::iniLookup(updated, section, key, found) || found != trimmed(value)) std::abort();
    // A second update may still settle the line ending (a file whose last line
    // ends in a bare CR reads as CR LF once a line break follows it); from
    // then on an update of the same value changes nothing.
    const std::string again = kplat::iniUpdate(updated, section, key, value);
    if (kplat::iniUpdate(again, section, key, value) != again) std::abort();
    return 0;
}
