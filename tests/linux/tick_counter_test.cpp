// The thread that keeps the BIOS tick count: what a read shows before it
// runs and after each reading of its clock, how long it sleeps, and its end.
#include "machines/linux/tick_counter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int64_t kHourNanos = 3600LL * 1000000000;

// Readings handed out in turn, the last one again and again. The counter's
// own first reading (the second of all) waits until the test opens the gate.
class ScriptedClock {
public:
    explicit ScriptedClock(std::vector<linuxpc::TickReading> readings) : m_readings(std::move(readings)) {}

    linuxpc::TickReading Read()
    {
        const std::size_t at = m_reads.fetch_add(1);
        if (at == 1) {
            while (!m_open.load()) std::this_thread::yield();
        }
        return m_readings[std::min(at, m_readings.size() - 1)];
    }

    void Open() { m_open.store(true); }
    std::size_t Reads() const { return m_reads.load(); }

private:
    std::vector<linuxpc::TickReading> m_readings;
    std::atomic<std::size_t> m_reads{0};
    std::atomic<bool> m_open{false};
};

// A reading lasting one nanosecond is followed at once by the next; one
// lasting an hour is the counter's last until it is stopped, which ends
// that sleep (else the destruction would wait out the hour).
TEST(TickCounterTest, ShowsEachReadingInTurnAndSleepsAsLongAsItLasts)
{
    ScriptedClock clock({{100, 1}, {101, 1}, {102, 1}, {103, kHourNanos}, {104, 1}});
    {
        linuxpc::TickCounter counter([&clock] { return clock.Read(); });
        ASSERT_TRUE(counter.Counting());
        EXPECT_EQ(counter.Ticks(), 100u);  // the constructor's reading, before the thread's first
        clock.Open();
        while (counter.Ticks() != 103) std::this_thread::yield();
        EXPECT_EQ(clock.Reads(), 4u);
    }
    EXPECT_EQ(clock.Reads(), 4u);
}

}  // namespace
