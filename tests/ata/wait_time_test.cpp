// When a wait runs out: more than its limit in seconds at 18.2 ticks a
// second, decided in whole numbers exactly as the quotient in double
// precision decides it.
#include "ata/wait_time.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The rule as written for the waits: (now - start) / 18.2 in floating point,
// and the limit exceeded.
bool QuotientTimedOut(uint16_t timeoutSec, uint32_t elapsedTicks)
{
    const double elapsedSec = elapsedTicks / 18.2;
    return timeoutSec != 0 && timeoutSec < elapsedSec;
}

TEST(WaitTimedOut, TwoSecondsRunOutAt37TicksAndSixtyAfter1092)
{
    EXPECT_FALSE(ata::WaitTimedOut(2, 36));
    EXPECT_TRUE(ata::WaitTimedOut(2, 37));
    EXPECT_FALSE(ata::WaitTimedOut(60, 1092));
    EXPECT_TRUE(ata::WaitTimedOut(60, 1093));
    EXPECT_FALSE(ata::WaitTimedOut(0, UINT32_MAX)) << "a limit of 0 never runs out";
}

// For each limit both rules are false up to some count and true from it on
// (the quotient grows with the count), so they agree on every 32-bit count
// when they agree on both sides of the count at which the whole-number rule
// turns: the first count whose tenfold exceeds the limit times 182.
TEST(WaitTimedOut, AgreesWithTheDoubleQuotientForEveryLimitAndCount)
{
    for (uint32_t limit = 1; limit <= UINT16_MAX; ++limit) {
        const auto timeout = static_cast<uint16_t>(limit);
        const auto turn = static_cast<uint32_t>(uint64_t{limit} * 182 / 10 + 1);
        ASSERT_FALSE(ata::WaitTimedOut(timeout, turn - 1)) << limit;
        ASSERT_TRUE(ata::WaitTimedOut(timeout, turn)) << limit;
        ASSERT_FALSE(QuotientTimedOut(timeout, turn - 1)) << limit;
        ASSERT_TRUE(QuotientTimedOut(timeout, turn)) << limit;
        ASSERT_EQ(ata::WaitTimedOut(timeout, UINT32_MAX), QuotientTimedOut(timeout, UINT32_MAX))
            << limit;
    }
}

}  // namespace
