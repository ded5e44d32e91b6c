/*
 * Converts clock readings into ticks since local midnight, and the local date and time into packed
 * BCD. TickClock reads the wall clock once, at construction, and afterwards adds only the
 * monotonic time that has passed, so setting the wall clock later does not move its ticks. Its
 * readings go through TicksAfterMidnightNanos, which starts again from 0 at each midnight. The
 * date and time functions instead read the wall clock afresh on every call.
 */
#include "machines/linux/bios_time.h"

#include <cmath>

#include "platform/packed_bcd.h"

namespace linuxpc {

namespace {

using platform::ToPackedBcd;

constexpr int kTmBaseYear = 1900;
constexpr int kCenturyYears = 100;
constexpr int kSecondsPerHour = 3600;
constexpr int kSecondsPerMinute = 60;
constexpr int64_t kNanosecondsPerSecond = 1000000000;
constexpr int64_t kNanosecondsPerDay = kSecondsPerDay * kNanosecondsPerSecond;
// kTicksPerDay / kNanosecondsPerDay in lowest terms: a day's nanoseconds
// (below 2^47) times the numerator stay below 2^63.
constexpr int64_t kTicksNumerator = kTicksPerDay / 80;
constexpr int64_t kNanosDenominator = kNanosecondsPerDay / 80;
// Proves that both divisions by 80 are exact; a lost remainder would change the ratio and make the
// ticks drift.
static_assert(kTicksNumerator * 80 == kTicksPerDay && kNanosDenominator * 80 == kNanosecondsPerDay);

int64_t Nanoseconds(const timespec& time)
{
    return static_cast<int64_t>(time.tv_sec) * kNanosecondsPerSecond + time.tv_nsec;
}

clockid_t TickSource()
{
    timespec resolution{};
    // The coarse clock is cheaper to read but steps less finely, so it is taken only when its
    // resolution passes the test.
    if (clock_getres(CLOCK_MONOTONIC_COARSE, &resolution) != 0) return CLOCK_MONOTONIC;
    return CoarseClockServes(Nanoseconds(resolution)) ? CLOCK_MONOTONIC_COARSE : CLOCK_MONOTONIC;
}

std::tm LocalNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

}  // namespace

uint32_t TicksAfterMidnightNanos(int64_t nanoseconds)
{
    // Whole days drop out here, so a run past midnight wraps. The input must not be negative, as
    // the remainder would then be negative too.
    const int64_t nanosOfDay = nanoseconds % kNanosecondsPerDay;
    return static_cast<uint32_t>(nanosOfDay * kTicksNumerator / kNanosDenominator);
}

// The next count's first nanosecond of the day is the least n with
// n * numerator / denominator at least that count, the quotient rounded up;
// the day's last count ends at midnight, which the same quotient gives.
int64_t NanosToNextTick(int64_t nanoseconds)
{
    const int64_t nanosOfDay = nanoseconds % kNanosecondsPerDay;
    const int64_t next = int64_t{TicksAfterMidnightNanos(nanosOfDay)} + 1;
    // Adding the divisor less one rounds up, as 10 over 4 becomes 13 / 4 = 3. The next count
    // starts strictly later than now, so the result is at least 1.
    const int64_t nextStart = (next * kNanosDenominator + kTicksNumerator - 1) / kTicksNumerator;
    return nextStart - nanosOfDay;
}

uint32_t TicksAfterMidnight(double seconds)
{
    return TicksAfterMidnightNanos(std::llround(seconds * static_cast<double>(kNanosecondsPerSecond)));
}

platform::RtcDateBcd BcdDate(const std::tm& local)
{
    const int year = local.tm_year + kTmBaseYear;
    // The year 2024 arrives as tm_year 124 and leaves as century 20 and year 24; tm_mon counts
    // from 0.
    return {ToPackedBcd(year / kCenturyYears), ToPackedBcd(year % kCenturyYears),
            ToPackedBcd(local.tm_mon + 1), ToPackedBcd(local.tm_mday)};
}

platform::RtcTimeBcd BcdTime(const std::tm& local)
{
    return {ToPackedBcd(local.tm_hour), ToPackedBcd(local.tm_min), ToPackedBcd(local.tm_sec)};
}

TickClock::TickClock() : TickClock(TickSource()) {}

TickClock::TickClock(clockid_t monotonic) : m_monotonic(monotonic)
{
    timespec wall{};
    clock_gettime(CLOCK_REALTIME, &wall);
    // Read right after the wall clock so that both describe the same moment; a delay between them
    // would stay in every later reading as an offset.
    m_startMonotonicNanos = MonotonicNanos();
    std::tm local{};
    localtime_r(&wall.tv_sec, &local);
    const int64_t secondsOfDay =
        local.tm_hour * kSecondsPerHour + local.tm_min * kSecondsPerMinute + local.tm_sec;
    m_startNanosOfDay = secondsOfDay * kNanosecondsPerSecond + wall.tv_nsec;
}

int64_t TickClock::MonotonicNanos() const
{
    timespec now{};
    clock_gettime(m_monotonic, &now);
    return Nanoseconds(now);
}

int64_t TickClock::NanosSinceMidnight() const
{
    return m_startNanosOfDay + (MonotonicNanos() - m_startMonotonicNanos);
}

uint32_t TickClock::Ticks() const { return TicksAfterMidnightNanos(NanosSinceMidnight()); }

TickReading TickClock::Read() const
{
    // Both results come from one reading; with two, a tick could pass in between and the wait
    // would not belong to the count.
    const int64_t nanoseconds = NanosSinceMidnight();
    return {TicksAfterMidnightNanos(nanoseconds), NanosToNextTick(nanoseconds)};
}

platform::RtcDateBcd LocalRtcDate() { return BcdDate(LocalNow()); }
platform::RtcTimeBcd LocalRtcTime() { return BcdTime(LocalNow()); }

}  // namespace linuxpc
