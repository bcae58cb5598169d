// Millisecond clock: the real monotonic clock, or the virtual clock of tests.
#include "kplat/clock.h"
#include "kplat/testing.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace kplat {

namespace {

constexpr std::uint32_t MAX_FRAME_STEP_MS = 60000;
constexpr long long REAL_CLOCK = -1;

// Frame step of the virtual clock, or REAL_CLOCK. Atomics only: the clock is
// read by the audio threads while the main thread advances it.
std::atomic<long long> g_frameStep{REAL_CLOCK};
std::atomic<std::uint32_t> g_virtualNow{VIRTUAL_CLOCK_START};
std::once_flag g_envOnce;

// Decimal 0..MAX_FRAME_STEP_MS, nothing else; anything unusable keeps the
// real clock (with a warning, so that a typo in a test setup is visible).
long long parseFrameStep(const char* text) {
    if (text == nullptr || *text == '\0') return REAL_CLOCK;
    unsigned long value = 0;
    const char* p = text;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + static_cast<unsigned long>(*p - '0');
        if (value > MAX_FRAME_STEP_MS) break;
    }
    if (*p != '\0' || p == text || value > MAX_FRAME_STEP_MS) {
        std::fprintf(stderr,
                     "kplat: KPLAT_VIRTUAL_CLOCK=\"%s\" is not a number of ms from 0 to %u; using the real clock\n",
                     text, MAX_FRAME_STEP_MS);
        return REAL_CLOCK;
    }
    return static_cast<long long>(value);
}

void readEnvironment() {
    g_frameStep.store(parseFrameStep(std::getenv("KPLAT_VIRTUAL_CLOCK")));
    g_virtualNow.store(VIRTUAL_CLOCK_START);
}

long long frameStep() {
    std::call_once(g_envOnce, readEnvironment);
    return g_frameStep.load(std::memory_order_relaxed);
}

bool onMainThread() { return static_cast<pid_t>(syscall(SYS_gettid)) == getpid(); }

std::uint32_t realMilliseconds() {
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return static_cast<std::uint32_t>(static_cast<unsigned long long>(ms));
}

}  // namespace

std::uint32_t tickCount() {
    if (frameStep() == REAL_CLOCK) return realMilliseconds();
    return g_virtualNow.load();
}

std::uint32_t multimediaTime() { return tickCount(); }

void sleepMs(std::uint32_t ms) {
    if (frameStep() != REAL_CLOCK && onMainThread()) {
        g_virtualNow.fetch_add(ms);  // wraps modulo 2^32 like the real count
        return;
    }
    if (ms == 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool isVirtualClock() { return frameStep() != REAL_CLOCK; }

std::uint32_t virtualFrameStepMs() {
    long long step = frameStep();
    return step == REAL_CLOCK ? 0 : static_cast<std::uint32_t>(step);
}

void virtualFrameStep() {
    long long step = frameStep();
    if (step != REAL_CLOCK) g_virtualNow.fetch_add(static_cast<std::uint32_t>(step));
}

void setVirtualTime(std::uint32_t ms) {
    if (frameStep() != REAL_CLOCK) g_virtualNow.store(ms);
}

void resetClockFromEnvironment() {
    std::call_once(g_envOnce, [] {});
    readEnvironment();
}

}  // namespace kplat
