/*
 * Checks how the clock setting picks between real and virtual time, and what moves each of them.
 * Each test picks its clock through the fixture, then compares readings around sleeps and frame
 * steps. Virtual readings are tested for exact values because only explicit calls move them, while
 * the real clock allows only bounds.
 */
#include "kplat/clock.h"
#include "kplat/testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace {

// Each test chooses its clock through the environment, as programs do, and
// leaves the real clock behind.
class ClockTest : public ::testing::Test {
protected:
    // A null value removes the variable. The reset must follow the change, since it is what makes
    // the clock read the environment again.
    void useSwitch(const char* value) {
        if (value == nullptr) {
            unsetenv("KPLAT_VIRTUAL_CLOCK");
        } else {
            setenv("KPLAT_VIRTUAL_CLOCK", value, 1);
        }
        kplat::resetClockFromEnvironment();
    }
    void TearDown() override { useSwitch(nullptr); }
};

TEST_F(ClockTest, RealClockFollowsSleeps) {
    useSwitch(nullptr);
    EXPECT_FALSE(kplat::isVirtualClock());
    EXPECT_EQ(kplat::virtualFrameStepMs(), 0u);
    std::uint32_t before = kplat::tickCount();
    kplat::virtualFrameStep();  // no effect on the real clock
    kplat::sleepMs(30);
    std::uint32_t elapsed = kplat::tickCount() - before;
    EXPECT_GE(elapsed, 29u);  // whole milliseconds: a reading may lose up to 1
    std::uint32_t a = kplat::tickCount(), m = kplat::multimediaTime(), b = kplat::tickCount();
    // m is read between a and b, so its distance from a cannot exceed b's; comparing differences
    // keeps this true across a wrap at 32 bits.
    EXPECT_LE(m - a, b - a) << "both read one clock";
}

TEST_F(ClockTest, VirtualClockMovesOnlyBySleepsAndFrameSteps) {
    useSwitch("16");
    ASSERT_TRUE(kplat::isVirtualClock());
    EXPECT_EQ(kplat::virtualFrameStepMs(), 16u);
    EXPECT_EQ(kplat::tickCount(), kplat::VIRTUAL_CLOCK_START);
    EXPECT_EQ(kplat::tickCount(), kplat::VIRTUAL_CLOCK_START) << "reading does not advance";
    kplat::sleepMs(1000);
    EXPECT_EQ(kplat::tickCount(), kplat::VIRTUAL_CLOCK_START + 1000);
    kplat::virtualFrameStep();
    kplat::virtualFrameStep();
    EXPECT_EQ(kplat::tickCount(), kplat::VIRTUAL_CLOCK_START + 1032);
    EXPECT_EQ(kplat::multimediaTime(), kplat::tickCount());
}

TEST_F(ClockTest, VirtualClockWrapsAt32Bits) {
    useSwitch("16");
    // 0xFFFFFFF8 is 8 below the wrap, so a 16 ms step lands on 8; the unsigned difference 8 -
    // 0xFFFFFFF8 still gives 16.
    kplat::setVirtualTime(0xFFFFFFF8u);
    std::uint32_t before = kplat::tickCount();
    kplat::virtualFrameStep();
    EXPECT_EQ(kplat::tickCount(), 8u);
    EXPECT_EQ(kplat::tickCount() - before, 16u);
}

TEST_F(ClockTest, ResetRestartsVirtualTime) {
    useSwitch("10");
    kplat::sleepMs(500);
    // Choosing the same value again still drops the 500 ms slept.
    useSwitch("10");
    EXPECT_EQ(kplat::tickCount(), kplat::VIRTUAL_CLOCK_START);
}

TEST_F(ClockTest, SleepOnAnotherThreadLeavesVirtualTimeAlone) {
    useSwitch("16");
    std::thread([] { kplat::sleepMs(5); }).join();
    EXPECT_EQ(kplat::tickCount(), kplat::VIRTUAL_CLOCK_START);
}

// Plain digits from 0 to 60000 select the virtual clock, leading zeros allowed (007 is 7). A sign,
// a space, a unit or a larger number leaves the real clock, whose step reads 0.
TEST_F(ClockTest, SwitchValues) {
    struct Case {
        const char* value;
        bool isVirtual;
        std::uint32_t step;
    } cases[] = {
        {"16", true, 16},
        {"0", true, 0},
        {"60000", true, 60000},
        {"007", true, 7},
        {"", false, 0},
        {"60001", false, 0},
        {"-5", false, 0},
        {"16ms", false, 0},
        {" 16", false, 0},
        {"abc", false, 0},
        {"99999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        useSwitch(c.value);
        EXPECT_EQ(kplat::isVirtualClock(), c.isVirtual) << '"' << c.value << '"';
        EXPECT_EQ(kplat::virtualFrameStepMs(), c.step) << '"' << c.value << '"';
    }
}

TEST_F(ClockTest, ZeroStepMovesOnlyBySleeps) {
    useSwitch("0");
    kplat::virtualFrameStep();
    EXPECT_EQ(kplat::tickCount(), kplat::VIRTUAL_CLOCK_START);
    kplat::sleepMs(3);
    EXPECT_EQ(kplat::tickCount(), kplat::VIRTUAL_CLOCK_START + 3);
}

}  // namespace
