// user_campaigns.h - the campaigns a player made in the level editor, beside the
// five shipped ones.
//
// They live in the folder "Campaigns" of the player's files (playerFilePath: the
// game folder's Data when it is portable, else $XDG_DATA_HOME/bulwark), one
// folder per campaign laid out as a shipped one: campaign.ini, Level00.map,
// Level01.map ... and beside each map its text form (LevelNN.txt) and, once the
// level was won in the editor's test play, its solution replay (LevelNN.rpl).
// A campaign is named by its folder; the names of the shipped folders always
// mean the shipped campaigns, so a player's folder never takes one of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game_paths.h"

namespace bulwark {

inline constexpr const char* USER_CAMPAIGNS_FOLDER = "Campaigns";
// Levels are numbered Level00 to Level99, as the shipped ones.
inline constexpr int32_t CAMPAIGN_LEVEL_LIMIT = 100;

struct CampaignEntry {
    std::string folder;  // the folder's name ("Campaign_01", "Custom_01")
    std::string path;    // the folder's path
    std::string name;    // [Campaign] Name of campaign.ini, or the folder's name
    int32_t levels = 0;  // [Campaign] Levels, or the maps from Level00.map on when more
    bool shipped = false;
};

// The folder a campaign's files are read from: the shipped one in the Data
// folder's Maps, else the player's own of that name when there is one. False and
// an empty buffer when the name is unsafe (replayCampaignNameIsSafe) or the path
// does not fit; a campaign that is nowhere gives the path in Maps.
bool campaignFolderPath(char (&buffer)[GAME_PATH_SIZE], const char* folder);

// Whether a folder name belongs to a shipped campaign.
bool isShippedCampaign(const std::string& folder);

// The shipped campaigns in the menu's order, then the player's own by folder name.
std::vector<CampaignEntry> listCampaigns();
// The player's campaigns only.
std::vector<CampaignEntry> listUserCampaigns();

// The path of the player's campaign folder `folder` (not created); empty when
// there is no place for the player's files.
std::string userCampaignPath(const std::string& folder);

// A folder name for a new campaign of the player's: "Custom_01", "Custom_02" ...,
// the first that is not taken.
std::string newUserCampaignFolder();

// The file of a level in a campaign folder: "<path>/Level03.map" for level 3 and
// the extension "map".
std::string levelFilePath(const std::string& campaignPath, int32_t level, const char* extension);

}  // namespace bulwark
