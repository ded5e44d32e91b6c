// What the supervisor reads off a child's screen: the running test and phase
// from the highlighted item, the phase's share of the bar, the drive header.
#include "shelf/screen_progress.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/shelf/screen_frame.h"

namespace {

using shelf::ReadScreenProgress;
using shelf::ScreenProgress;
using shelf::TestKind;
using shelf_test::ScreenFrame;

// The attribute that marks the item being run. The reader tells a running item from the others by
// it, as the same label painted in 0x20 yields no phase.
constexpr uint8_t kRunning = 0xAF;

// Builds the part the test screens share: the drive header and the title. Each header label is 15
// characters long, so a label at column 12 puts its value at column 27, and one at 40 puts it at
// 55.
ScreenFrame TestScreen(const std::string& title)
{
    ScreenFrame frame;
    frame.Text(12, 7, "Drive No.    : ", 0x78).Text(27, 7, "0", 0x71);
    frame.Text(40, 7, "Model Number : ", 0x78).Text(55, 7, "KORVANE KD50080AT", 0x71);
    // The serial number is painted with two leading blanks, while the cases expect it without
    // them, so the reader has to trim the field.
    frame.Text(12, 8, "Serial Number: ", 0x78).Text(27, 8, "  KV0A1B2C3D", 0x71);
    frame.Text(36, 10, title, 0x2E);
    return frame;
}

// label is the item's wording on the screen and phase the shorter name reported for it.
// firstPainted is the column where the phase's own share of the bar begins, and paintedCells how
// much of that share is filled. An empty percent means that the phase has no share.
struct PhaseCase {
    const char* name;
    const char* title;
    int itemRow;
    const char* label;
    int barRow;
    int firstPainted;
    int paintedCells;
    TestKind test;
    const char* phase;
    std::optional<int> percent;
};

class PhaseOnScreen : public ::testing::TestWithParam<PhaseCase> {};

TEST_P(PhaseOnScreen, ReadsTestPhaseAndItsShareOfTheBar)
{
    const PhaseCase& c = GetParam();
    ScreenFrame frame = TestScreen(c.title);
    frame.Text(14, c.itemRow, "[ ] ", 0x20).Text(18, c.itemRow, c.label, kRunning);
    // The bar fills from column 15, so the cells of earlier phases are painted too. For OuterScan
    // that is 25 - 15 + 3 = 13 cells, columns 15 to 27, of which only the last three belong to the
    // phase: 3 of 10, or 30 percent.
    frame.Painted(c.barRow, 15, c.firstPainted - 15 + c.paintedCells);

    const ScreenProgress progress = ReadScreenProgress(frame.cells);
    EXPECT_EQ(progress.test, c.test);
    EXPECT_EQ(progress.phase, c.phase);
    EXPECT_EQ(progress.phasePercent, c.percent);
    EXPECT_EQ(progress.model, "KORVANE KD50080AT");
    EXPECT_EQ(progress.serial, "KV0A1B2C3D");
    EXPECT_FALSE(progress.askingToQuit);
}

// The all-area scan has the whole bar of fifty cells to itself, so 21 painted cells are 42
// percent. The last case paints all fifty and still expects no percent, since a full bar says
// nothing about a phase without a share. The names become part of the test names, so they must be
// unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Phases, PhaseOnScreen,
    ::testing::Values(
        // The SMART checks paint no share of the bar.
        PhaseCase{"PreSmart", "QUICK TEST", 12, "Pre-SMART Check", 19, 15, 0, TestKind::kQuick,
                  "Pre-SMART Check", std::nullopt},
        // Buffer test done (15-24), three of the outer scan's ten cells.
        PhaseCase{"OuterScan", "QUICK TEST", 14, "Media Scan for Outer Area (LBA first 150MB)", 19, 25,
                  3, TestKind::kQuick, "Outer Area Scan", 30},
        PhaseCase{"InnerScanDone", "QUICK TEST", 15, "Media Scan for Inner Area (LBA last 50MB)", 19, 35,
                  10, TestKind::kQuick, "Inner Area Scan", 100},
        // The seek half and the read half: twenty cells from column 45.
        PhaseCase{"SeekAndRead", "QUICK TEST", 16, "Fundamental Seek Test (Random Seek and Random Read)",
                  19, 45, 15, TestKind::kQuick, "Seek and Read", 75},
        PhaseCase{"AllArea", "COMPREHENSIVE TEST", 14, "Media Scan for All Area", 18, 15, 21,
                  TestKind::kComprehensive, "All Area Scan", 42},
        PhaseCase{"ComprehensivePostSmart", "COMPREHENSIVE TEST", 15, "Post-SMART Check", 18, 15, 50,
                  TestKind::kComprehensive, "Post-SMART Check", std::nullopt}),
    [](const ::testing::TestParamInfo<PhaseCase>& info) { return info.param.name; });

TEST(ScreenProgress, PaintOnAnotherRowDoesNotCount)
{
    // The COMPREHENSIVE bar is row 18; cells painted on row 19 are no progress.
    ScreenFrame frame = TestScreen("COMPREHENSIVE TEST");
    // The result is 0 and not empty: this phase does have a share of the bar, but none of it is
    // painted on the row that counts.
    frame.Text(18, 14, "Media Scan for All Area", kRunning).Painted(19, 15, 30);
    EXPECT_EQ(ReadScreenProgress(frame.cells).phasePercent, 0);
}

TEST(ScreenProgress, DoneItemsAreNoRunningPhase)
{
    ScreenFrame frame = TestScreen("QUICK TEST");
    // The label is a known phase, but without the highlight it gives neither phase nor percent.
    // The test kind is still found, because it comes from the title.
    frame.Text(14, 12, "[o] Pre-SMART Check", 0x20);
    const ScreenProgress progress = ReadScreenProgress(frame.cells);
    EXPECT_EQ(progress.test, TestKind::kQuick);
    EXPECT_EQ(progress.phase, "");
    EXPECT_EQ(progress.phasePercent, std::nullopt);
}

TEST(ScreenProgress, OtherScreensShowNoTestButTheQuitQuestion)
{
    ScreenFrame banner;
    // The maker's name in the banner must not be taken for a drive's model.
    banner.Text(12, 2, "Korvane ATA Hard Disk Drive Diagnostic Tool Version 6.80", 0x1F);
    EXPECT_EQ(ReadScreenProgress(banner.cells).test, TestKind::kNone);
    EXPECT_EQ(ReadScreenProgress(banner.cells).model, "");

    ScreenFrame question = TestScreen("QUICK TEST");
    question.Text(25, 13, "Are you sure you want to quit?", 0x71);
    EXPECT_TRUE(ReadScreenProgress(question.cells).askingToQuit);
}

}  // namespace
