// The first half of the interactive program end to end: the survey with its
// progress bar, the configuration list in both layouts, the no-drive screen,
// the refusals and the quit question.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/e2e_pc.h"
#include "tests/e2e/expected_screen.h"

namespace {

const std::string kThankYou =
    "Thank you for using HDVX.\n"
    "Please remove DOS diskette from the PC and turn the power off.\n";

constexpr int kTrackFirstColumn = 20;
constexpr int kTrackCells = 40;
constexpr int kTrackRow = 14;
constexpr uint8_t kBarAttr = 0x22;
constexpr uint8_t kListHighlightAttr = 0x70;

std::string Machine(const std::string& name)
{
    const std::string builtin = e2e::BuiltinMachine(name);
    EXPECT_FALSE(builtin.empty()) << "no built-in machine named " << name;
    return builtin;
}

// The disclaimer accepted, then the keys, each once the program waits for it.
std::string Keys(const std::vector<std::string>& keys)
{
    std::string script = "@t=1 SPACE @t=2 ENTER";
    int second = 0;
    for (const std::string& key : keys) {
        second += 1000;
        script += " @t=" + std::to_string(second) + " " + key;
    }
    return script;
}

void ExpectShown(const e2e::Cells& cells, int x, int y, const std::string& text)
{
    EXPECT_EQ(e2e::Shown(cells, x, y, text), text) << "at (" << x << ", " << y << ")";
}

int GreenCells(const e2e::Cells& cells)
{
    int count = 0;
    for (int x = kTrackFirstColumn; x < kTrackFirstColumn + kTrackCells; ++x) {
        count += e2e::AttrAt(cells, x, kTrackRow) == kBarAttr ? 1 : 0;
    }
    return count;
}

TEST(Survey, BarGrowsByTenCellsPerPositionOfOneController)
{
    std::vector<int> seen;
    e2e::Cells survey{};
    e2e::Setup setup{Machine("drives-0-and-3"), Keys({"ESC", "ENTER"}), {}, {}, {}};
    setup.watch = [&seen, &survey](const e2e::Cells& cells) {
        if (e2e::RowText(cells, 13).find("Identifying HDDs connected to your system.....") ==
            std::string::npos) {
            return;
        }
        survey = cells;
        const int green = GreenCells(cells);
        if (seen.empty() || seen.back() != green) {
            seen.push_back(green);
        }
    };
    const e2e::Run run = e2e::RunHdvx(setup);
    ASSERT_FALSE(run.ranOutOfKeys) << run.waitingAt;
    EXPECT_EQ(seen, (std::vector<int>{0, 10, 20, 30, 40}));
    ExpectShown(survey, 17, 13, "Identifying HDDs connected to your system.....");
    EXPECT_EQ(e2e::AttrAt(survey, 17, 13), 0x70);
    ExpectShown(survey, 17, 14, "0%");
    ExpectShown(survey, 61, 14, "100%");
    ExpectShown(survey, 2, 25, "Please wait for a moment.");
    EXPECT_EQ(e2e::AttrAt(survey, 2, 25), 0x74);

    // Four entries, one per position of the controller.
    const e2e::Cells& list = run.screensAtKeys.at(2);
    ExpectShown(list, 5, 10, "  Drive 00: KORVANE KD51040AT");
    ExpectShown(list, 5 + 40, 10, "KV5POS00001   N/A      N/A");
    EXPECT_EQ(e2e::TextAt(list, 5, 11, 70), "  Drive 01: None" + std::string(54, ' '));
    ExpectShown(list, 5, 12, "  Drive 02: None");
    // The secondary slave answers although its channel has no master.
    ExpectShown(list, 5, 13, "  Drive 03: KORVANE KD51040AT");
    ExpectShown(list, 5 + 40, 13, "KV5POS03001   N/A      N/A");
    EXPECT_EQ(e2e::TextAt(list, 5, 14, 11), std::string(11, ' '));
    ExpectShown(list, 13, 18, "2 KORVANE HDD(s) and 0 HDD(s) (Other Supplier)");
    EXPECT_EQ(e2e::AttrAt(list, 13, 18), 0x20);
    EXPECT_EQ(e2e::AttrAt(list, 15, 18), 0x24);
    EXPECT_EQ(e2e::AttrAt(list, 22, 20), 0x24);
    // The keys of the list on the status line.
    ExpectShown(list, 2, 25, "ENTER Select Item");
    ExpectShown(list, 21, 25, "\x18\x19 Scroll Item");
    ExpectShown(list, 37, 25, "ESC Exit");
    EXPECT_EQ(e2e::AttrAt(list, 21, 25), 0x74);
    EXPECT_EQ(e2e::AttrAt(list, 24, 25), 0x70);
    EXPECT_EQ(e2e::AttrAt(list, 41, 25), 0x70);
    // The keys of the quit question.
    const e2e::Cells& question = run.screensAtKeys.at(3);
    ExpectShown(question, 2, 25, "ENTER Yes    ESC No");
    EXPECT_EQ(e2e::AttrAt(question, 15, 25), 0x74);
    EXPECT_EQ(e2e::AttrAt(question, 19, 25), 0x70);
    EXPECT_EQ(run.exitCode, 0);
}

// The bar over eight positions: (p + 1) / 8 as a truncated percentage,
// 2.5 per cell, truncated again.
TEST(Survey, BarOverEightPositionsTruncatesTwice)
{
    std::vector<int> seen;
    e2e::Setup setup{Machine("two-controllers"), Keys({"ESC", "ENTER"}), {}, {}, {}};
    setup.watch = [&seen](const e2e::Cells& cells) {
        if (e2e::RowText(cells, 13).find("Identifying HDDs connected to your system.....") ==
            std::string::npos) {
            return;
        }
        const int green = GreenCells(cells);
        if (seen.empty() || seen.back() != green) {
            seen.push_back(green);
        }
    };
    const e2e::Run run = e2e::RunHdvx(setup);
    ASSERT_FALSE(run.ranOutOfKeys) << run.waitingAt;
    EXPECT_EQ(seen, (std::vector<int>{0, 4, 10, 14, 20, 24, 30, 34, 40}));
}

// Another supplier's drive alone is a drive: the list, not the warning.
TEST(Survey, OtherSuppliersDriveAloneGetsTheList)
{
    const e2e::Run run = e2e::RunHdvx({Machine("other-supplier"), Keys({"ESC", "ENTER"}), {}, {}, {}});
    ASSERT_FALSE(run.ranOutOfKeys) << run.waitingAt;
    const e2e::Cells& list = run.screensAtKeys.at(2);
    EXPECT_FALSE(e2e::ScreenHas(list, "W A R N I N G"));
    ExpectShown(list, 5, 10, "  Drive 00: HDD (Other Supplier)");
    ExpectShown(list, 13, 18, "0 KORVANE HDD(s) and 1 HDD(s) (Other Supplier)");
    EXPECT_TRUE(e2e::ScreenHas(run.screensAtKeys.at(3), "Are you sure you want to quit?"));
    EXPECT_EQ(run.exitCode, 0);
}

// The serial follows the model's 28 columns without its leading blanks.
TEST(Survey, SerialIsListedWithoutItsLeadingBlanks)
{
    std::string json = Machine("clean");
    const std::string serial = "\"serial\": \"KV5CLEAN001\"";
    json.replace(json.find(serial), serial.size(), "\"serial\": \"     KV5LEAD01\"");
    const e2e::Run run = e2e::RunHdvx({json, Keys({"ESC", "ENTER"}), {}, {}, {}});
    ASSERT_FALSE(run.ranOutOfKeys) << run.waitingAt;
    const e2e::Cells& list = run.screensAtKeys.at(2);
    EXPECT_EQ(e2e::TextAt(list, 5, 10, 70),
              "  Drive 00: KORVANE KD51040AT           KV5LEAD01     N/A      N/A    ");
}

// Keys typed while the program surveyed the drives: one goes per position
// and the probes of the two drives look for F10 in six more; the two left
// are flushed before the list waits, so none moves its highlight.
TEST(Survey, KeysTypedDuringTheSurveyNeverReachTheList)
{
    const e2e::Run run = e2e::RunHdvx({Machine("drives-0-and-3"),
                                       "@wait SPACE @wait ENTER DOWN*12 @wait ESC @wait ENTER",
                                       {},
                                       {},
                                       {}});
    ASSERT_FALSE(run.ranOutOfKeys) << run.waitingAt;
    EXPECT_EQ(run.exitCode, 0);
    const e2e::Cells& list = run.screensAtKeys.back();
    EXPECT_TRUE(e2e::ScreenHas(list, "Are you sure you want to quit?"));
    const e2e::Cells& listAtEsc = run.screensAtKeys.at(run.screensAtKeys.size() - 2);
    EXPECT_EQ(e2e::AttrAt(listAtEsc, 7, 10), kListHighlightAttr) << "Drive 00 stays highlighted";
    EXPECT_EQ(e2e::AttrAt(listAtEsc, 7, 12), 0x30);
}

TEST(Survey, TwoControllersGiveEightEntriesInTheWideLayout)
{
    const e2e::Run run = e2e::RunHdvx({Machine("two-controllers"), Keys({"ESC", "ENTER"}), {}, {}, {}});
    ASSERT_FALSE(run.ranOutOfKeys) << run.waitingAt;
    const e2e::Cells& list = run.screensAtKeys.at(2);
    // The configuration window is eleven rows high: rows 7 to 17.
    EXPECT_NE(e2e::RowText(list, 7).find("HDD System Configuration"), std::string::npos);
    ExpectShown(list, 2, 17, "\xC0");
    ExpectShown(list, 79, 17, "\xD9");
    // Six entries show, the seventh and eighth are scrolled away.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(e2e::TextAt(list, 5, 10 + i, 11), "  Drive 0" + std::to_string(i) + ":") << i;
    }
    EXPECT_EQ(e2e::TextAt(list, 5, 16, 11), std::string(11, ' '));
    // The message area moved one column right and two rows down.
    ExpectShown(list, 13, 19, "1 KORVANE HDD(s) and 1 HDD(s) (Other Supplier)");
    ExpectShown(list, 13, 20, "are connected to your system.");
    ExpectShown(list, 13, 22, "The test result will be saved automatically.");
    EXPECT_EQ(e2e::AttrAt(list, 15, 19), 0x24);
    EXPECT_EQ(e2e::AttrAt(list, 22, 21), 0x24);
    EXPECT_EQ(e2e::AttrAt(list, 13, 20) >> 4, 2) << "green area";
    EXPECT_EQ(e2e::AttrAt(list, 11, 20) >> 4, 2) << "the area begins at column 11";
    EXPECT_NE(e2e::AttrAt(list, 10, 20) >> 4, 2) << "the area begins at column 11";

