// Helpers of the content tests: where the sources and the built game folder are,
// whole-file reads and a small reader of campaign.ini files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace content_test {

std::filesystem::path sourceCampaigns();  // content/campaigns in the source tree
std::filesystem::path dataDir();          // Data/ of the built game folder

std::vector<std::filesystem::path> campaignDirs();                                       // sorted
std::vector<std::filesystem::path> levelSources(const std::filesystem::path& campaign);  // sorted

bool readBytes(const std::filesystem::path& path, std::vector<uint8_t>& out);
std::string readText(const std::filesystem::path& path);

// section -> key -> value, sections and keys as written.
using Ini = std::map<std::string, std::map<std::string, std::string>>;
Ini readIni(const std::filesystem::path& path);

}  // namespace content_test
