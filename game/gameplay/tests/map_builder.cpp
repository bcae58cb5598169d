/*
 * Writes a built map to a real file in a folder under the system's temporary directory, for
 * loading by path; a file of the same name is overwritten.
 */
#include "map_builder.h"

#include <cstdio>
#include <filesystem>

namespace bulwark::test {

std::string MapBuilder::writeFile(const std::string& name) const {
    const auto dir = std::filesystem::temp_directory_path() / "bulwark_gameplay_tests";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / name).string();
    const std::vector<uint8_t> data = bytes();
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
    }
    return path;
}

}  // namespace bulwark::test
