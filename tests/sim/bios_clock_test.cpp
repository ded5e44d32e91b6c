// The simulated BIOS tick count: the tick it keeps between reads is the one
// the day's microseconds give, whichever way and however far time moves
// between two reads.
#include "machines/sim/bios_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr uint64_t kMicrosPerDay = 86400ull * 1000000;

// Ticks since midnight of the given microseconds since the epoch.
uint32_t TicksOf(uint64_t micros)
{
    return static_cast<uint32_t>(micros % kMicrosPerDay * sim::kTicksPerDay / kMicrosPerDay);
}

// 10:00:00 on 2004-06-01, the default start.
constexpr uint64_t kStartMicros = 12570ull * kMicrosPerDay + 36000ull * 1000000;

// Microseconds of virtual time after the start, read in this order: inside
// the start's tick, either side of the next ticks' starts (36,617 and
// 91,543), back to the start, either side of midnight (50,400 s later),
// back before midnight, a whole day on.
const std::vector<uint64_t> kReadTimes = {
    0, 10,          36615,       36616,       36617,       36618,       91542,       91543,
    0, 50399999998, 50399999999, 50400000000, 50400036617, 50399999999, 86400036616, 5,
};

TEST(BiosClockTicks, EveryReadGivesTheTickOfItsMicrosecond)
{
    const sim::BiosClock clock(sim::ClockStart{});
    for (const uint64_t now : kReadTimes) {
        for (const uint64_t delta : {uint64_t{0}, uint64_t{1}}) {
            EXPECT_EQ(clock.Ticks(now + delta), TicksOf(kStartMicros + now + delta)) << now + delta;
        }
    }
}

TEST(BiosClockTicks, EveryMicrosecondAcrossMidnightInOrder)
{
    const sim::BiosClock clock(
        sim::ClockStart{.year = 2004, .month = 6, .day = 1, .hours = 23, .minutes = 59, .seconds = 59});
    const uint64_t start = 12570ull * kMicrosPerDay + 86399ull * 1000000;
    for (uint64_t now = 0; now < 2000000; ++now) {
        ASSERT_EQ(clock.Ticks(now), TicksOf(start + now)) << now;
    }
}

}  // namespace
