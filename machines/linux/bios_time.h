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

platform::RtcDateBcd BcdDate(const std::tm& local);
platform::RtcTimeBcd BcdTime(const std::tm& local);

// Ticks since local midnight as the BIOS counts them: the time of day is read
// once, and the monotonic clock moves it on, so that setting the wall clock
// during a run never makes a timeout jump.
class TickClock {
public:
    TickClock();
    uint32_t Ticks() const;

private:
    int64_t m_startNanosOfDay = 0;
    int64_t m_startMonotonicNanos = 0;
};

platform::RtcDateBcd LocalRtcDate();
platform::RtcTimeBcd LocalRtcTime();

}  // namespace linuxpc
