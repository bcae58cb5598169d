/*
 * Locates the campaign sources and the built data folder from two compile-time paths, and reads
 * files whole for the content tests. A test walks campaignDirs, hands each folder to levelSources
 * and reads what it finds; readIni parses the text that readText returns.
 */
#include "content_files.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace content_test {

fs::path sourceCampaigns() { return fs::path(BULWARK_SOURCE_DIR) / "content" / "campaigns"; }
fs::path dataDir() { return fs::path(BULWARK_DIST_DIR) / "Data"; }

std::vector<fs::path> campaignDirs() {
    std::vector<fs::path> dirs;
    for (const auto& e : fs::directory_iterator(sourceCampaigns()))
        if (e.is_directory()) dirs.push_back(e.path());
    // Directory iteration has no specified order, so sorting keeps test runs in the same order.
    std::sort(dirs.begin(), dirs.end());
    return dirs;
}

std::vector<fs::path> levelSources(const fs::path& campaign) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(campaign))
        if (e.path().extension() == ".txt" && e.path().filename().string().rfind("Level", 0) == 0)
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

bool readBytes(const fs::path& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    // A file that does not open yields empty text here, where readBytes returns false.
    s << in.rdbuf();
    return s.str();
}

Ini readIni(const fs::path& path) {
    Ini ini;
    std::istringstream in(readText(path));
    std::string section, line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            // "[Main]" has its ']' at 5, so substr(1, 4) gives "Main"; without a ']' the rest of
            // the line is taken.
            section = line.substr(1, line.find(']') - 1);
            ini[section];
            continue;
        }
        size_t eq = line.find('=');
        // Splits at the first '=', trims nothing, and lets a repeated key overwrite the earlier
        // value.
        if (eq != std::string::npos) ini[section][line.substr(0, eq)] = line.substr(eq + 1);
    }
    return ini;
}

}  // namespace content_test
