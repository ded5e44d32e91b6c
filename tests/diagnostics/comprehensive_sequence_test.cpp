/*
 * Runs the whole comprehensive test on a simulated drive and checks its result, its two screen
 * items, the progress bar and the stamps. The media scan comes first and the SMART check only
 * follows if the scan neither failed nor was quit, so each test looks at how far the items got and
 * which commands were sent. A failure returns 0 with the phase it happened in; a quit returns 1
 * like a pass and shows only in m_userAbort.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "app/chdvx.h"
#include "tests/diagnostics/quick_test_pc.h"

namespace {

using testpc::ItemDone;
using testpc::ItemHighlighted;
using testpc::ItemUntouched;
using testpc::PaintedCells;
using testpc::SequencePc;

constexpr int kBarRow = 18;
constexpr int kScanRow = 14;
constexpr int kSmartRow = 15;
// 1,024 MB: fifty cells of 20 MB.
constexpr uint64_t kSectors = 2000000;

sim::DriveConfig Drive(const char* model = "KORVANE KD50080AT")
{
    sim::DriveConfig config = support::KorvaneDrive(model);
    config.sectorCount = kSectors;
    return config;
}

TEST(RunComprehensiveTest, CleanDriveMarksBothItemsAndPaintsFiftyCells)
{
    SequencePc run(Drive());

    EXPECT_EQ(run.App().RunComprehensiveTest(0), 1);

    CHdvx& app = run.App();
    EXPECT_EQ(app.m_userAbort, 0);
    EXPECT_EQ(app.m_badBlockCount, 0);
    EXPECT_TRUE(ItemDone(kScanRow));
    EXPECT_TRUE(ItemDone(kSmartRow));
    EXPECT_EQ(PaintedCells(kBarRow), 50);
    // Fifty adjoining cells that end at column 64 begin at column 15.
    EXPECT_TRUE(testpc::CellPainted(64, kBarRow));
    EXPECT_EQ(testpc::TextAt(32, 10, 18), "COMPREHENSIVE TEST");
    EXPECT_EQ(testpc::TextAt(15, 12, 53), "The following tests are being performed on the drive.");
    // The arguments are column, row and length. Four characters of mark, 23 of text and one
    // trailing space make 28, which puts the text itself at column 18.
    EXPECT_EQ(testpc::TextAt(14, kScanRow, 28), "[o] Media Scan for All Area ");
    EXPECT_EQ(testpc::TextAt(14, kSmartRow, 21), "[o] Post-SMART Check ");
    EXPECT_EQ(testpc::TextAt(14, 13, 4), "    ") << "no item between the introduction and the first";
    EXPECT_EQ(testpc::TextAt(18, kScanRow, 23), "Media Scan for All Area");
    EXPECT_EQ(testpc::TextAt(18, kSmartRow, 16), "Post-SMART Check");
    EXPECT_EQ(app.m_startTime.hours, 0x10);
    EXPECT_EQ(app.m_endTime.hours, 0x10);
}

TEST(RunComprehensiveTest, BadBlocksOfTheQuickTestCountTowardsTheFullList)
{
    sim::DriveConfig config = Drive();
    config.sectorFaults = {sim::SectorFault{.lba = 5000}, sim::SectorFault{.lba = 600000},
                           sim::SectorFault{.lba = 1200000}, sim::SectorFault{.lba = 1900000}};
    SequencePc run(config);
    CHdvx& app = run.App();
    // Seven entries are already held, so the third bad block of this scan is the tenth entry and
    // ends it; the fourth fault, at 1,900,000, is never reached.
    app.m_snapshotCount = 7;

    EXPECT_EQ(app.RunComprehensiveTest(0), 0);

    EXPECT_EQ(app.m_phase, 7);
    EXPECT_EQ(app.m_failClass, 4);
    EXPECT_EQ(app.m_badBlockCount, 3);
    EXPECT_EQ(app.m_snapshotCount, 10);
    EXPECT_TRUE(ItemHighlighted(kScanRow));
    EXPECT_TRUE(ItemUntouched(kSmartRow));
    EXPECT_EQ(run.CountOpcode(ata::kCmdSmart), 0u);
    // A failed run is stamped at its end as well, unlike one that was quit.
    EXPECT_EQ(app.m_endTime.hours, 0x10);
}

TEST(RunComprehensiveTest, AttributeAtItsThresholdFailsThePostSmartCheck)
{
    sim::DriveConfig config = Drive("KORVANE KE60250SX");
    // The attribute carries a 36 against a threshold of 36: being equal is enough to fail the
    // check.
    config.smartAttributes = {{0x05, 0x0033, 100, 36, 0}};
    config.smartThresholds = {{0x05, 36}};
    SequencePc run(config);

    EXPECT_EQ(run.App().RunComprehensiveTest(0), 0);

    CHdvx& app = run.App();
    EXPECT_EQ(app.m_phase, 8);
    EXPECT_EQ(app.m_smartResult, 49);
    EXPECT_TRUE(ItemDone(kScanRow));
    EXPECT_TRUE(ItemHighlighted(kSmartRow));
    ASSERT_FALSE(run.pc.commands.empty());
    EXPECT_EQ(run.pc.commands.back().regs.command, ata::kCmdErrorInfo);
}

TEST(RunComprehensiveTest, QuitDuringTheScanSkipsThePostSmartCheck)
{
    SequencePc run(Drive());
    run.QuitAfter(100);

    EXPECT_EQ(run.App().RunComprehensiveTest(0), 1);

    CHdvx& app = run.App();
    EXPECT_EQ(app.m_userAbort, 1);
    // The scan returned 1 when it was quit, so its item is marked done although only 100 commands
    // ran.
    EXPECT_TRUE(ItemDone(kScanRow));
    EXPECT_TRUE(ItemUntouched(kSmartRow));
    EXPECT_EQ(run.CountOpcode(ata::kCmdReadVerify), 100u);
    EXPECT_EQ(run.CountOpcode(ata::kCmdSmart), 0u);
    // An hour of 0 means the end slot was not written; a stamped run has 0x10 here.
    EXPECT_EQ(app.m_endTime.hours, 0) << "no end stamp";
}

}  // namespace
