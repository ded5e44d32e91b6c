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
constexpr double kNanosecondsPerSecond = 1e9;

double Seconds(const timespec& time)
{
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / kNanosecondsPerSecond;
}

double MonotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return Seconds(now);
}

std::tm LocalNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

}  // namespace

uint32_t TicksAfterMidnight(double seconds)
{
    const double secondsOfDay = std::fmod(seconds, static_cast<double>(kSecondsPerDay));
    const double ticks = std::floor(secondsOfDay * kTicksPerDay / static_cast<double>(kSecondsPerDay));
    return static_cast<uint32_t>(ticks) % kTicksPerDay;
}

platform::RtcDateBcd BcdDate(const std::tm& local)
{
    const int year = local.tm_year + kTmBaseYear;
    return {ToPackedBcd(year / kCenturyYears), ToPackedBcd(year % kCenturyYears), ToPackedBcd(local.tm_mon + 1),
            ToPackedBcd(local.tm_mday)};
}

platform::RtcTimeBcd BcdTime(const std::tm& local)
{
    return {ToPackedBcd(local.tm_hour), ToPackedBcd(local.tm_min), ToPackedBcd(local.tm_sec)};
}

TickClock::TickClock()
{
    timespec wall{};
    clock_gettime(CLOCK_REALTIME, &wall);
    m_startMonotonic = MonotonicSeconds();
    std::tm local{};
    localtime_r(&wall.tv_sec, &local);
    m_startSecondsOfDay = local.tm_hour * kSecondsPerHour + local.tm_min * kSecondsPerMinute + local.tm_sec +
                          static_cast<double>(wall.tv_nsec) / kNanosecondsPerSecond;
}

uint32_t TickClock::Ticks() const
{
    return TicksAfterMidnight(m_startSecondsOfDay + (MonotonicSeconds() - m_startMonotonic));
}

platform::RtcDateBcd LocalRtcDate() { return BcdDate(LocalNow()); }
platform::RtcTimeBcd LocalRtcTime() { return BcdTime(LocalNow()); }

}  // namespace linuxpc
