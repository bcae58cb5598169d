/*
 * Reads and writes the files of a level for the editor: the binary map, its text form, an optional
 * replay and the campaign's campaign.ini. placeForShippedLevel decides where a shipped level is
 * saved, and saveLevel carries that out, copying the shipped campaign first when the place asks
 * for it. Level indices count from 0 in the code and from 1 in section names and default titles.
 * The steps of a save run in sequence and the first failure ends it, with the files written so far
 * left as they are.
 */
#include "editor_level_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "fnv_hash.h"
#include "kplat/ini.h"
#include "kplat/paths.h"
#include "map_binary.h"
#include "map_text.h"
#include "palette.h"
#include "user_campaigns.h"

namespace bulwark {

namespace {

namespace fs = std::filesystem;

std::string sectionOf(int32_t level) {
    char section[32];
    std::snprintf(section, sizeof section, "Level_%02d", level + 1);
    return section;
}

// A missing key gives an empty string, so callers cannot tell it from an empty value; the buffer
// holds at most 255 characters.
std::string iniValue(const std::string& ini, const char* section, const char* key) {
    char text[256] = {};
    kplat::readIniString(ini, section, key, "", text, sizeof text);
    return text;
}

bool writeFile(const std::string& path, const void* bytes, std::size_t size, std::string& why) {
    if (kplat::replaceFileAtomically(path, bytes, size)) return true;
    why = kplat::fileNameOf(path) + " cannot be written (" + std::strerror(errno) + ")";
    return false;
}

// Copies every file of a shipped campaign folder into a new folder of the player's.
bool copyCampaign(const std::string& from, const std::string& to, std::string& why) {
    if (!kplat::createFolders(to)) {
        why = "the folder " + to + " cannot be made";
        return false;
    }
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(kplat::resolvePath(from), error)) {
        // Only plain files directly in the folder are copied; subfolders are passed over.
        if (!entry.is_regular_file(error)) continue;
        const std::string name = entry.path().filename().string();
        std::string bytes;
        if (!kplat::readFile(entry.path().string(), bytes, 4 * 1024 * 1024)) {
            why = name + " of the shipped campaign cannot be read";
            return false;
        }
        if (!writeFile(to + "/" + name, bytes.data(), bytes.size(), why)) return false;
    }
    // A folder that cannot be opened sets error and yields an empty loop, so the failure shows
    // only here.
    if (error) {
        why = "the shipped campaign cannot be read (" + error.message() + ")";
        return false;
    }
    return true;
}

bool writeIni(const std::string& ini, const std::string& section, const char* key, const std::string& value,
              std::string& why) {
    if (kplat::writeIniString(ini, section.c_str(), key, value.c_str())) return true;
    why = "campaign.ini cannot be written";
    return false;
}

// Recognises the lines that saveLevel itself composes. Both places must use the same words: if the
// suffix differed, the editor's own line would pass for the player's and no longer follow the map.
bool isAutomaticObjective(const std::string& text) {
    for (const char* name : editor::OBJECTIVE_NAMES)
        if (text == name || text == std::string(name) + ", then reach the portal") return true;
    return false;
}

}  // namespace

// The one place that forms the copy's folder name, so that the Construct page looks in the folder
// a save has made: "North" gives "North_Copy".
std::string copyFolderOf(const std::string& shippedFolder) { return shippedFolder + "_Copy"; }

LevelPlace placeForShippedLevel(const std::string& shippedFolder, int32_t level) {
    LevelPlace place;
    place.campaign = copyFolderOf(shippedFolder);
    place.level = level;
    // An earlier save made the copy already: the level goes into it as it is.
    const std::string copy = userCampaignPath(place.campaign);
    // copyFrom is the order to copy that saveLevel carries out; left empty, the save goes straight
    // into the existing folder.
    if (copy.empty() || !kplat::directoryExists(copy)) place.copyFrom = shippedFolder;
    return place;
}

std::vector<uint8_t> mapBytesOf(const mapdata::MapData& map) {
    std::vector<uint8_t> bytes;
    std::string error;
    mapdata::encodeMap(map, bytes, error);  // the editor's maps always fit the format
    return bytes;
}

// Taken over the encoded bytes, the same ones saveLevel writes, so that it can be compared with a
// replay's mapChecksum.
uint64_t mapChecksumOf(const std::vector<uint8_t>& bytes) {
    Fnv64 checksum;
    checksum.addBytes(bytes.data(), bytes.size());
    return checksum.value();
}

