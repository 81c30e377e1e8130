// The virtual clock: each read costs 10 us so that busy-waits end; waits jump, never back.
#include <gtest/gtest.h>

#include "dos/clock.h"

namespace {

TEST(VirtualClock, EachReadAdvancesTenMicroseconds) {
    machine::clock::start(true);
    ASSERT_TRUE(machine::clock::is_virtual());
    for (int i = 1; i <= 1000; ++i) {
        uint32_t ticks = machine::clock::read_ticks();
        EXPECT_EQ(machine::clock::now_us(), static_cast<uint64_t>(i) * 10);
        EXPECT_EQ(ticks, static_cast<uint32_t>(i * 10 / 10000));
    }
}

TEST(VirtualClock, ABusyWaitOnTheClockEnds) {
    machine::clock::start(true);
    uint32_t start = machine::clock::read_ticks();
    while (machine::clock::read_ticks() - start < 20) {
    }
    // The loop ends at the very read that reaches tick 20.
    EXPECT_EQ(machine::clock::now_us(), 200000u);
}

TEST(VirtualClock, WaitsJumpForwardAndNeverBack) {
    machine::clock::start(true);
    machine::clock::wait_until_us(123456);
    EXPECT_EQ(machine::clock::now_us(), 123456u);
    machine::clock::wait_until_us(1000);
    EXPECT_EQ(machine::clock::now_us(), 123456u);
    machine::clock::charge_us(44);
    EXPECT_EQ(machine::clock::now_us(), 123500u);
    machine::clock::start(true);
    EXPECT_EQ(machine::clock::now_us(), 0u);
}

}  // namespace
