// replay_recorder.h - records the keys a mission reads, step by step.
//
// Put it in the mission's GameServices as its StepInput: it answers every key
// read from the key seam it was given and notes the keys that were down. It
// starts with the first step the mission plays (the briefing, and any help screen
// opened from it, are not part of a replay) and stops at finish. The runs live in
// a buffer made once at construction, so recording allocates nothing while the
// mission runs; a mission that needs more runs than that is not kept.
//
//   ReplayRecorder recorder;
//   recorder.begin(platformKeyDown);        // before the map is loaded
//   services.stepInput = &recorder;         ... the mission runs ...
//   recorder.finish(Victory, missionStateHash(mission));
//   Replay replay; if (recorder.toReplay(replay)) writeReplayFile(path, replay);
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "replay_file.h"
#include "step_input.h"

namespace bulwark {

class ReplayRecorder : public StepInput {
public:
    static constexpr std::size_t DEFAULT_RUN_CAPACITY = 1u << 16;

    explicit ReplayRecorder(std::size_t runCapacity = DEFAULT_RUN_CAPACITY);

    // Forgets the last recording and waits for the first step in Playing; keys are
    // read from source. Takes the program-wide start state now, so call it just
    // before the map is loaded.
    void begin(KeyDownFn source);
    // Ends the recording with the mission's outcome and its final state hash.
    void finish(int32_t outcome, uint64_t finalStateHash);

    void beginStep(int32_t status) override;
    bool keyDown(int32_t virtualKey) override;

    // Steps recorded so far (the current one included).
    uint32_t steps() const { return steps_; }
    bool finished() const { return finished_; }
    // False when the run buffer was too small or the mission too long.
    bool complete() const { return !overflowed_; }
    // Fills replay's recording fields (start state, outcome, steps, hash, runs);
    // the caller names the level. False unless finished and complete.
    bool toReplay(Replay& replay) const;

private:
    void commitStep();

    std::unique_ptr<ReplayRun[]> runs_;
    std::size_t capacity_;
    std::size_t runCount_ = 0;
    KeyDownFn source_ = nullptr;
    MissionStartState start_;
    KeyMask current_ = 0;
    uint32_t steps_ = 0;
    bool recording_ = false;  // a step is open
    bool finished_ = false;
    bool overflowed_ = false;
    int32_t outcome_ = 0;
    uint64_t finalHash_ = 0;
};

}  // namespace bulwark
