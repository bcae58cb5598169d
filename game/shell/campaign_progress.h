// campaign_progress.h - the level reached in each campaign, so that a campaign
// can be continued in a later sitting.
//
// Kept in progress.sav beside player.sav (which keeps its own format): one
// text line "BulwarkProgress 1" and one line of five level numbers, one for each
// campaign in the menu's order. Level 0 means "start from the first level". A file
// that is missing, short or not of this form reads as no progress at all.
#pragma once

#include <cstdint>

#include "shell_state.h"

namespace bulwark {

// The file name, in the folder of the player's saves (game_paths.h: playerFilePath).
inline constexpr const char* PROGRESS_FILE = "progress.sav";
// Levels are numbered Level00 to Level99.
inline constexpr int32_t PROGRESS_LEVEL_LIMIT = 100;

class CampaignProgress {
public:
    // Replaces the levels with the file's; false (all levels 0) when it is missing
    // or not a progress file.
    bool load(const char* path);
    // Replaces the file atomically; false when it cannot be written.
    bool save(const char* path) const;

    // The level reached in a campaign, 0 for none or an index out of range.
    int32_t reached(int32_t campaign) const;
    // Notes the level reached (0 forgets the campaign's progress) and saves the
    // file in the Data folder; false when the file could not be written.
    bool record(int32_t campaign, int32_t level);

    int32_t levels[CAMPAIGN_COUNT] = {};
};

}  // namespace bulwark
