// campaign.h - the running campaign: its folder, its levels one after another, and
// the player's save of won campaigns.
//
// The menu opens a campaign and loads its first level; the frame callback steps it
// while the screen is the mission. A campaign ends, as won, at the first level
// whose map file is not there; a map file that is there but refused ends it
// unwon, with the loader's line in a message box.
#pragma once

#include <cstdint>
#include <string>

#include "campaign_progress.h"
#include "difficulty.h"
#include "game_paths.h"
#include "replay_recorder.h"
#include "screen_gate.h"

namespace bulwark {

class ActiveMission;

// Waits after a level change, in ms.
inline constexpr uint32_t NEXT_LEVEL_SLEEP_MS = 1000;
inline constexpr uint32_t SKIP_LEVEL_SLEEP_MS = 200;
inline constexpr uint32_t REPLAY_SLEEP_MS = 600;
inline constexpr uint32_t BRIEFING_SLEEP_MS = 200;

class Campaign {
public:
    Campaign() = default;
    ~Campaign();
    Campaign(const Campaign&) = delete;
    Campaign& operator=(const Campaign&) = delete;

    // Closes any campaign and opens the one in the Data folder's Maps\<name>, or the
    // player's own of that name (user_campaigns.h); 0 when either name is missing.
    // `index` is the campaign's place on the menu's map, -1 for a player's own.
    int32_t Open(const char* player, const char* name, int32_t index);
    // Destroys the current mission and forgets the levels and the names.
    void Close();
    // Loads the map, texts and music of levelIndex into a new mission; 0 when the
    // map cannot be loaded (the unloaded mission stays until the next load, and
    // refusal() tells a refused file from a missing one).
    int32_t LoadLevel();
    // The loader's log line when the last LoadLevel found the map file but
    // could not load it; null when it loaded or the file is not there.
    const char* refusal() const { return refusal_; }
    // One frame of the mission screen.
    void Step(uint32_t tick);

    char playerName[32] = {};
    char campaignName[64] = {};
    char displayName[64] = {};  // [Campaign] Name of campaign.ini, or empty
    char campaignDir[GAME_PATH_SIZE] = {};
    int32_t levelCount = 0;
    int32_t levelIndex = 0;
    int32_t campaignIndex = 0;
    // The rules every level of this campaign is played with (the setting at Open).
    Difficulty difficulty = Difficulty::Normal;
    // The tanks every level of this campaign is played with (the settings at Open).
    int32_t players = 1;
    bool respawnPlayers = true;
    ActiveMission* game = nullptr;
    uint32_t lastKeyPoll = 0;
    // The screen (briefing, victory, failure) Space closes, and its gate.
    ScreenGate screenGate;
    const ActiveMission* gatedGame = nullptr;
    int32_t gatedStatus = -1;
    // The level reached in each campaign (kept over Open and Close).
    CampaignProgress progress;
    // The campaign's last level is won: its screen shows until Space.
    bool wonScreen = false;

    // The keys of the current mission, saved as a replay when it is won.
    ReplayRecorder recorder;
    std::string lastReplayPath;  // the won mission's saved replay, empty when none

private:
    // Ends the recording at the mission's outcome and saves a won mission's replay.
    void noteOutcome();
    // K on the victory screen: the saved replay is kept for good.
    void keepLastReplay();
    void destroyGame();
    // Loads the level after this one and notes it reached; the campaign is won
    // when there is none, and ends unwon when the level is there but refused.
    void nextLevel(uint32_t tick);
    void campaignWon(uint32_t tick);
    void wonScreenFrame(uint32_t tick);
    void levelRefused();

    const char* refusal_ = nullptr;
};

// Starts `path` on music stream slot 0: a new stream when none is there, else a
// switch of the playing one. Nothing without audio.
void playMusic(const char* path);

}  // namespace bulwark
