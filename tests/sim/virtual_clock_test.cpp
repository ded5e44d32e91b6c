#include "machines/sim/virtual_clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A BIOS call's time is summed apart from the rest; it must still count
// wherever the time does: the time itself, an alarm's mark, the watcher.
TEST(VirtualClock, TimeOfBiosCallsCountsForTheTimeAlarmsAndTheWatcher)
{
    sim::VirtualClock clock;
    sim::VirtualClock::Alarm alarm;
    clock.HoldAlarm(alarm);
    clock.SetAlarm(alarm, 25);
    std::vector<uint64_t> told;
    clock.SetWatcher(
        [&told](uint64_t now) {
            told.push_back(now);
            return sim::VirtualClock::kNever;
        },
        35);

    clock.AdvanceByCall(10);
    clock.AdvanceByCall(10);
    EXPECT_FALSE(clock.AdvanceToMark(alarm, 1));
    EXPECT_EQ(clock.NowMicros(), 21u);
    clock.AdvanceByCall(10);
    EXPECT_TRUE(clock.AdvanceToMark(alarm, 1)) << "32 us passes the mark at 25";
    EXPECT_TRUE(told.empty());

    clock.AdvanceByCall(3);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], 35u);
    clock.Advance(5);
    EXPECT_EQ(clock.NowMicros(), 40u);
    clock.DropAlarm(alarm);
}

}  // namespace