    // Down to the last entry scrolls it into the sixth row.
    const e2e::Run scrolled =
        e2e::RunHdvx({Machine("two-controllers"), Keys({"PGDN", "ESC", "ENTER"}), {}, {}, {}});
    ASSERT_FALSE(scrolled.ranOutOfKeys) << scrolled.waitingAt;
    const e2e::Cells& bottom = scrolled.screensAtKeys.at(3);
    ExpectShown(bottom, 5, 14, "  Drive 06: HDD (Other Supplier)");
    ExpectShown(bottom, 5, 15, "  Drive 07: None");
    EXPECT_EQ(e2e::AttrAt(bottom, 7, 15), kListHighlightAttr);
}

void ExpectNoDriveWarning(const e2e::Run& run)
{
    ASSERT_FALSE(run.ranOutOfKeys) << run.waitingAt;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.stdoutText, kThankYou);
    const e2e::Cells& warning = run.screensAtKeys.at(2);
    EXPECT_NE(e2e::RowText(warning, 6).find("W A R N I N G"), std::string::npos);
    ExpectShown(warning, 13, 7, "No Hard Disk Drive has been identified in your system.");
    EXPECT_EQ(e2e::AttrAt(warning, 13, 9), 0x74);
    ExpectShown(warning, 13, 17, "   confirm the appropriate jumper setting for the HDD.");
    EXPECT_EQ(e2e::AttrAt(warning, 13, 17), 0x71);
    ExpectShown(warning, 13, 22, "persists, it is possible that the HDD itself is faulty.");
    ExpectShown(warning, 2, 25, "Press any key to exit.");
    EXPECT_EQ(run.blocksHeldAtReturn, 0u);
}

