/*
 * Defines the one application object and the CHdvx methods that reset per-test state and work out
 * how long a test ran. ComputeTestTimes takes the clock stamps in m_startTime and m_endTime, so it
 * must be called before another test replaces them.
 */
#include "app/chdvx.h"

#include "platform/run_observer.h"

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

// The stamps are BCD, where plain subtraction goes wrong: 0x10 - 0x09 is 7, not 1.
ClockTime ToClockTime(const RtcTime& time)
{
    return {CHdvx::FromBcd(time.hours), CHdvx::FromBcd(time.minutes), CHdvx::FromBcd(time.seconds)};
}

platform::RtcDateBcd ToBcd(const RtcDate& date)
{
    // Splits the year into its two bytes: 0x2004 becomes 0x20 and 0x04.
    return {static_cast<uint8_t>(date.year >> 8), static_cast<uint8_t>(date.year), date.month, date.day};
}

platform::RtcTimeBcd ToBcd(const RtcTime& time) { return {time.hours, time.minutes, time.seconds}; }

void ObserveTimes(const CHdvx& app, const ClockTime& elapsed)
{
    platform::Observer().TestTimed(platform::ObservedTimes{
        .startDate = ToBcd(app.m_startDate),
        .startTime = ToBcd(app.m_startTime),
        .endDate = ToBcd(app.m_endDate),
        .endTime = ToBcd(app.m_endTime),
        .elapsed = {elapsed.hours, elapsed.minutes, elapsed.seconds},
    });
}

}  // namespace

// Subtracts from seconds up to hours, with borrows. From 23:59:50 to 00:01:10: 10 + 60 - 50 = 20
// seconds, 0 + 60 - 59 = 1 minute, 0 - 1 - 23 + 24 = 0 hours.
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
    ObserveTimes(*this, elapsed);
}
