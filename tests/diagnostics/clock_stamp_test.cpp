/*
 * Checks the clock and size arithmetic against fixed values, then the stamping of a simulated
 * clock. The three conversions are called without an application object; StampClock needs one,
 * because it writes the date and time fields of the slot its argument selects. Stamps stay in
 * packed BCD until ClockToSeconds converts them, so the year 2006 is held as 0x2006 and a duration
 * is the difference of two converted stamps.
 */
#include <gtest/gtest.h>

#include "tests/diagnostics/phase_pc.h"

namespace {

struct BcdCase {
    uint8_t bcd;
    uint8_t value;
};

TEST(FromBcd, TensTimesTenPlusUnits)
{
    for (const BcdCase c :
         {BcdCase{0x59, 59}, BcdCase{0x00, 0}, BcdCase{0x09, 9}, BcdCase{0x10, 10}, BcdCase{0x99, 99}}) {
        EXPECT_EQ(CHdvx::FromBcd(c.bcd), c.value) << std::hex << int{c.bcd};
    }
}

struct SecondsCase {
    RtcDate date;
    RtcTime time;
    int32_t seconds;
};

TEST(ClockToSeconds, CalendarSecondsSince1970)
{
    // Dates are given as day, month, year. The third and fourth rows lie 20 seconds apart across
    // the end of a leap day, and the last is one second before the year 2000.
    const SecondsCase cases[] = {
        {{0x01, 0x01, 0x1970}, {0x00, 0x00, 0x00}, 0},
        {{0x02, 0x01, 0x2006}, {0x03, 0x04, 0x05}, 1136171045},
        {{0x29, 0x02, 0x2004}, {0x23, 0x59, 0x50}, 1078099190},
        {{0x01, 0x03, 0x2004}, {0x00, 0x00, 0x10}, 1078099210},
        {{0x31, 0x12, 0x1999}, {0x23, 0x59, 0x59}, 946684799},
    };
    for (const SecondsCase& c : cases) {
        EXPECT_EQ(CHdvx::ClockToSeconds(c.date, c.time), c.seconds) << c.seconds;
    }
}

TEST(ClockToSeconds, StampsAcrossMidnightDifferByTheRealTime)
{
    const int32_t before = CHdvx::ClockToSeconds({0x31, 0x12, 0x2005}, {0x23, 0x59, 0x30});
    const int32_t after = CHdvx::ClockToSeconds({0x01, 0x01, 0x2006}, {0x00, 0x01, 0x00});
    // Thirty seconds up to midnight and sixty after it.
    EXPECT_EQ(after - before, 90);
}

struct MegabyteCase {
    uint32_t lba;
    uint32_t megabytes;
};

// The scans' progress value: LBA x 512 / 1,000,000, truncated.
TEST(ProgressMegabytes, TruncatesTheSectorBytes)
{
    // 1,953 x 512 = 999,936 gives 0 and 1,954 x 512 = 1,000,448 gives 1. The last row's product is
    // 2,000,398,934,016, so the multiplication has to be done in more than 32 bits.
    const MegabyteCase cases[] = {
        {0, 0},       {1953, 0},          {1954, 1},
        {29296, 14},  {29297, 15},        {307200, 157},
        {102400, 52}, {156301488, 80026}, {3907029168u, 2000398},
    };
    for (const MegabyteCase& c : cases) {
        EXPECT_EQ(CHdvx::ProgressMegabytes(c.lba), c.megabytes) << c.lba;
    }
}

TEST(StampClock, EachSlotKeepsItsReadingInPackedBcd)
{
    phasepc::PhasePc pc(phasepc::Drive(1000), 19, {2006, 12, 31, 23, 59, 58});
    CHdvx& app = *pc.app;
    app.StampClock(0);
    // Three seconds on this clock: 23:59:58 becomes 00:00:01, and day, month and year all roll
    // over.
    pc.machine.Clock().Advance(3'000'000);
    app.StampClock(1);

    EXPECT_EQ(app.m_startDate.day, 0x31);
    EXPECT_EQ(app.m_startDate.month, 0x12);
    EXPECT_EQ(app.m_startDate.year, 0x2006);
    EXPECT_EQ(app.m_startTime.hours, 0x23);
    EXPECT_EQ(app.m_startTime.minutes, 0x59);
    EXPECT_EQ(app.m_startTime.seconds, 0x58);
    EXPECT_EQ(app.m_endDate.day, 0x01);
    EXPECT_EQ(app.m_endDate.month, 0x01);
    EXPECT_EQ(app.m_endDate.year, 0x2007);
    EXPECT_EQ(app.m_endTime.hours, 0x00);
    EXPECT_EQ(app.m_endTime.minutes, 0x00);
    EXPECT_EQ(app.m_endTime.seconds, 0x01);
    EXPECT_EQ(app.m_recordDate.year, 0);
    EXPECT_EQ(CHdvx::ClockToSeconds(app.m_endDate, app.m_endTime) -
                  CHdvx::ClockToSeconds(app.m_startDate, app.m_startTime),
              3);

    // The third slot takes the same reading as the second, as the clock has not moved, and must
    // leave the start stamp alone.
    app.StampClock(2);
    EXPECT_EQ(app.m_recordDate.year, 0x2007);
    EXPECT_EQ(app.m_recordTime.seconds, 0x01);
    EXPECT_EQ(app.m_startTime.seconds, 0x58);
}

}  // namespace