// A PC without any controller reaches the same screen.
TEST(Survey, NoDriveShowsTheWarningAndAnyKeyEnds)
{
    for (const char* machine : {"empty", "no-pci"}) {
        SCOPED_TRACE(machine);
        ExpectNoDriveWarning(e2e::RunHdvx({Machine(machine), Keys({"ENTER"}), {}, {}, {}}));
    }
}

TEST(Survey, MakerNameIsComparedCaseSensitively)
{
    // Six drives begin with "KORVANE", whether their family is supported or
    // not; the lower-case maker name and ORIONDISK are other suppliers.
    const e2e::Run run = e2e::RunHdvx({Machine("families"), Keys({"PGDN", "ESC", "ENTER"}), {}, {}, {}});
    ASSERT_FALSE(run.ranOutOfKeys) << run.waitingAt;
    const e2e::Cells& list = run.screensAtKeys.at(2);
    ExpectShown(list, 13, 19, "6 KORVANE HDD(s) and 2 HDD(s) (Other Supplier)");
    const e2e::Cells& bottom = run.screensAtKeys.at(3);
    ExpectShown(bottom, 5, 12, "  Drive 04: KORVANE KG80160SA");
    EXPECT_EQ(e2e::TextAt(bottom, 5, 13, 33), "  Drive 05: HDD (Other Supplier) ");
    EXPECT_EQ(e2e::TextAt(bottom, 5, 14, 33), "  Drive 06: HDD (Other Supplier) ");
    ExpectShown(bottom, 5, 15, "  Drive 07: KORVANE KF70200SA");
    EXPECT_EQ(run.exitCode, 0);
}

