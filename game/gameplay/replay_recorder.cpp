/*
 * Folds the keys held in each game step into run-length coded masks. keyDown gathers a step's keys
 * as the mission asks for them, so a step is complete only when the next beginStep or finish
 * commits it. The order is begin, the steps, finish, then toReplay; after an overflow the
 * recording runs on but toReplay refuses it.
 */
#include "replay_recorder.h"

#include "active_mission.h"

namespace bulwark {

// Both initializers use the parameter because runs_ is declared, and so initialized, before
// capacity_.
ReplayRecorder::ReplayRecorder(std::size_t runCapacity)
    : runs_(new ReplayRun[runCapacity > 0 ? runCapacity : 1]), capacity_(runCapacity > 0 ? runCapacity : 1) {}

void ReplayRecorder::begin(KeyDownFn source) {
    source_ = source;
    start_ = captureMissionStart();
    runCount_ = 0;
    current_ = 0;
    steps_ = 0;
    recording_ = false;
    finished_ = false;
    overflowed_ = false;
    outcome_ = 0;
    finalHash_ = 0;
}

void ReplayRecorder::commitStep() {
    if (!recording_) return;
    ReplayRun* last = runCount_ > 0 ? &runs_[runCount_ - 1] : nullptr;
    // A run's length is 16 bits, so keys held for 70000 steps become runs of 65535 and 4465.
    if (last && last->keys == current_ && last->steps < UINT16_MAX) {
        ++last->steps;
    } else if (runCount_ < capacity_) {
        runs_[runCount_++] = ReplayRun{current_, 1};
    } else {
        overflowed_ = true;
    }
    current_ = 0;
}

void ReplayRecorder::beginStep(int32_t status) {
    if (finished_) return;
    commitStep();
    // Briefing steps are skipped, but once recording has begun a step in another status, such as
    // Help, counts too.
    if (!recording_ && status != Playing) return;
    recording_ = true;
    if (steps_ >= REPLAY_MAX_STEPS) {
        overflowed_ = true;
        return;
    }
    ++steps_;
}

bool ReplayRecorder::keyDown(int32_t virtualKey) {
    const bool down = source_ && source_(virtualKey);
    if (down && recording_ && !finished_) current_ |= missionKeyBit(virtualKey);
    return down;
}

void ReplayRecorder::finish(int32_t outcome, uint64_t finalStateHash) {
    if (finished_) return;
    commitStep();
    recording_ = false;
    finished_ = true;
    outcome_ = outcome;
    finalHash_ = finalStateHash;
}

bool ReplayRecorder::toReplay(Replay& replay) const {
    if (!finished_ || overflowed_ || steps_ == 0) return false;
    replay.start = start_;
    replay.outcome = outcome_;
    replay.stepCount = steps_;
    replay.finalStateHash = finalHash_;
    replay.runs.assign(runs_.get(), runs_.get() + runCount_);
    return true;
}

}  // namespace bulwark
