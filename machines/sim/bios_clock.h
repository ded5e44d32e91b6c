// The BIOS tick count, the real-time clock and the calendar time of the
// simulated PC: the description's start date and time plus virtual time.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace sim {

// Ticks from one midnight to the next (0x1800B0), the PC's 18.2 Hz count.
inline constexpr uint32_t kTicksPerDay = 1573040;

struct ClockStart {
    int year = 2004;
    int month = 6;
    int day = 1;
    int hours = 10;
    int minutes = 0;
    int seconds = 0;
};

// Whether a start is a real date (1980..2099) and time of day.
bool IsValidClockStart(const ClockStart& start);

class BiosClock {
public:
    explicit BiosClock(const ClockStart& start);

    // Ticks since the last midnight; back to 0 at midnight. The waits read
    // the count on every pass, so the tick last worked out is kept with the
    // span of virtual time it lasts: a read inside it costs one comparison.
    uint32_t Ticks(uint64_t nowMicros) const
    {
        if (nowMicros - m_tickFromMicros < m_tickSpanMicros) {
            return m_tick;
        }
        return TicksAnew(nowMicros);
    }
    platform::RtcDateBcd RtcDate(uint64_t nowMicros) const;
    platform::RtcTimeBcd RtcTime(uint64_t nowMicros) const;
    // Seconds since 1970-01-01 00:00:00, the clock read as UTC.
    int64_t CalendarTime(uint64_t nowMicros) const;

private:
    uint64_t MicrosSinceEpoch(uint64_t nowMicros) const;
    uint32_t TicksAnew(uint64_t nowMicros) const;

    uint64_t m_startMicros = 0;
    // The tick Ticks gave last, from m_tickFromMicros on for m_tickSpanMicros;
    // an empty span until the first read.
    mutable uint32_t m_tick = 0;
    mutable uint64_t m_tickFromMicros = 0;
    mutable uint64_t m_tickSpanMicros = 0;
};

}  // namespace sim