TEST(Survey, DriveWhoseErrorInformationFailsIsListedAsNone)
{
    const e2e::Run run = e2e::RunHdvx({Machine("error-info-fails"), Keys({"ESC", "ENTER"}), {}, {}, {}});
    ASSERT_FALSE(run.ranOutOfKeys) << run.waitingAt;
    const e2e::Cells& list = run.screensAtKeys.at(2);
    EXPECT_EQ(e2e::TextAt(list, 5, 10, 70), "  Drive 00: None" + std::string(54, ' '));
    ExpectShown(list, 5, 12, "  Drive 02: KORVANE KE60320SX");
    ExpectShown(list, 13, 18, "1 KORVANE HDD(s) and 0 HDD(s) (Other Supplier)");
    EXPECT_EQ(run.exitCode, 0);
}

TEST(Survey, EscThenNoReturnsToTheListWithTheFirstEntryHighlighted)
{
    for (const char* no : {"ESC", "RIGHT ENTER"}) {
        const e2e::Run run =
            e2e::RunHdvx({Machine("default"), Keys({"DOWN", "ESC", no, "ESC", "ENTER"}), {}, {}, {}});
        ASSERT_FALSE(run.ranOutOfKeys) << run.waitingAt;
        EXPECT_EQ(run.exitCode, 0);
        const e2e::Cells& question = run.screensAtKeys.at(4);
        EXPECT_TRUE(e2e::ScreenHas(question, "Are you sure you want to quit?")) << no;
        const e2e::Cells& again = run.screensAtKeys.back();
        EXPECT_TRUE(e2e::ScreenHas(again, "Are you sure you want to quit?")) << no;
        const std::size_t listAgain = run.screensAtKeys.size() - 2;
        const e2e::Cells& list = run.screensAtKeys.at(listAgain);
        EXPECT_EQ(e2e::AttrAt(list, 7, 10), kListHighlightAttr) << no;
        EXPECT_EQ(e2e::AttrAt(list, 7, 11), 0x30) << no;
    }
}

