// editor_level_files.h - reading a level into the editor and saving it into a
// campaign folder of the player's (user_campaigns.h).
//
// Saving writes the map file (LevelNN.map, the exact binary format), its text
// form beside it (LevelNN.txt, which mapc compiles to the same bytes) and, when
// the level has one that fits its bytes, its solution replay (LevelNN.rpl); it
// keeps campaign.ini's level count and the level's name and objective line.
// A level of a shipped campaign is saved into the player's copy of that campaign
// ("Campaign_01_Copy"), made from the shipped folder the first time, so the
// shipped files never change. Every file is replaced atomically.
#pragma once

#include <cstdint>
#include <string>

#include "map_data.h"
#include "replay_file.h"

namespace bulwark {

// Where a level being edited is saved: a campaign folder of the player's and the
// level's number. `copyFrom` names the shipped campaign folder to copy first
// (empty when the campaign is the player's own already).
struct LevelPlace {
    std::string campaign;
    int32_t level = 0;
    std::string copyFrom;
};

// The place a shipped campaign's level is saved to: the player's copy of it.
LevelPlace placeForShippedLevel(const std::string& shippedFolder, int32_t level);
// The folder name of the player's copy of a shipped campaign.
std::string copyFolderOf(const std::string& shippedFolder);

// Reads a map file strictly (a file the map library refuses is no level to
// edit); false with the reason in `why` ("Level03.map: file ends inside the
// item records").
bool readLevelFile(const std::string& path, mapdata::MapData& map, std::string& why);

// The level's name in its campaign.ini ([Level_NN] Name), empty when none.
std::string levelNameIn(const std::string& campaignPath, int32_t level);

// The names campaign.ini gives the level and its campaign; an empty one keeps
// the name there, or gives a new level "Level 03" and a new campaign "Custom 01".
struct LevelNames {
    std::string level;
    std::string campaign;
};
// The longest name the editor takes.
inline constexpr std::size_t LEVEL_NAME_MAX = 40;

// Saves the map (and the solution when given and made on these bytes) at the
// place; false with the reason when anything could not be written. `copyFrom`
// is cleared once the copy is made.
bool saveLevel(LevelPlace& place, const mapdata::MapData& map, const Replay* solution, const LevelNames& names,
               std::string& why);
// The campaign's name in its campaign.ini, empty when none.
std::string campaignNameIn(const std::string& campaignPath);
// The name a new campaign of the player's gets ("Custom 01" for Custom_01), and
// the name of the player's copy of a shipped campaign ("Dune Sea (your copy)").
std::string newCampaignName(const std::string& folder);
std::string copyCampaignName(const std::string& shippedName);

// The map's bytes as saved.
std::vector<uint8_t> mapBytesOf(const mapdata::MapData& map);
uint64_t mapChecksumOf(const std::vector<uint8_t>& bytes);

}  // namespace bulwark
