/*
 * Finds campaigns in the game's Maps folder and in the player's own Campaigns folder, and
 * describes each from its campaign.ini and map files. Folder names are the key throughout: they
 * are checked with replayCampaignNameIsSafe before a path is built from them, and shipped names
 * are kept out of the player's list. listCampaigns joins both sources, and newUserCampaignFolder
 * looks for a free name among the player's folders.
 */
#include "user_campaigns.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "kplat/ini.h"
#include "kplat/paths.h"
#include "replay_file.h"
#include "shell_state.h"

namespace bulwark {

namespace {

namespace fs = std::filesystem;

// The level count is the larger of Levels, held within 0 to 100, and the unbroken run of maps from
// Level00. Levels=3 with Level00 to Level04 present gives 5; Levels=5 with two maps stays 5.
CampaignEntry describe(const std::string& folder, const std::string& path, bool shipped) {
    CampaignEntry entry;
    entry.folder = folder;
    entry.path = path;
    entry.shipped = shipped;
    const std::string ini = path + "/campaign.ini";
    char text[128] = {};
    kplat::readIniString(ini, "Campaign", "Name", "", text, sizeof text);
    entry.name = text[0] ? text : folder;
    kplat::readIniString(ini, "Campaign", "Levels", "0", text, sizeof text);
    const int levels = std::atoi(text);
    entry.levels = levels < 0 ? 0 : levels > CAMPAIGN_LEVEL_LIMIT ? CAMPAIGN_LEVEL_LIMIT : levels;
    // Maps put into the folder by hand count too, as far as the game plays them:
    // up to the first one that is missing.
    int32_t files = 0;
    while (files < CAMPAIGN_LEVEL_LIMIT && kplat::fileExists(levelFilePath(path, files, "map"))) ++files;
    entry.levels = std::max(entry.levels, files);
    return entry;
}

std::string userCampaignsRoot() {
    char path[GAME_PATH_SIZE];
    // The name of a file inside the folder makes playerFilePath create the folder.
    if (!playerFilePath(path, kplat::UserFiles::Saves, "Campaigns\\campaign.ini")) return {};
    return kplat::directoryOf(path);
}

}  // namespace

bool isShippedCampaign(const std::string& folder) {
    return std::any_of(std::begin(CAMPAIGN_AREAS), std::end(CAMPAIGN_AREAS),
                       [&folder](const CampaignArea& a) { return folder == a.folderName; });
}

// Only builds the path; the campaign's folder need not exist. An unsafe name gives an empty string
// too.
std::string userCampaignPath(const std::string& folder) {
    const std::string root = userCampaignsRoot();
    return root.empty() || !replayCampaignNameIsSafe(folder) ? std::string() : root + "/" + folder;
}

bool campaignFolderPath(char (&buffer)[GAME_PATH_SIZE], const char* folder) {
    buffer[0] = '\0';
    if (!folder || !replayCampaignNameIsSafe(folder)) return false;
    char maps[GAME_PATH_SIZE];
    if (!dataPath(maps, "\\Maps") || !formatPath(buffer, "%s\\%s", maps, folder)) return false;
    // Maps wins over the player's folder for any name it holds, and a shipped name never falls
    // through to the player's files even when its folder is absent.
    if (isShippedCampaign(folder) || kplat::directoryExists(buffer)) return true;
    const std::string own = userCampaignPath(folder);
    if (!own.empty() && kplat::directoryExists(own)) return formatPath(buffer, "%s", own.c_str());
    return true;
}

std::vector<CampaignEntry> listUserCampaigns() {
    std::vector<CampaignEntry> list;
    const std::string root = userCampaignsRoot();
    if (root.empty()) return list;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& item : fs::directory_iterator(kplat::resolvePath(root), error)) {
        const std::string folder = item.path().filename().string();
        if (!item.is_directory(error) || !replayCampaignNameIsSafe(folder) || isShippedCampaign(folder)) continue;
        list.push_back(describe(folder, root + "/" + folder, false));
    }
    // Directory order is unspecified, so the list is sorted to stay the same between runs.
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.folder < b.folder; });
    return list;
}

std::vector<CampaignEntry> listCampaigns() {
    std::vector<CampaignEntry> list;
    for (const CampaignArea& area : CAMPAIGN_AREAS) {
        char path[GAME_PATH_SIZE];
        if (campaignFolderPath(path, area.folderName)) list.push_back(describe(area.folderName, path, true));
    }
    for (CampaignEntry& own : listUserCampaigns()) list.push_back(std::move(own));
    return list;
}

// With Custom_01 and Custom_03 taken, this gives Custom_02. Without a place for the player's files
// nothing is taken and the result is Custom_01.
std::string newUserCampaignFolder() {
    const std::vector<CampaignEntry> taken = listUserCampaigns();
    for (int n = 1;; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "Custom_%02d", n);
        const std::string path = userCampaignPath(name);
        if (std::none_of(taken.begin(), taken.end(), [&name](const auto& e) { return e.folder == name; }) &&
            (path.empty() || !kplat::directoryExists(path)))
            return name;
    }
}

std::string levelFilePath(const std::string& campaignPath, int32_t level, const char* extension) {
    char name[32];
    std::snprintf(name, sizeof name, "/Level%02d.%s", level, extension);
    return campaignPath + name;
}

}  // namespace bulwark