// F10 and Yes while drive 0 is identified: the survey goes on and lists the
// drive with its own identity.
TEST(Survey, F10DuringTheSurveyIsIgnored)
{
    const e2e::Run run =
        e2e::RunHdvx({Machine("default"),
                      "@t=1 SPACE @t=2 ENTER @cmd=1 F10 ENTER @t=1000 ESC @t=2000 ENTER",
                      {},
                      {},
                      {}});
    ASSERT_FALSE(run.ranOutOfKeys) << run.waitingAt;
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.screensAtKeys.size(), 6u);
    EXPECT_TRUE(e2e::ScreenHas(run.screensAtKeys[3], "Are you sure you want to quit?"));
    const e2e::Cells& list = run.screensAtKeys[4];
    ExpectShown(list, 5, 10, "  Drive 00: KORVANE KD50080AT");
    ExpectShown(list, 5, 12, "  Drive 02: HDD (Other Supplier)");
    ExpectShown(list, 13, 18, "1 KORVANE HDD(s) and 1 HDD(s) (Other Supplier)");
}

TEST(Survey, DrivesThatCannotBeTestedAreRefused)
{
    // Drive 01 is a KORVANE drive of an unknown family, 02 another supplier's,
    // 03 empty; each refusal goes back to the list.
    const e2e::Run run = e2e::RunHdvx({Machine("refusals"),
                                       Keys({"DOWN", "ENTER", "ENTER", "DOWN DOWN", "ENTER", "ENTER",
                                             "DOWN DOWN DOWN", "ENTER", "ENTER", "ESC", "ENTER"}),
                                       {},
                                       {},
                                       {}});
    ASSERT_FALSE(run.ranOutOfKeys) << run.waitingAt;
    const e2e::Cells& unsupported = run.screensAtKeys.at(4);
    ExpectShown(unsupported, 15, 13, " Cannot perform test on non-supported KORVANE HDD ");
    ExpectShown(unsupported, 15, 14, " PLEASE SEARCH FOR A NEW VERSION OF HDVX PROGRAM  ");
    EXPECT_EQ(e2e::AttrAt(unsupported, 15, 13), 0x4E);
    EXPECT_NE(e2e::RowText(unsupported, 11).find("ERROR"), std::string::npos);
    EXPECT_TRUE(e2e::ScreenHas(run.screensAtKeys.at(8), " Cannot perform test on NON-KORVANE HDD! "));
    EXPECT_TRUE(e2e::ScreenHas(run.screensAtKeys.at(13), " There is no HDD present! "));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.Log({0, 0, 1}, 0xA0).empty());
}

TEST(Survey, LockedDriveIsRefusedAndNothingIsRecorded)
{
    const e2e::Run run =
        e2e::RunHdvx({Machine("locked"), Keys({"ENTER", "ENTER", "ESC", "ENTER"}), {}, {}, {}});
    ASSERT_FALSE(run.ranOutOfKeys) << run.waitingAt;
    const e2e::Cells& refusal = run.screensAtKeys.at(3);
    ExpectShown(refusal, 15, 13, " This drive is in the security locked mode,");
    ExpectShown(refusal, 15, 14, " Please unlock the drive, disable security, and");
    ExpectShown(refusal, 15, 15, " continue diagnostic testing.");
    EXPECT_EQ(e2e::AttrAt(refusal, 15, 15), 0x4E);
    const e2e::Cells& list = run.screensAtKeys.at(4);
    ExpectShown(list, 59, 10, "N/A      N/A");
    EXPECT_TRUE(run.Log({0, 0, 0}, 0xA0).empty());
    EXPECT_EQ(run.exitCode, 0);
}

