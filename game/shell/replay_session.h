// replay_session.h - a replay watched in the running program.
//
// The session plays the replay's level on the display with the keys from the
// file, in place of the screen that started it: the mission draws as in play,
// but the keyboard does not steer it (F12 still quits). At the replay's end the
// session compares the outcome, the step count and the final state hash with
// the file's, writes one line about it to standard output, and either ends the
// program (exit code 0 when they match, REPLAY_MISMATCH_EXIT when not) or goes
// back to the menu.
#pragma once

#include <cstdint>
#include <memory>

#include "replay_file.h"
#include "replay_playback.h"

namespace bulwark {

// The program's exit codes for --replay beside 0 (the replay matched).
inline constexpr int REPLAY_MISMATCH_EXIT = 3;
inline constexpr int REPLAY_REFUSED_EXIT = 4;

class ReplaySession {
public:
    // Quit: end the program. Menu: back to the menu. Attract: back to the menu
    // too, shown behind "Press any key", and the program-wide state the replay
    // changed (the random generators) is put back as it was.
    enum class AtEnd { Quit, Menu, Attract };

    ReplaySession() = default;
    ~ReplaySession();
    ReplaySession(const ReplaySession&) = delete;
    ReplaySession& operator=(const ReplaySession&) = delete;

    // Loads the replay's level from the Data folder's Maps and starts playing it;
    // the reason when it cannot (nothing started then).
    ReplayError begin(const Replay& replay, AtEnd atEnd);
    bool active() const { return mission_ != nullptr; }
    // Whether the session goes back to the menu at its end (and on Escape).
    bool returnsToMenu() const { return atEnd_ != AtEnd::Quit; }
    bool attracting() const { return active() && atEnd_ == AtEnd::Attract; }
    // One display frame while active.
    void frame(uint32_t tick);
    // Stops at once, without a result (the menu's state is left as it was).
    void stop();

    // The last finished replay: whether it matched, and the exit code that says so.
    bool matched() const { return matched_; }
    int exitCode() const { return matched_ ? 0 : REPLAY_MISMATCH_EXIT; }

private:
    void finish();

    Replay replay_;
    std::unique_ptr<ReplayPlayback> playback_;
    std::unique_ptr<ActiveMission> mission_;
    AtEnd atEnd_ = AtEnd::Quit;
    MissionStartState before_;  // the state to put back after an attract replay
    bool matched_ = false;
};

extern ReplaySession gReplaySession;

}  // namespace bulwark
