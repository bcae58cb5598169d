// The clock under concurrent use: frame steps and readings from many threads.
#include "kplat/clock.h"
#include "kplat/testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// Four threads of 5000 steps at 3 ms add 60000 ms, and the main thread's 100 sleeps of 1 ms add
// 100, so the clock must end exactly 60100 past its start; a lost update would leave it short.
TEST(ClockThreads, ConcurrentFrameStepsAreAllCounted) {
    setenv("KPLAT_VIRTUAL_CLOCK", "3", 1);
    kplat::resetClockFromEnvironment();
    constexpr int THREADS = 4;
    constexpr int STEPS = 5000;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([] {
            std::uint32_t last = kplat::tickCount();
            for (int i = 0; i < STEPS; ++i) {
                kplat::virtualFrameStep();
                std::uint32_t now = kplat::tickCount();
                // Other threads may step between two readings, so a thread can only expect its
                // next reading not to be smaller.
                EXPECT_LE(last, now) << "the virtual clock never runs backwards";
                last = now;
            }
        });
    }
    for (int i = 0; i < 100; ++i) kplat::sleepMs(1);  // main thread's sleeps count too
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(kplat::tickCount(), kplat::VIRTUAL_CLOCK_START + THREADS * STEPS * 3 + 100);
    unsetenv("KPLAT_VIRTUAL_CLOCK");
    kplat::resetClockFromEnvironment();
}

// Ten frame steps of 16 ms give the 160; the 30 ms that the three threads sleep in total must not
// appear in it.
TEST(ClockThreads, SleepsOnStreamThreadsRunInRealTime) {
    setenv("KPLAT_VIRTUAL_CLOCK", "16", 1);
    kplat::resetClockFromEnvironment();
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 5; ++i) kplat::sleepMs(2);
        });
    }
    for (int i = 0; i < 10; ++i) kplat::virtualFrameStep();
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(kplat::tickCount(), kplat::VIRTUAL_CLOCK_START + 160);
    unsetenv("KPLAT_VIRTUAL_CLOCK");
    kplat::resetClockFromEnvironment();
}

}  // namespace