TEST(Survey, MemoryFailuresEndWithCode1AndReleaseEverything)
{
    // Blocks in order: data-in buffer, data-out buffer, drive table, line
    // buffers, list entries.
    for (int failing = 1; failing <= 5; ++failing) {
        std::string json = Machine("clean");
        json.insert(json.rfind('}'),
                    ", \"heap\": {\"failAllocation\": " + std::to_string(failing) + "}");
        const e2e::Run run = e2e::RunHdvx({json, "@t=1 SPACE @t=2 ENTER", {}, {}, {}});
        ASSERT_FALSE(run.ranOutOfKeys) << "allocation " << failing << ": " << run.waitingAt;
        EXPECT_EQ(run.exitCode, 1) << failing;
        EXPECT_EQ(run.stdoutText, "Insufficient Memory for HDVX program.\n") << failing;
        EXPECT_EQ(run.blocksHeldAtReturn, 0u) << failing;
        EXPECT_EQ(run.machine->AllocationCount(), static_cast<uint64_t>(failing)) << failing;
    }
}

// The whole screens of the windows, painted from their drawing rules: every
// cell, character and attribute, so that a wrong frame, size, shadow or
// colour shows. Rows 1 to 5 (the title banner) come from the first screen.

constexpr uint8_t kRed = 4;
constexpr uint8_t kYellow = 14;
constexpr uint8_t kGreen = 2;
constexpr uint8_t kGrey = 7;

e2e::ExpectedScreen BannerWithDesktop(const e2e::Run& run)
{
    e2e::ExpectedScreen expected(run.screensAtKeys.at(0));
    expected.DesktopAndStatusLine();
    return expected;
}

// The red, double-framed ERROR windows of the refusals: the lines at column
// 15 in yellow on red and an OK button.
e2e::ExpectedScreen RefusalWindow(const e2e::Cells& list, int height,
                                  const std::vector<std::string>& lines)
{
    e2e::ExpectedScreen expected(list);
    expected.Window({13, 11, 54, height, kRed, 2, kYellow, true, kYellow, "ERROR"});
    for (std::size_t i = 0; i < lines.size(); ++i) {
        expected.Text(15, 13 + static_cast<int>(i), 0x4E, lines[i]);
    }
    expected.Button({35, 11 + height - 3, kGreen, 0, kRed, kYellow, 38, "OK", true});
    return expected;
}

// The message box of a refusal: as wide as its message, OK only.
e2e::ExpectedScreen RefusalBox(const e2e::Cells& list, const std::string& message)
{
    const int length = static_cast<int>(message.size());
    const int x = 39 - length / 2;
    e2e::ExpectedScreen expected(list);
    expected.Window({x, 10, length + 4, 7, kRed, 2, kYellow, true, kYellow, "ERROR"});
    expected.Text(length <= 30 ? 41 - length / 2 : x + 2, 12, 0x4F, message);
    expected.Button({37, 14, kGreen, 0, kRed, kYellow, 40, "OK", true});
    return expected;
}

TEST(WholeScreen, NoDriveWarning)
{
    const e2e::Run run = e2e::RunHdvx({Machine("empty"), Keys({"ENTER"}), {}, {}, {}});
    ASSERT_FALSE(run.ranOutOfKeys) << run.waitingAt;
    e2e::ExpectedScreen expected(run.screensAtKeys.at(0));
    expected.Window({1, 6, 80, 20, kGrey, 0, 0, false, 0, "", false, 9});
    expected.Window({5, 6, 72, 18, kGrey, 1, 8, false, 8, "W A R N I N G"});
    expected.Window({.x = 1, .y = 25, .width = 80, .height = 1, .background = kGrey});
    const std::vector<std::pair<uint8_t, std::string>> lines = {
        {0x70, "No Hard Disk Drive has been identified in your system."},
        {0x70, "The following are the possible causes:"},
        {0x74, "- HDD POWER CABLE IS NOT PROPERLY ATTACHED TO THE HDD"},
        {0x71, "  (After turning off the power to the system, please"},
        {0x71, "   check the HDD power cable.)"},
        {0x74, "- HDD INTERFACE CABLE IS NOT PROPERLY ATTACHED TO THE HDD"},
        {0x71, "  (After turning off the power to the system, please"},
        {0x71, "   check the HDD interface cable.)"},
        {0x74, "- HDD MASTER-SLAVE SETTING IS INCORRECT"},
        {0x71, "  (After turning off the power to the system, please"},
        {0x71, "   confirm the appropriate jumper setting for the HDD."},
        {0x70, ""},
        {0x70, "Please power down your PC system, check the above items,"},
        {0x70, "and then restart the program."},
        {0x70, "If after checking the possible causes, the problem still"},
        {0x70, "persists, it is possible that the HDD itself is faulty."},
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        expected.Text(13, 7 + static_cast<int>(i), lines[i].first, lines[i].second);
    }
    expected.Text(2, 25, 0x74, "Press any key to exit.");
    EXPECT_TRUE(e2e::SameScreen(run.screensAtKeys.at(2), expected.cells()));
}

