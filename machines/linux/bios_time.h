// The BIOS time-of-day tick count and the real-time clock of a PC, made from
// the Linux clocks.
#pragma once

#include <cstdint>
#include <ctime>

#include "platform/platform.h"

namespace linuxpc {

// The BIOS counts 1,573,040 ticks a day (about 18.2 a second) and starts
// again from 0 at midnight.
inline constexpr uint32_t kTicksPerDay = 1573040;
inline constexpr int64_t kSecondsPerDay = 86400;

// Tick count after the given nanoseconds since local midnight; whole days
// wrap. Whole numbers give the exact tick; the waits read the count on every
// pass, and some PCs (an emulated one among them) do floating point slowly.
uint32_t TicksAfterMidnightNanos(int64_t nanoseconds);
// The same after the given seconds, to the nearest nanosecond.
uint32_t TicksAfterMidnight(double seconds);
// Nanoseconds from the given nanoseconds since local midnight until the
// count next changes: the next tick's first nanosecond, or midnight. Always
// at least 1, so that a sleep until then never returns to the same count.
int64_t NanosToNextTick(int64_t nanoseconds);

platform::RtcDateBcd BcdDate(const std::tm& local);
platform::RtcTimeBcd BcdTime(const std::tm& local);

// The coarse monotonic clock is read from the kernel's shared page without
// the time-stamp counter, which an emulated PC reads slowly, and the waits
// read the tick count on every pass. A reading trails the true time by less
// than the clock's resolution (the kernel's timer tick, 1 to 10 ms) and
// never goes back. While that stays within a fifth of a BIOS tick, each
// count read is the true count or the one before, and the ticks a wait
// counts between two reads are at most one off the true ones: no timeout
// moves by more than the BIOS tick by which the count already rounds it.
inline constexpr int64_t kCoarseClockLimitNanos = 10000000;

// Whether a coarse clock of this resolution (0 or less: none) can move the
// tick count.
constexpr bool CoarseClockServes(int64_t resolutionNanos)
{
    return resolutionNanos > 0 && resolutionNanos <= kCoarseClockLimitNanos;
}

// A reading of the count: its value and how long it keeps it.
struct TickReading {
    uint32_t ticks = 0;
    int64_t nanosToNextTick = 0;
};

// Ticks since local midnight as the BIOS counts them: the time of day is read
// once, and a monotonic clock moves it on, so that setting the wall clock
// during a run never makes a timeout jump.
class TickClock {
public:
    // Moved by the coarse monotonic clock where it serves, else by the precise one.
    TickClock();
    explicit TickClock(clockid_t monotonic);
    uint32_t Ticks() const;
    TickReading Read() const;

private:
    int64_t MonotonicNanos() const;
    int64_t NanosSinceMidnight() const;

    clockid_t m_monotonic = CLOCK_MONOTONIC;
    int64_t m_startNanosOfDay = 0;
    int64_t m_startMonotonicNanos = 0;
};

platform::RtcDateBcd LocalRtcDate();
platform::RtcTimeBcd LocalRtcTime();

}  // namespace linuxpc
