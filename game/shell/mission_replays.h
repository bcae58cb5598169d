// mission_replays.h - the missions of a campaign steered by replay files.
//
// `bulwark --mission-replays FOLDER` plays the campaign as usual (menu,
// briefing, result screens and the campaign's end on the player's or the input
// script's keys), but each mission whose FOLDER/<campaign>/LevelNN.rpl can be
// played is steered by that replay instead of the mission's keys: the level
// starts from the replay's start state and difficulty, and from the end of the
// briefing every game step takes the replay's keys. The solutions shipped
// beside the level sources (content/campaigns) and installed beside the maps
// (Data/Maps) have that layout, so either folder plays a whole campaign. At
// each mission's outcome one line on standard output says whether it ended as
// the replay recorded (outcome, steps and final world state).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "replay_file.h"
#include "replay_playback.h"
#include "step_input.h"

namespace bulwark {

class ActiveMission;

class MissionReplays {
public:
    // An empty folder switches the steering off (the default).
    void setFolder(std::string folder) { folder_ = std::move(folder); }
    bool enabled() const { return !folder_.empty(); }

    // Before the level's map is read (campaignDir: the campaign's maps folder,
    // a game path): when the level's map is there and its replay can be
    // played, puts the replay's start state back and returns the mission's
    // StepInput (owned here, until the next level); null leaves the mission to
    // the keys. A replay that cannot be played is said on standard error.
    StepInput* prepare(const char* campaign, const char* campaignDir, int32_t levelIndex);
    // The map is loaded, the mission not yet started: checks the map against
    // the replay and sets the replay's difficulty; a changed map is said on
    // standard error and leaves the mission to the keys.
    void mapLoaded(ActiveMission& mission);
    // At the mission's outcome (called once): the line about it.
    void finish(const ActiveMission& mission);

private:
    // The replay's keys from the first step the mission plays; the keys of
    // the keyboard before it (the briefing), and instead of it when the replay
    // was refused or is used up before the mission ends.
    class Input : public StepInput {
    public:
        explicit Input(const Replay& replay) : playback(replay) {}
        void beginStep(int32_t status) override;
        bool keyDown(int32_t virtualKey) override;

        ReplayPlayback playback;
        bool playing = false;  // the first step in Playing has begun
        bool usedUp = false;   // every recorded step has been played
        bool refused = false;
    };

    std::string folder_;
    Replay replay_;
    std::unique_ptr<Input> input_;
};

extern MissionReplays gMissionReplays;

}  // namespace bulwark