TEST(WholeScreen, RefusalsAndTheQuitQuestion)
{
    const e2e::Run run = e2e::RunHdvx({Machine("refusals"),
                                       Keys({"DOWN", "ENTER", "ENTER", "DOWN DOWN", "ENTER", "ENTER",
                                             "DOWN DOWN DOWN", "ENTER", "ENTER", "ESC", "ENTER"}),
                                       {},
                                       {},
                                       {}});
    ASSERT_FALSE(run.ranOutOfKeys) << run.waitingAt;
    ASSERT_EQ(run.screensAtKeys.size(), 16u);
    EXPECT_TRUE(e2e::SameScreen(run.screensAtKeys[4],
                                RefusalWindow(run.screensAtKeys[3], 8,
                                              {" Cannot perform test on non-supported KORVANE HDD ",
                                               " PLEASE SEARCH FOR A NEW VERSION OF HDVX PROGRAM  "})
                                    .cells()))
        << "unsupported model";
    EXPECT_TRUE(e2e::SameScreen(
        run.screensAtKeys[8],
        RefusalBox(run.screensAtKeys[7], " Cannot perform test on NON-KORVANE HDD! ").cells()))
        << "another supplier's drive";
    EXPECT_TRUE(e2e::SameScreen(run.screensAtKeys[13],
                                RefusalBox(run.screensAtKeys[12], " There is no HDD present! ").cells()))
        << "no drive";

    e2e::ExpectedScreen quit = BannerWithDesktop(run);
    quit.Text(2, 25, 0x74, "ENTER");
    quit.Text(8, 25, 0x70, "Yes");
    quit.Text(15, 25, 0x74, "ESC");
    quit.Text(19, 25, 0x70, "No");
    quit.Window({.x = 24,
                 .y = 10,
                 .width = 34,
                 .height = 7,
                 .background = kGrey,
                 .frame = 2,
                 .frameColour = kYellow,
                 .shadow = true});
    quit.Text(26, 12, 0x71, "Are you sure you want to quit?");
    quit.Button({31, 14, kGreen, 0, kGrey, kYellow, 33, "Yes", true});
    quit.Button({42, 14, kGreen, 0, kGrey, kYellow, 45, "No", false});
    EXPECT_TRUE(e2e::SameScreen(run.screensAtKeys[15], quit.cells())) << "quit question";
}

TEST(WholeScreen, SecurityLockWindow)
{
    const e2e::Run run =
        e2e::RunHdvx({Machine("locked"), Keys({"ENTER", "ENTER", "ESC", "ENTER"}), {}, {}, {}});
    ASSERT_FALSE(run.ranOutOfKeys) << run.waitingAt;
    EXPECT_TRUE(e2e::SameScreen(run.screensAtKeys.at(3),
                                RefusalWindow(run.screensAtKeys.at(2), 9,
                                              {" This drive is in the security locked mode,",
                                               " Please unlock the drive, disable security, and",
                                               " continue diagnostic testing."})
                                    .cells()));
}

}  // namespace
