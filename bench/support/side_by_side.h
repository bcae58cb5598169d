// side_by_side.h - one operation of ours measured beside the same operation of
// a peer library, in the same process.
//
// The two take turns, round after round; each round runs its operation until it
// has used at least ROUND_MS of the thread's CPU time, and the best round of each
// counts. Turns and CPU time make a change of load on a shared machine hit both
// alike, so the ratio means something where absolute times do not.
//
// Each comparison prints one line that scripts/bench.sh collects into its table:
//   SIDE_BY_SIDE <tab> operation <tab> ours us <tab> peer <tab> peer us <tab> ratio
// where ratio = peer time / our time (above 1: we are faster).
#pragma once

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

namespace bench {

inline double threadCpuSeconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
}

struct SideBySide {
    std::string operation;
    double oursUs = 0;
    std::string peer;
    double peerUs = 0;
    double ratio() const { return oursUs > 0 ? peerUs / oursUs : 0; }
};

// CPU microseconds per call of op in the best of `rounds` rounds (op is a round's
// unit of work; a round repeats it until it has taken roundMs of CPU).
class Timer {
public:
    explicit Timer(std::function<void()> op) : op_(std::move(op)) {}
    void round(double roundMs) {
        long calls = 0;
        const double start = threadCpuSeconds();
        double used = 0;
        do {
            for (int i = 0; i < batch_; ++i) op_();
            calls += batch_;
            used = threadCpuSeconds() - start;
        } while (used * 1000.0 < roundMs);
        const double perCall = used * 1e6 / static_cast<double>(calls);
        if (best_ < 0 || perCall < best_) best_ = perCall;
        // Reading the thread's CPU clock is a system call of a few hundred
        // nanoseconds, as long as a small blit: later rounds read it once per
        // CLOCK_EVERY_US of work so that it adds well under 1 % to an operation.
        // (From the best round, so that one slow round does not bring back a
        // clock read per call.)
        batch_ = std::clamp(static_cast<int>(CLOCK_EVERY_US / best_), 1, 1 << 20);
    }
    double bestUs() const { return best_; }

private:
    static constexpr double CLOCK_EVERY_US = 50;
    std::function<void()> op_;
    double best_ = -1;
    int batch_ = 1;
};

inline constexpr int ROUNDS = 7;
inline constexpr double ROUND_MS = 40;

// Runs ours and the peer's operation in turns and prints the row.
inline SideBySide compare(const std::string& operation, const std::function<void()>& ours, const std::string& peer,
                          const std::function<void()>& theirs, int rounds = ROUNDS, double roundMs = ROUND_MS) {
    Timer a(ours), b(theirs);
    a.round(roundMs / 4);  // warm both up: caches, page faults, lazy tables
    b.round(roundMs / 4);
    for (int r = 0; r < rounds; ++r) {
        a.round(roundMs);
        b.round(roundMs);
    }
    SideBySide row{operation, a.bestUs(), peer, b.bestUs()};
    std::printf("SIDE_BY_SIDE\t%s\t%.2f\t%s\t%.2f\t%.3f\n", row.operation.c_str(), row.oursUs, row.peer.c_str(),
                row.peerUs, row.ratio());
    std::fflush(stdout);
    return row;
}

}  // namespace bench
