// The BIOS tick count and the packed-BCD clock made from Linux time.
#include "machines/linux/bios_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

struct TickCase {
    double seconds;
    uint32_t ticks;
};

TEST(TicksAfterMidnightTest, CountsAboutEighteenPointTwoPerSecondAndWrapsAtMidnight)
{
    const TickCase cases[] = {
        {0.0, 0},     {1.0, 18},     {2.0, 36}, {60.0, 1092}, {3600.0, 65543}, {86399.999, 1573039},
        {86400.0, 0}, {86401.0, 18},
    };
    for (const TickCase& c : cases) {
        EXPECT_EQ(linuxpc::TicksAfterMidnight(c.seconds), c.ticks) << c.seconds;
    }
}

struct TickStart {
    uint32_t tick;
    int64_t firstNanosecond;  // ceil(tick * 86,400 s / 1,573,040)
};

// A tick's first nanosecond and the one before it, up to the day's last
// tick and midnight: the count is exact to the nanosecond.
TEST(TicksAfterMidnightTest, EachTickStartsAtItsExactNanosecond)
{
    const TickStart starts[] = {
        {1, 54925495},
        {18, 988658903},
        {1092, 59978640086},
        {655434, 36000036616997},
        {1573039, 86399945074506},
    };
    for (const TickStart& start : starts) {
        EXPECT_EQ(linuxpc::TicksAfterMidnightNanos(start.firstNanosecond), start.tick) << start.tick;
        EXPECT_EQ(linuxpc::TicksAfterMidnightNanos(start.firstNanosecond - 1), start.tick - 1)
            << start.tick;
    }
    constexpr int64_t kDay = 86400000000000;
    EXPECT_EQ(linuxpc::TicksAfterMidnightNanos(kDay - 1), 1573039u);
    EXPECT_EQ(linuxpc::TicksAfterMidnightNanos(kDay), 0u);
    EXPECT_EQ(linuxpc::TicksAfterMidnightNanos(3 * kDay + 54925495), 1u);
}

// How long a count lasts from a given nanosecond: to the next tick's first
// nanosecond, to midnight from the day's last tick, and never 0, so that a
// counter sleeping that long always wakes to a new count.
TEST(NanosToNextTickTest, LastsUntilTheNextTicksFirstNanosecond)
{
    constexpr int64_t kDay = 86400000000000;
    const struct {
        int64_t nanoseconds;
        int64_t untilNext;
    } cases[] = {
        {0, 54925495},
        {54925494, 1},
        {54925495, 109850990 - 54925495},
        {988658903, 1043584398 - 988658903},
        {36000036616997, 36000091542491 - 36000036616997},
        {86399945074506, kDay - 86399945074506},  // the day's last tick
        {kDay - 1, 1},
        {kDay, 54925495},
        {3 * kDay + 54925494, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(linuxpc::NanosToNextTick(c.nanoseconds), c.untilNext) << c.nanoseconds;
        const uint32_t count = linuxpc::TicksAfterMidnightNanos(c.nanoseconds);
        EXPECT_EQ(linuxpc::TicksAfterMidnightNanos(c.nanoseconds + c.untilNext - 1), count) << c.nanoseconds;
        EXPECT_NE(linuxpc::TicksAfterMidnightNanos(c.nanoseconds + c.untilNext), count) << c.nanoseconds;
    }
}

TEST(CoarseClockTest, ServesWhileItsResolutionIsAFifthOfABiosTickAtMost)
{
    constexpr int64_t kMillisecond = 1000000;
    const struct {
        int64_t resolutionNanos;
        bool serves;
    } cases[] = {
        {1 * kMillisecond, true},   // HZ=1000
        {4 * kMillisecond, true},   // HZ=250
        {10 * kMillisecond, true},  // HZ=100
        {10 * kMillisecond + 1, false},
        {54925495, false},  // a whole BIOS tick
        {0, false},
        {-1, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(linuxpc::CoarseClockServes(c.resolutionNanos), c.serves) << c.resolutionNanos;
    }
}

// Ticks a wait counts from one reading to another, across midnight as the
// waits count them.
int64_t TicksBetween(int64_t fromNanos, int64_t toNanos)
{
    const int64_t counted =
        int64_t{linuxpc::TicksAfterMidnightNanos(toNanos)} - linuxpc::TicksAfterMidnightNanos(fromNanos);
    return counted < 0 ? counted + linuxpc::kTicksPerDay : counted;
}

// Readings that trail the true time by up to the coarsest resolution
// accepted, on both sides of tick starts and of midnight. The clock is
// monotonic: a later reading is never less than an earlier one.
class CoarseReadingTest : public testing::Test {
protected:
    static constexpr int64_t kLag = linuxpc::kCoarseClockLimitNanos;
    static constexpr int64_t kDay = 86400000000000;
    static constexpr int64_t kTickStarts[] = {54925495, 988658903, 36000036616997, 86399945074506, kDay};
    static constexpr int64_t kOffsets[] = {-kLag, -1, 0, 1, kLag};
    static constexpr int64_t kLags[] = {0, kLag / 2, kLag};
};

TEST_F(CoarseReadingTest, EachCountReadIsTheTrueCountOrTheOneBefore)
{
    for (const int64_t start : kTickStarts) {
        for (const int64_t offset : kOffsets) {
            for (const int64_t lag : kLags) {
                const int64_t truth = start + offset;
                EXPECT_LE(TicksBetween(truth - lag, truth), 1) << truth << ", " << lag << " ns late";
            }
        }
    }
}

TEST_F(CoarseReadingTest, AWaitCountsTheTrueTicksWithinOne)
{
    constexpr int64_t kLengths[] = {0, 1, kLag, 54925495, 60000000000};
    for (const int64_t start : kTickStarts) {
        for (const int64_t offset : kOffsets) {
            for (const int64_t length : kLengths) {
                const int64_t from = start + offset;
                const int64_t to = from + length;
                for (const int64_t lagFrom : kLags) {
                    for (const int64_t lagTo : kLags) {
                        const int64_t seenFrom = from - lagFrom;
                        const int64_t seen = TicksBetween(seenFrom, std::max(seenFrom, to - lagTo));
                        EXPECT_LE(std::abs(seen - TicksBetween(from, to)), 1)
                            << "from " << from << " (" << lagFrom << " ns late) to " << to << " ("
                            << lagTo << " ns late)";
                    }
                }
            }
        }
    }
}

std::tm Tm(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

TEST(BcdClockTest, DateAndTimeArePackedBcd)
{
    const platform::RtcDateBcd date = linuxpc::BcdDate(Tm(2026, 12, 22, 23, 59, 7));
    EXPECT_EQ(date.century, 0x20);
    EXPECT_EQ(date.year, 0x26);
    EXPECT_EQ(date.month, 0x12);
    EXPECT_EQ(date.day, 0x22);
    const platform::RtcTimeBcd time = linuxpc::BcdTime(Tm(2026, 12, 22, 23, 59, 7));
    EXPECT_EQ(time.hours, 0x23);
    EXPECT_EQ(time.minutes, 0x59);
    EXPECT_EQ(time.seconds, 0x07);

    const platform::RtcDateBcd old = linuxpc::BcdDate(Tm(1999, 1, 5, 0, 0, 0));
    EXPECT_EQ(old.century, 0x19);
    EXPECT_EQ(old.year, 0x99);
    EXPECT_EQ(old.month, 0x01);
    EXPECT_EQ(old.day, 0x05);
}

}  // namespace
