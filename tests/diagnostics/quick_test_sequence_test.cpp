/*
 * Runs the whole QUICK TEST against a simulated drive and checks what it leaves behind: return
 * value, phase and failure fields, times, screen and commands sent. Each test shapes a drive
 * configuration and hands it to the fixture, which identifies the drive and empties the command
 * log; the clock is set or quit keys are queued after that and before RunQuickTest. Time is
 * virtual, so the expected clock readings follow from the number of commands times their cost.
 * Phase n has its item on row 11 + n, which ties the screen checks to the phase numbers.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/chdvx.h"
#include "tests/diagnostics/quick_test_pc.h"

namespace {

using testpc::AttrAt;
using testpc::CellPainted;
using testpc::ItemDone;
using testpc::ItemHighlighted;
using testpc::ItemUntouched;
using testpc::PaintedCells;
using testpc::SequencePc;
using testpc::TextAt;

constexpr int kBarRow = 19;
constexpr uint64_t kSectors = 156301488;
// Commands before the outer scan: two of the Pre-SMART check, thirty of
// the buffer test.
constexpr uint64_t kCommandsBeforeOuterScan = 32;
// The first 150 MB are 307,200 sectors of 512 bytes, which makes 256 sectors a command. The quit
// position and the 9 s of the clock tests both rest on this number.
constexpr uint64_t kOuterScanCommands = 1200;

// Every command costs the same virtual time, whatever it moves.
sim::DriveConfig Drive(uint32_t commandMicros = 50)
{
    sim::DriveConfig config = support::KorvaneDrive("KORVANE KD50080AT");
    config.sectorCount = kSectors;
    config.commandMicros = commandMicros;
    // A rate this high makes the transfer time negligible, so commandMicros alone sets the cost of
    // a command. With a slow rate the outer scan would take longer than the 9 s that the estimate
    // tests count on.
    config.mediaRateMBps = 1000000;
    return config;
}

bool SameTime(const RtcTime& a, const RtcTime& b)
{
    // The fields are BCD, so ten o'clock is written 0x10 in the expected values.
    return a.hours == b.hours && a.minutes == b.minutes && a.seconds == b.seconds;
}

TEST(RunQuickTest, CleanDrivePassesEveryPhaseAndFillsTheBar)
{
    SequencePc run(Drive());

    EXPECT_EQ(run.App().RunQuickTest(0), 1);

    EXPECT_EQ(run.App().m_userAbort, 0);
    EXPECT_EQ(run.App().m_badBlockCount, 0);
    EXPECT_EQ(run.App().m_phase, 0);
    for (int row = 12; row <= 17; ++row) {
        EXPECT_TRUE(ItemDone(row)) << row;
    }
    // Fifty cells from column 15 end at column 64, 15 + 50 - 1, so column 65 must show no
    // progress.
    EXPECT_EQ(PaintedCells(kBarRow), 50);
    EXPECT_TRUE(CellPainted(15, kBarRow));
    EXPECT_TRUE(CellPainted(64, kBarRow));
    EXPECT_FALSE(CellPainted(65, kBarRow));
    EXPECT_EQ(run.App().m_endTime.hours, 0x10);
}

// The outer scan takes 9 s of the simulated PC's clock: 1,200 commands of
// 7.5 ms plus bus time. The test starts at 10:00:00.85, the scan about a
// quarter of a second later, in the next second.
TEST(RunQuickTest, EstimateComesFromTheTimedOuterScan)
{
    SequencePc run(Drive(7500));
    // Setup has already used some virtual time, so only the remainder up to 0.85 s is added. The
    // 32 commands before the scan cost 0.24 s at 7.5 ms, which puts the scan's start near 1.09 s.
    // Test and scan thus start in different seconds, and a mix-up of the two start times shows.
    run.pc.machine.Clock().Advance(850000 - run.pc.machine.Clock().NowMicros());

    EXPECT_EQ(run.App().RunQuickTest(0), 1);

    EXPECT_EQ(run.App().m_compMinutes, 81);
    EXPECT_TRUE(SameTime(run.App().m_startTime, {0x10, 0x00, 0x00}))
        << "slot 0 holds the test's start again, not the scan's";
    EXPECT_EQ(run.App().m_startDate.day, 0x01);
}

// The same scan from 03:14:01 to 03:14:10 on 2038-01-19, across the second
// where a signed 32-bit count of seconds since 1970 wraps.
TEST(RunQuickTest, EstimateHoldsAcrossThe2038Wrap)
{
    SequencePc run(Drive(7500), sim::ClockStart{2038, 1, 19, 3, 14, 0});
    run.pc.machine.Clock().Advance(850000 - run.pc.machine.Clock().NowMicros());

    EXPECT_EQ(run.App().RunQuickTest(0), 1);

    // A time difference spoiled by the wrap would show here: a negative one counts as no time and
    // gives 1 minute instead of 81.
    EXPECT_EQ(run.App().m_compMinutes, 81);
    EXPECT_EQ(run.App().m_endTime.minutes, 0x14);
    EXPECT_GT(run.App().m_endTime.seconds, 0x07) << "the test ends after the wrap";
}

TEST(RunQuickTest, OuterScanWithinOneSecondGivesOneMinute)
{
    // Without a cost per command only bus time passes, so the scan starts and ends in the same
    // second; 0 s gives 0 minutes plus the one that is added.
    SequencePc run(Drive(0));

    EXPECT_EQ(run.App().RunQuickTest(0), 1);

    EXPECT_EQ(run.App().m_compMinutes, 1);
}

TEST(RunQuickTest, KeptBadBlockInTheOuterAreaLetsTheTestFinish)
{
    sim::DriveConfig config = Drive();
    // Only the LBA is set, so the fault keeps its default sense values. Such a block is counted
    // and the scan goes on, whereas the faults with sense key 4 in the table below end the test.
    config.sectorFaults = {sim::SectorFault{.lba = 1000}};
    SequencePc run(config);

    EXPECT_EQ(run.App().RunQuickTest(0), 1);

    EXPECT_EQ(run.App().m_badBlockCount, 1);
    EXPECT_TRUE(ItemDone(17));
    EXPECT_EQ(PaintedCells(kBarRow), 50);
}

// One drive defect and the state it must leave. The phase counts from 1 and fixes the highlighted
// row, and cells is the progress on the bar when the test stops. The configure member is a plain
// function pointer, so its lambdas cannot capture anything.
struct FailureCase {
    const char* what;
    const char* model;
    void (*configure)(sim::DriveConfig&);
    uint8_t phase;
    uint8_t failClass;
    uint8_t smartResult;
    bool analysed;  // the sequence asked the drive for its error information
    int cells;
};

TEST(RunQuickTest, FirstFailedPhaseEndsTheTest)
{
    // The cells show what the passed phases have painted: 10 once the buffer test is through, 20
    // after the outer scan, 30 after the inner scan and 50 after the seek test. Both media faults
    // lie near the start of their area, before the scan has earned another cell.
    const FailureCase cases[] = {
        {"the drive reports a SMART threshold exceeded", "KORVANE KD50080AT",
         [](sim::DriveConfig& c) { c.smartStatus = sim::SmartStatus::kThresholdExceeded; }, 1, 7, 3,
         true, 0},
        {"the buffer reads back changed", "KORVANE KD50080AT",
         [](sim::DriveConfig& c) { c.bufferCorruption.enabled = true; }, 2, 7, 1, true, 0},
        {"a hardware error in the outer area", "KORVANE KD50080AT",
         [](sim::DriveConfig& c) {
             c.sectorFaults = {sim::SectorFault{.lba = 5000, .senseKey = 4, .senseCode = 0x44}};
         },
         3, 3, 1, false, 10},
        {"a hardware error at the start of the inner area", "KORVANE KD50080AT",
         [](sim::DriveConfig& c) {
             // The inner area is the last 50 MB, 102,400 sectors, so it starts at LBA 156,199,088
             // and the fault lies ten sectors in.
             c.sectorFaults = {
                 sim::SectorFault{.lba = kSectors - 102400 + 10, .senseKey = 4, .senseCode = 0x44}};
         },
         4, 3, 1, false, 20},
        {"the drive refuses SEEK", "KORVANE KD50080AT",
         [](sim::DriveConfig& c) { c.abortedOpcodes = {ata::kCmdSeek}; }, 5, 3, 1, false, 30},
        {"an attribute at its threshold after the tests", "KORVANE KE60250SX",
         [](sim::DriveConfig& c) {
             // The drive's own SMART status stays good here, so the first check passes and only
             // the last one fails. The attribute's 36 equals its threshold of 36, so reaching the
             // threshold is enough.
             c.smartAttributes = {{0x05, 0x0033, 100, 36, 0}};
             c.smartThresholds = {{0x05, 36}};
         },
         6, 7, 49, true, 50},
    };
    for (const FailureCase& c : cases) {
        sim::DriveConfig config = Drive();
        config.model = c.model;
        c.configure(config);
        SequencePc run(config);

        EXPECT_EQ(run.App().RunQuickTest(0), 0) << c.what;

        CHdvx& app = run.App();
        EXPECT_EQ(app.m_phase, c.phase) << c.what;
        EXPECT_EQ(app.m_failClass, c.failClass) << c.what;
        EXPECT_EQ(app.m_smartResult, c.smartResult) << c.what;
        EXPECT_EQ(app.m_userAbort, 0) << c.what;
        EXPECT_EQ(app.m_endTime.hours, 0x10) << c.what << ": end stamp";
        const int failedRow = 11 + c.phase;
        for (int row = 12; row < failedRow; ++row) {
            EXPECT_TRUE(ItemDone(row)) << c.what << ", row " << row;
        }
        EXPECT_TRUE(ItemHighlighted(failedRow)) << c.what;
        for (int row = failedRow + 1; row <= 17; ++row) {
            EXPECT_TRUE(ItemUntouched(row)) << c.what << ", row " << row;
        }
        EXPECT_EQ(PaintedCells(kBarRow), c.cells) << c.what;
        if (c.phase == 1) {
            EXPECT_EQ(run.pc.commands.size(), 3u)
                << c.what << ": SMART ENABLE OPERATIONS, RETURN STATUS, the error information";
        }
        if (c.analysed) {
            // back() on an empty log is undefined, so this has to stop the test first; it also
            // skips the remaining cases.
            ASSERT_FALSE(run.pc.commands.empty()) << c.what;
            EXPECT_EQ(run.pc.commands.back().regs.command, ata::kCmdErrorInfo) << c.what;
        }
    }
}

TEST(RunQuickTest, ScreenListsTheSixPhasesUnderItsTitle)
{
    SequencePc run(Drive());

    EXPECT_EQ(run.App().RunQuickTest(0), 1);

    EXPECT_EQ(TextAt(36, 10, 10), "QUICK TEST");
    EXPECT_EQ(AttrAt(36, 10), 0x2E);
    EXPECT_EQ(TextAt(15, 11, 53), "The following tests are being performed on the drive.");
    const char* const items[] = {
        "[o] Pre-SMART Check",
        "[o] Buffer Write/Read Test",
        "[o] Media Scan for Outer Area (LBA first 150MB)",
        "[o] Media Scan for Inner Area (LBA last 50MB)",
        "[o] Fundamental Seek Test (Random Seek and Random Read)",
        "[o] Post-SMART Check",
    };
    for (int i = 0; i < 6; ++i) {
        const std::string item = items[i];
        // One character more than the label is read, so text left over right behind it fails the
        // comparison.
        EXPECT_EQ(TextAt(14, 12 + i, item.size() + 1), item + " ") << "row " << 12 + i;
    }
}

// The record times the whole QUICK TEST, also when it ends in the outer
// scan: slot 0 gets the test's start back, not the scan's.
TEST(RunQuickTest, FailedOuterScanLeavesTheTestsStartInSlotZero)
{
    sim::DriveConfig config = Drive(7500);
    // LBA 20000 falls in the 79th command of 256 sectors, about 0.59 s into the scan. With the
    // scan starting near 1.09 s the test ends near 1.68 s, hence an end stamp one second after the
    // start.
    config.sectorFaults = {sim::SectorFault{.lba = 20000, .senseKey = 4, .senseCode = 0x44}};
    SequencePc run(config);
    run.pc.machine.Clock().Advance(850000 - run.pc.machine.Clock().NowMicros());

    EXPECT_EQ(run.App().RunQuickTest(0), 0);

    EXPECT_EQ(run.App().m_phase, 3);
    EXPECT_TRUE(SameTime(run.App().m_startTime, {0x10, 0x00, 0x00}));
    EXPECT_TRUE(SameTime(run.App().m_endTime, {0x10, 0x00, 0x01}));
    EXPECT_EQ(run.App().m_compMinutes, 0) << "no estimate without a passed outer scan";
}

// Only the exact pairs that the two checks know decide; any other status
// pair, and an attribute reading the drive refuses, count as passed.
TEST(RunQuickTest, UnknownSmartAnswersCountAsPassed)
{
    struct Case {
        const char* what;
        void (*configure)(sim::DriveConfig&);
        uint8_t smartResult;
    };
    // The exceeded signature is F4 / 2C and the good one 4F / C2. The first two cases take one
    // byte from each, so a check that looked at a single byte would misjudge one of them.
    const Case cases[] = {
        {"status F4 / C2, half the exceeded signature",
         [](sim::DriveConfig& c) {
             c.smartStatusRegisters = {true, ata::kSmartExceededMid, ata::kSmartSignatureHigh};
         },
         1},
        {"status 4F / 2C, the other half",
         [](sim::DriveConfig& c) {
             c.smartStatusRegisters = {true, ata::kSmartSignatureMid, ata::kSmartExceededHigh};
         },
         1},
        {"attribute data refused",
         [](sim::DriveConfig& c) { c.abortedSmartSubcommands = {ata::kSmartReadData}; }, 11},
    };
    for (const Case& c : cases) {
        sim::DriveConfig config = Drive();
        config.model = "KORVANE KE60250SX";
        c.configure(config);
        SequencePc run(config);

        EXPECT_EQ(run.App().RunQuickTest(0), 1) << c.what;

        EXPECT_EQ(run.App().m_smartResult, c.smartResult) << c.what;
        EXPECT_EQ(run.App().m_phase, 0) << c.what;
        EXPECT_TRUE(ItemDone(12)) << c.what;
        EXPECT_TRUE(ItemDone(17)) << c.what;
    }
}

TEST(RunQuickTest, QuitDuringTheBufferTestEndsBeforeTheScans)
{
    SequencePc run(Drive());
    // The count starts after the fixture's setup. Two commands belong to the Pre-SMART check, so
    // the keys arrive after the second command of the buffer test.
    run.QuitAfter(4);

    EXPECT_EQ(run.App().RunQuickTest(0), 1);

    CHdvx& app = run.App();
    // A quit returns 1 just as a pass does; this flag tells them apart.
    EXPECT_EQ(app.m_userAbort, 1);
    EXPECT_TRUE(ItemDone(13));
    for (int row = 14; row <= 17; ++row) {
        EXPECT_TRUE(ItemUntouched(row)) << row;
    }
    EXPECT_EQ(run.CountOpcode(ata::kCmdReadVerifyExt) + run.CountOpcode(ata::kCmdReadVerify), 0u);
    EXPECT_EQ(app.m_endTime.hours, 0) << "no end stamp";
}

TEST(RunQuickTest, QuitDuringTheInnerScanMarksItAndRunsNothingAfter)
{
    SequencePc run(Drive());
    // 32 + 1,200 + 10 = 1,242, so the keys become ready after the tenth command of the inner scan.
    // The verify count at the end shows that the scan sends nothing more once they are there.
    run.QuitAfter(kCommandsBeforeOuterScan + kOuterScanCommands + 10);

    EXPECT_EQ(run.App().RunQuickTest(0), 1);

    EXPECT_EQ(run.App().m_userAbort, 1);
    EXPECT_TRUE(ItemDone(15));
    EXPECT_TRUE(ItemUntouched(16));
    EXPECT_TRUE(ItemUntouched(17));
    EXPECT_EQ(run.CountOpcode(ata::kCmdSeek), 0u);
    EXPECT_EQ(run.CountOpcode(ata::kCmdReadVerifyExt) + run.CountOpcode(ata::kCmdReadVerify),
              kOuterScanCommands + 10);
}

}  // namespace
