// Real-time-clock stamps of the tests and their conversion to seconds.
#include "app/chdvx.h"
#include "app/run_codes.h"
#include "platform/platform.h"

namespace {

constexpr int64_t kSecondsPerDay = 86400;

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day)
{
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

}  // namespace

void CHdvx::StampClock(uint8_t slot)
{
    const platform::RtcDateBcd date = platform::ReadRtcDate();
    const platform::RtcTimeBcd time = platform::ReadRtcTime();
    const RtcDate stampDate{date.day, date.month, static_cast<uint16_t>(date.century << 8 | date.year)};
    const RtcTime stampTime{time.hours, time.minutes, time.seconds};
    switch (slot) {
    case run::kSlotStart:
        m_startDate = stampDate;
        m_startTime = stampTime;
        break;
    case run::kSlotEnd:
        m_endDate = stampDate;
        m_endTime = stampTime;
        break;
    case run::kSlotRecord:
        m_recordDate = stampDate;
        m_recordTime = stampTime;
        break;
    default:
        break;
    }
}

uint8_t CHdvx::FromBcd(uint8_t value)
{
    return static_cast<uint8_t>((value >> 4) * 10 + (value & 0x0F));
}

// Seconds since 1970-01-01 00:00:00, the clock's time taken as UTC, so that
// two conversions never differ by a time-zone or daylight-saving change.
int32_t CHdvx::ClockToSeconds(RtcDate date, RtcTime time)
{
    const int64_t year =
        100 * FromBcd(static_cast<uint8_t>(date.year >> 8)) + FromBcd(static_cast<uint8_t>(date.year));
    const int64_t days = DaysFromCivil(year, FromBcd(date.month), FromBcd(date.day));
    const int64_t seconds = days * kSecondsPerDay + FromBcd(time.hours) * 3600 +
                            FromBcd(time.minutes) * 60 + FromBcd(time.seconds);
    return static_cast<int32_t>(seconds);
}
