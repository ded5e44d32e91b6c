/*
 * Derives the clocks of the simulated PC from one sum: the start date and time in microseconds
 * since 1970 plus the virtual time passed in. Date, time and calendar time are divided out of it
 * on each call, while the tick is kept with its span and worked out again when a read falls
 * outside. The constructor does not check the start, so IsValidClockStart must hold beforehand.
 */
#include "machines/sim/bios_clock.h"

#include <chrono>

#include "platform/packed_bcd.h"

namespace sim {

namespace {

using platform::ToPackedBcd;

constexpr uint64_t kMicrosPerSecond = 1000000;
constexpr uint64_t kSecondsPerDay = 86400;
constexpr uint64_t kMicrosPerDay = kSecondsPerDay * kMicrosPerSecond;

uint64_t TickStartMicros(uint64_t tick)
{
    // Adding kTicksPerDay - 1 rounds the division up: tick 1 starts at 54926 and tick 2 at 109851,
    // so spans can differ by a microsecond.
    return (tick * kMicrosPerDay + kTicksPerDay - 1) / kTicksPerDay;
}

std::chrono::year_month_day DateOf(const ClockStart& start)
{
    return std::chrono::year_month_day{std::chrono::year{start.year},
                                       std::chrono::month{static_cast<unsigned>(start.month)},
                                       std::chrono::day{static_cast<unsigned>(start.day)}};
}

}  // namespace

bool IsValidClockStart(const ClockStart& start)
{
    // The ranges alone would let 31 June through; ok() refuses a day its month does not have.
    return start.year >= 1980 && start.year <= 2099 && start.month >= 1 && start.month <= 12 &&
           start.day >= 1 && start.day <= 31 && DateOf(start).ok() && start.hours >= 0 &&
           start.hours < 24 && start.minutes >= 0 && start.minutes < 60 && start.seconds >= 0 &&
           start.seconds < 60;
}

BiosClock::BiosClock(const ClockStart& start)
{
    const std::chrono::sys_days days{DateOf(start)};
    const uint64_t seconds =
        static_cast<uint64_t>(days.time_since_epoch().count()) * kSecondsPerDay +
        static_cast<uint64_t>(start.hours * 3600 + start.minutes * 60 + start.seconds);
    m_startMicros = seconds * kMicrosPerSecond;
}

uint64_t BiosClock::MicrosSinceEpoch(uint64_t nowMicros) const { return m_startMicros + nowMicros; }

// Tick n of a day starts at the first microsecond m with
// m * kTicksPerDay / kMicrosPerDay >= n, that is at ceil(n * kMicrosPerDay /
// kTicksPerDay); the day's last tick lasts until midnight.
uint32_t BiosClock::TicksAnew(uint64_t nowMicros) const
{
    const uint64_t micros = MicrosSinceEpoch(nowMicros) % kMicrosPerDay;
    const auto tick = static_cast<uint32_t>(micros * kTicksPerDay / kMicrosPerDay);
    const uint64_t tickStart = TickStartMicros(tick);
    m_tick = tick;
    // The tick may have begun before virtual time 0, and the unsigned result then wraps. With a
    // 10:00:00 start and nowMicros 0, tick 655433 began 18308 microseconds earlier; the
    // subtraction in Ticks wraps back to 18308, inside the span.
    m_tickFromMicros = nowMicros - (micros - tickStart);
    // For the day's last tick, tick + 1 equals kTicksPerDay, whose start is exactly midnight, so
    // the span ends where the count returns to 0.
    m_tickSpanMicros = TickStartMicros(tick + 1) - tickStart;
    return tick;
}

platform::RtcDateBcd BiosClock::RtcDate(uint64_t nowMicros) const
{
    const auto days = static_cast<int>(MicrosSinceEpoch(nowMicros) / kMicrosPerDay);
    const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{days}}};
    const int year = static_cast<int>(date.year());
    // Century and year go into separate fields: 2004 is split into 20 and 4.
    return {ToPackedBcd(static_cast<unsigned>(year / 100)),
            ToPackedBcd(static_cast<unsigned>(year % 100)),
            ToPackedBcd(static_cast<unsigned>(date.month())),
            ToPackedBcd(static_cast<unsigned>(date.day()))};
}

platform::RtcTimeBcd BiosClock::RtcTime(uint64_t nowMicros) const
{
    const uint64_t seconds = MicrosSinceEpoch(nowMicros) / kMicrosPerSecond % kSecondsPerDay;
    return {ToPackedBcd(static_cast<unsigned>(seconds / 3600)),
            ToPackedBcd(static_cast<unsigned>(seconds / 60 % 60)),
            ToPackedBcd(static_cast<unsigned>(seconds % 60))};
}

int64_t BiosClock::CalendarTime(uint64_t nowMicros) const
{
    return static_cast<int64_t>(MicrosSinceEpoch(nowMicros) / kMicrosPerSecond);
}

}  // namespace sim