bool readLevelFile(const std::string& path, mapdata::MapData& map, std::string& why) {
    const std::string name = kplat::fileNameOf(path);
    std::string bytes;
    if (!kplat::readFile(path, bytes, MAP_FILE_LIMIT)) {
        why = name + (errno == EFBIG ? " is larger than any map"
                                     : " cannot be read (" + std::string(std::strerror(errno)) + ")");
        return false;
    }
    std::string error;
    if (!mapdata::decodeMap({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, map, error)) {
        why = name + ": " + error;
        return false;
    }
    return true;
}

std::string levelNameIn(const std::string& campaignPath, int32_t level) {
    return iniValue(campaignPath + "/campaign.ini", sectionOf(level).c_str(), "Name");
}

std::string newCampaignName(const std::string& folder) {
    std::string name = folder;
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
}

std::string copyCampaignName(const std::string& shippedName) { return shippedName + " (your copy)"; }

std::string campaignNameIn(const std::string& campaignPath) {
    return iniValue(campaignPath + "/campaign.ini", "Campaign", "Name");
}

bool saveLevel(LevelPlace& place, const mapdata::MapData& map, const Replay* solution, const LevelNames& names,
               std::string& why) {
    const std::string folder = userCampaignPath(place.campaign);
    if (folder.empty() || isShippedCampaign(place.campaign)) {
        why = "there is no folder for the player's campaigns";
        return false;
    }
    if (place.level < 0 || place.level >= CAMPAIGN_LEVEL_LIMIT) {
        why = "a campaign holds at most 100 levels";
        return false;
    }
    const std::string ini = folder + "/campaign.ini";
    // The copy has to come before the level's own files, or the shipped versions would overwrite
    // the edit just saved.
    if (!place.copyFrom.empty()) {
        char shipped[GAME_PATH_SIZE];
        if (!campaignFolderPath(shipped, place.copyFrom.c_str()) || !copyCampaign(shipped, folder, why)) return false;
        const std::string name = iniValue(ini, "Campaign", "Name");
        if (!writeIni(ini, "Campaign", "Name", copyCampaignName(name.empty() ? place.copyFrom : name), why))
            return false;
        // Cleared once the copy is complete and named, so that the next save with the same place
        // does not copy again over the player's edits.
        place.copyFrom.clear();
    }
    if (!kplat::createFolders(folder)) {
        why = "the folder " + folder + " cannot be made";
        return false;
    }
    const std::vector<uint8_t> bytes = mapBytesOf(map);
    const std::string text = "# Made in the level editor\n" + mapdata::writeMapText(map);
    if (!writeFile(levelFilePath(folder, place.level, "map"), bytes.data(), bytes.size(), why) ||
        !writeFile(levelFilePath(folder, place.level, "txt"), text.data(), text.size(), why))
        return false;
    // Only a replay of exactly these map bytes, in this campaign and at this level, is written;
    // one recorded before a later change to the map has another checksum.
    if (solution && solution->mapChecksum == mapChecksumOf(bytes) && solution->campaign == place.campaign &&
        solution->levelIndex == place.level) {
        const std::vector<uint8_t> replay = encodeReplay(*solution);
        if (!writeFile(levelFilePath(folder, place.level, "rpl"), replay.data(), replay.size(), why)) return false;
    }

    // campaign.ini: the campaign's name and level count, the level's name and
    // the objective line the editor writes (a line of the player's stays).
    std::string campaignName = names.campaign;
    // A name passed in wins; without one, a name made from the folder is used only where
    // campaign.ini has none yet.
    if (campaignName.empty() && iniValue(ini, "Campaign", "Name").empty())
        campaignName = newCampaignName(place.campaign);
    if (!campaignName.empty() && !writeIni(ini, "Campaign", "Name", campaignName, why)) return false;
    // The count only grows: saving index 1 of a campaign with 5 levels leaves 5, saving index 5
    // makes it 6. A missing entry reads as 0, so a first save at index 0 writes 1.
    const int levels = std::atoi(iniValue(ini, "Campaign", "Levels").c_str());
    if (levels < place.level + 1 && !writeIni(ini, "Campaign", "Levels", std::to_string(place.level + 1), why))
        return false;
    const std::string section = sectionOf(place.level);
    char number[32];
    std::snprintf(number, sizeof number, "Level %02d", place.level + 1);
    // An empty result means that the name already stored stays as it is.
    const std::string levelName = !names.level.empty()                             ? names.level
                                  : iniValue(ini, section.c_str(), "Name").empty() ? std::string(number)
                                                                                   : std::string();
    if (!levelName.empty() && !writeIni(ini, section, "Name", levelName, why)) return false;
    const std::string objective = iniValue(ini, section.c_str(), "Objective1");
    if (objective.empty() || isAutomaticObjective(objective)) {
        // An objective past DestroyMarkedEnemies is not looked up and gives an empty line, which
        // clears an automatic one left from before.
        std::string line = map.objective <= DestroyMarkedEnemies ? editor::OBJECTIVE_NAMES[map.objective] : "";
        if (!line.empty() && map.exitRequired) line += ", then reach the portal";
        if (line != objective && !writeIni(ini, section, "Objective1", line, why)) return false;
    }
    return true;
}

}  // namespace bulwark
