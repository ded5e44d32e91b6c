/*
 * Pins how CHdvx turns two clock stamps into start, end and elapsed times, and what its clear
 * operations reset. The stamps hold one decimal digit per nibble, so the cases write them in hex,
 * while the results are plain numbers in decimal. ComputeTestTimes reads the stamps from the
 * object and writes to the three times it is given, so one calculation serves both the quick and
 * the comprehensive members.
 */
#include <gtest/gtest.h>

#include "app/chdvx.h"
#include "record/test_record.h"

namespace {

struct ElapsedCase {
    RtcTime start;
    RtcTime end;
    ClockTime elapsed;
};

void ExpectClock(const ClockTime& actual, const ClockTime& expected, const char* what)
{
    EXPECT_EQ(actual.hours, expected.hours) << what;
    EXPECT_EQ(actual.minutes, expected.minutes) << what;
    EXPECT_EQ(actual.seconds, expected.seconds) << what;
}

TEST(ComputeTestTimes, ElapsedTimeBorrowsAcrossSecondsMinutesAndMidnight)
{
    // First row: 10 - 50 seconds borrows a minute and gives 20, then 6 - 1 - 6 minutes borrows an
    // hour and gives 59, which leaves 0 hours. An end before the start counts as the next day, so
    // 23:00:00 to 22:59:59 is 23:59:59, while equal stamps give zero and not a full day.
    const ElapsedCase cases[] = {
        {{0x10, 0x06, 0x50}, {0x11, 0x06, 0x10}, {0, 59, 20}},
        {{0x10, 0x59, 0x50}, {0x11, 0x00, 0x10}, {0, 0, 20}},
        {{0x09, 0x00, 0x00}, {0x09, 0x00, 0x00}, {0, 0, 0}},
        {{0x08, 0x15, 0x20}, {0x19, 0x47, 0x59}, {11, 32, 39}},
        {{0x23, 0x59, 0x50}, {0x00, 0x00, 0x10}, {0, 0, 20}},
        {{0x22, 0x30, 0x00}, {0x01, 0x15, 0x30}, {2, 45, 30}},
        {{0x23, 0x00, 0x00}, {0x22, 0x59, 0x59}, {23, 59, 59}},
    };
    for (const ElapsedCase& c : cases) {
        CHdvx app;
        app.m_startTime = c.start;
        app.m_endTime = c.end;
        ClockTime start{};
        ClockTime end{};
        ClockTime elapsed{};
        app.ComputeTestTimes(start, end, elapsed);
        ExpectClock(elapsed, c.elapsed, "elapsed");
    }
}

TEST(ComputeTestTimes, StartAndEndAreTheClockStampsInPlainDigits)
{
    CHdvx app;
    app.m_startTime = {0x23, 0x45, 0x59};
    app.m_endTime = {0x07, 0x08, 0x09};
    app.ComputeTestTimes(app.m_compStart, app.m_compEnd, app.m_compElapsed);
    ExpectClock(app.m_compStart, {23, 45, 59}, "start");
    ExpectClock(app.m_compEnd, {7, 8, 9}, "end");
    // Seconds 9 - 59 borrow to 10, minutes 8 - 1 - 45 borrow to 22, and hours 7 - 1 - 23 wrap past
    // midnight to 7.
    ExpectClock(app.m_compElapsed, {7, 22, 10}, "elapsed");
    ExpectClock(app.m_quickElapsed, {0, 0, 0}, "the other test's times stay");
}

TEST(RunState, ClearOperationsZeroOnlyTheirMembers)
{
    CHdvx app;
    app.m_phase = 5;
    app.m_badBlockCount = 3;
    app.m_snapshotCount = 2;
    app.m_quickStart = {1, 2, 3};
    app.m_quickEnd = {4, 5, 6};
    app.m_quickElapsed = {7, 8, 9};
    app.m_compStart = {10, 11, 12};
    app.m_compEnd = {13, 14, 15};
    app.m_compElapsed = {16, 17, 18};
    app.m_startTime = {0x10, 0x20, 0x30};

    app.ClearPhaseState();
    EXPECT_EQ(app.m_phase, 0);
    EXPECT_EQ(app.m_badBlockCount, 0);
    EXPECT_EQ(app.m_snapshotCount, 2);
    ExpectClock(app.m_quickElapsed, {7, 8, 9}, "phase state leaves the times");

    app.ClearTestTimes();
    for (const ClockTime* time : {&app.m_quickStart, &app.m_quickEnd, &app.m_quickElapsed,
                                  &app.m_compStart, &app.m_compEnd, &app.m_compElapsed}) {
        ExpectClock(*time, {0, 0, 0}, "test time");
    }
    EXPECT_EQ(app.m_startTime.minutes, 0x20) << "clock stamps are not test times";
}

TEST(RunState, ANewObjectStartsAsTheZeroedGlobal)
{
    const CHdvx app;
    EXPECT_EQ(app.m_driveTable, nullptr);
    EXPECT_EQ(app.m_controllerCount, 0);
    EXPECT_EQ(app.m_failClass, 0);
    EXPECT_EQ(app.m_logAddress, 0);
    EXPECT_EQ(app.m_issuedRegs[9].bytes[record::kSnapLbaHighHob], 0);
    EXPECT_EQ(app.m_compElapsed.seconds, 0);
    EXPECT_EQ(app.m_readBuf, nullptr);
}

}  // namespace
