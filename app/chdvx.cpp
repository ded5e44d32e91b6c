#include "app/chdvx.h"

CHdvx theApp;

void CHdvx::ClearPhaseState()
{
    m_phase = 0;
    m_badBlockCount = 0;
}

void CHdvx::ClearTestTimes()
{
    m_quickStart = {};
    m_quickEnd = {};
    m_quickElapsed = {};
    m_compStart = {};
    m_compEnd = {};
    m_compElapsed = {};
}

namespace {

constexpr int kSecondsPerMinute = 60;
constexpr int kMinutesPerHour = 60;
constexpr int kHoursPerDay = 24;

ClockTime ToClockTime(const RtcTime& time)
{
    return {CHdvx::FromBcd(time.hours), CHdvx::FromBcd(time.minutes), CHdvx::FromBcd(time.seconds)};
}

}  // namespace

void CHdvx::ComputeTestTimes(ClockTime& start, ClockTime& end, ClockTime& elapsed)
{
    start = ToClockTime(m_startTime);
    end = ToClockTime(m_endTime);

    int minuteBorrow = 0;
    if (start.seconds > end.seconds) {
        minuteBorrow = 1;
        elapsed.seconds = static_cast<uint8_t>(end.seconds + kSecondsPerMinute - start.seconds);
    } else {
        elapsed.seconds = static_cast<uint8_t>(end.seconds - start.seconds);
    }

    const int minutes = end.minutes - minuteBorrow;
    int hourBorrow = 0;
    if (start.minutes > minutes) {
        hourBorrow = 1;
        elapsed.minutes = static_cast<uint8_t>(minutes + kMinutesPerHour - start.minutes);
    } else {
        elapsed.minutes = static_cast<uint8_t>(minutes - start.minutes);
    }

    // The clock gives no date: an end hour below the start hour means the
    // test ran past midnight.
    int hours = end.hours - hourBorrow - start.hours;
    if (hours < 0) {
        hours += kHoursPerDay;
    }
    elapsed.hours = static_cast<uint8_t>(hours);
}
