// editor_test_play.h - the level editor's "Test": the level being edited played at
// once, in place of the menu, and back to the editor afterwards.
//
// The mission runs from the map's bytes on Normal with the player's keys, its
// briefing and result screens as in a campaign. Space on the result screen, or
// Escape at any time, ends it; the menu (with the editor's page) comes back. A
// won test play leaves its recording as a solution replay of the level (named by
// the campaign folder and level it will be saved as) for the editor to take.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "replay_file.h"
#include "replay_recorder.h"
#include "screen_gate.h"

namespace bulwark {

class ActiveMission;

class EditorTestPlay {
public:
    EditorTestPlay();
    ~EditorTestPlay();
    EditorTestPlay(const EditorTestPlay&) = delete;
    EditorTestPlay& operator=(const EditorTestPlay&) = delete;

    // Starts playing the map; false with the loader's line in `why` when the game
    // refuses it (nothing started then).
    bool begin(const std::vector<uint8_t>& mapBytes, const std::string& campaign, int32_t level,
               const std::string& levelName, std::string& why);
    bool active() const { return mission_ != nullptr; }
    // The mission being played, null when none.
    const ActiveMission* mission() const { return mission_.get(); }
    // One display frame while active.
    void frame(uint32_t tick);
    // Ends at once, without a result.
    void stop();

    // After a test play has ended: whether it was won, and its solution replay.
    // take() hands the result over once (empty while none is waiting).
    struct Result {
        bool won = false;
        std::optional<Replay> solution;
    };
    std::optional<Result> take();

private:
    void finish(bool won);
    static void leave(void* self);

    std::unique_ptr<ActiveMission> mission_;
    ReplayRecorder recorder_;
    ScreenGate gate_;
    int32_t gatedStatus_ = -1;
    uint32_t lastPoll_ = 0;
    bool leaving_ = false;
    std::string campaign_;
    int32_t level_ = 0;
    std::optional<Result> result_;
};

extern EditorTestPlay gTestPlay;

}  // namespace bulwark
