// The interactive test flow and the automatic mode end to end: one table of
// scenarios, each a machine, the user's keys and HDVX's arguments, with the
// exit code, the notices the user saw, the drive's line in the list and the
// test record left on the drive.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "record/record_decoder.h"
#include "tests/e2e/e2e_pc.h"

namespace {

// Compared whole with the standard output of interactive runs, so a line more or less fails the
// test too.
const std::string kThankYou =
    "Thank you for using HDVX.\n"
    "Please remove DOS diskette from the PC and turn the power off.\n";
// Expected from automatic runs that end with exit code 246; with other exit codes an automatic run
// must print nothing.
const std::string kNoMemory = "Insufficient Memory for HDVX program.\n";

// The second number selects the channel: the drive at secondary master is {0, 1, 0} in the last
// test.
const sim::DrivePlace kPrimaryMaster{0, 0, 0};
// The log address under which a run's test record is looked up, both on the tested drive and on
// one that must have stayed untouched.
constexpr uint8_t kRecordLog = 0xA0;
// Rows and columns here count from 1, as in the painted screens. The notice's title stands on row
// 8 and its message lines run down from row 10.
constexpr int kTitleRow = 8;
constexpr int kTextColumn = 15;
constexpr int kFirstLineRow = 10;
// Row 14 is the fifth message line (10 + 4), where OfferLines puts "   minutes.". Moving that line
// in the list means changing this row too.
constexpr int kMinutesRow = 14;
constexpr int kFrameColumn = 12;
constexpr uint8_t kNoticeBackground = 7;
// Black on the notice's light grey. Titles and frames share the background 7 but take the notice's
// own colour in front.
constexpr uint8_t kNoticeText = 0x70;
constexpr int kStatusColumn = 59;
constexpr int kDriveZeroRow = 10;
constexpr uint8_t kIdentifyDevice = 0xEC;
constexpr uint8_t kReadSectors = 0x20;
// The upper bound for choosing a bad sector: SectorOfARandomRead takes a read only when all of its
// 64 sectors lie below this one.
constexpr uint32_t kOuterAreaSectors = 307200;

std::string MachineJson(const std::string& name)
{
    // An unknown name is reported here but the empty string is still returned, because
    // googletest's ASSERT macros need a function returning void. The lines naming the missing
    // machine therefore come first among the failures that follow.
    const std::string builtin = e2e::BuiltinMachine(name);
    EXPECT_FALSE(builtin.empty()) << "no built-in machine named " << name;
    return builtin;
}

// The machine of the setup whose drive at primary master fails from its
// nth IDENTIFY DEVICE on.
std::string WithFailingIdentify(const e2e::Setup& setup, int n)
{
    // The place of the nth IDENTIFY DEVICE depends on the whole setup, so keys and arguments must
    // be final before this is called. A result of 0 means that the run has fewer than n of them,
    // which usually calls for a new count in the scenario.
    const uint32_t command = e2e::NthCommand(
        setup, kPrimaryMaster, n,
        [](const sim::IdeCommandEvent& event) { return event.regs.command == kIdentifyDevice; });
    EXPECT_NE(command, 0u) << "the run identifies the drive " << n << " times";
    return e2e::WithDeviceFaultAt(setup.machineJson, command);
}

// Title and frame in the notice's colour, the message lines from row 10 and
// the detail line written over one of them.
struct Notice {
    // Searched for anywhere in the title row, so a scenario needs no column for it.
    std::string title;
    // The foreground colour alone; ExpectNotices adds the background, so kRed (4) is expected on
    // the screen as 0x74.
    uint8_t colour = 0;
    // Compared from column 15 on, one line per row. Blanks at the end of a line count: they demand
    // that those cells are blank on the screen.
    std::vector<std::string> lines;
    // A row of the screen, not an index into the lines: 12 is the third line. 0 means there is no
    // detail. The line on the same row is checked as well, so it has to be the beginning of the
    // detail, as "Error Code  : " is of "Error Code  : A10151".
    int detailRow = 0;
    std::string detail;
    // The offer of the COMPREHENSIVE TEST: the estimate stands on row 14.
    bool minutes = false;
};

constexpr uint8_t kRed = 4;
constexpr uint8_t kGreen = 2;
constexpr uint8_t kDarkGrey = 8;

// One bad block in the record: its sector and whether it was restored, 0 or 1. The order in the
// list matters, as entries are compared index by index.
struct Entry {
    uint32_t lba;
    uint8_t restored;
};

// What the log must decode to. In the scenarios the verdict is 0 with the codes 0xA000 and 0xB000,
// 1 with 0xA1xx and 0xB1xx, and 2 with the codes that begin with D or E.
struct Record {
    uint16_t code;
    uint8_t verdict;
    // Not the number of entries. A block restored after the QUICK TEST stays in the entries but no
    // longer counts: with {100000, 1} and {4000000, 0} the count is 1 while two entries are
    // expected.
    uint8_t badBlocks;
    std::vector<Entry> entries;
};

// The table names its fields, but the single tests further down fill this struct by position. A
// new field in the middle would shift their values, so it belongs at the end with a default.
struct Scenario {
    std::string name;
    // The name of a built-in machine when the scenario goes through MakeSetup. The tests that
    // change a machine first put its JSON text here and build the setup themselves.
    std::string machine;
    // An empty list stands for the interactive mode; MakeSetup and the tests decide by it which
    // key script and which checks apply.
    std::vector<std::string> arguments;
    // One key for each screen that waits, as a rule: the first ENTER starts the test and each
    // notice takes one more. A clean drive with the offer declined has two notices and so ENTER,
    // ESC, ENTER before the quit keys.
    std::vector<std::string> keys;
    int exitCode;
    // In the order in which they are answered. An empty list demands that no notice waited for a
    // key at all, which is what automatic runs are held to.
    std::vector<Notice> notices;
    // Status and code in the list after the test; empty for automatic runs.
    std::string listStatus;
    // The record on the drive; none when nothing may have been written.
    std::optional<Record> record;
    // The nth SMART WRITE LOG of the run fails; 0 for none.
    int failingLogWrite = 0;
    // The drive fails from its nth IDENTIFY DEVICE on; 0 for never.
    int failingIdentify = 0;
};

// It must be defined above the notices that copy it, since objects in one source file are
// initialised from top to bottom. The blanks at the end are part of what is compared.
const std::string kUseLine = "You can now use your KORVANE KD51040AT   ";

// The two offers differ in the first line alone. The fifth line keeps the blanks the program
// starts from, but its row is left out of the line comparison because the estimate overwrites
// them; IsMinutesLine checks it instead.
std::vector<std::string> OfferLines(const std::string& first)
{
    return {first,
            "It is recommended that the COMPREHENSIVE TEST be",
            "performed next.  This will perform a sequential",
            "Read scan of the entire HDD and it will take around",
            "   minutes.",
            "Do you want to perform the COMPREHENSIVE TEST ?"};
}
// "Error Code  : " is the third line here and so stands on row 10 + 2 = 12, the detail row that
// QuickFailed and ComprehensiveFailed give. Adding a line above it means raising that number.
std::vector<std::string> FailedLines(const std::string& first)
{
    return {first, "An Error was detected on the HDD.",
            "Error Code  : ", "Please contact Korvane Customer Service", "for repair."};
}
// The code follows directly on the first line here, on row 11 instead of 12. That is why the bad
// block notices have another detail row than the failures.
std::vector<std::string> BadBlockLines(const std::string& first)
{
    return {first,
            "Error Code  : ",
            "It is possible to restore these bad blocks",
            "to good blocks.  However, any data saved in these",
            "bad blocks will be removed.",
            "Do you want to proceed ?"};
}

// No detail row, but the minutes flag is set: of the estimate only the form is checked, so a
// change in the test's expected duration does not break the scenarios.
const Notice kOffer{"P A S S", kGreen, OfferLines("The drive passed the QUICK TEST.                 "),
                    0,         "",     true};
// Takes the place of kOffer when the QUICK TEST's bad block was restored just before.
const Notice kOfferRestored{
    "P A S S", kGreen, OfferLines("All of the Bad Blocks were successfully restored."), 0, "", true};
const Notice kQuickOnly{
    "P A S S",
    kGreen,
    {"The drive passed the QUICK TEST.", "Only the QUICK TEST was performed for this HDD.",
     "No Error was detected on the HDD."},
    0,
    ""};
// After a restoration the line that the drive passed the QUICK TEST is gone. With two lines, row
// 12 must be blank, so kQuickOnly with its third line on that row would not be taken for this
// notice.
const Notice kQuickOnlyRestored{
    "P A S S",
    kGreen,
    {"Only the QUICK TEST was performed for this HDD.", "No Error was detected on the HDD."},
    0,
    ""};
// Follows a declined restoration, whichever of the two tests found the bad blocks.
const Notice kDeclined{
    "W A R N I N G",
    kDarkGrey,
    {"It is recommended to reinstall the system.", "The HDD will be usable after reinstallation",
     "of the system.", "If you wish to repair the HDD, please contact", "the Korvane Customer Service."},
    0,
    ""};
// Shown when a restoration was accepted but a block stayed bad. There is no code in it; the code
// is checked in the list's line and in the record.
const Notice kNotRestored{"F A I L",
                          kRed,
                          {"Some Bad Blocks were not successfully restored.",
                           "Please contact Korvane Customer Service", "for repair."},
                          0,
                          ""};

// The code is passed in because its first letter follows the state the run had reached: A and B
// after the tests, D and E after their restorations. Two lines stand above the code, so it is on
// row 12 here as well.
Notice SaveFailed(const std::string& code)
{
    return {"F A I L",
            kRed,
            {"There was an error in saving the log", "file to the HDD.",
             "Error Code  : ", "Please contact Korvane Customer Service", "for repair."},
            12,
            "Error Code  : " + code};
}
// The first line is filled with blanks, so text left behind after the shorter sentence would be
// noticed.
Notice QuickFailed(const std::string& code)
{
    return {"F A I L", kRed, FailedLines("The drive did not pass the QUICK TEST.        "), 12,
            "Error Code  : " + code};
}
Notice ComprehensiveFailed(const std::string& code)
{
    return {"F A I L", kRed, FailedLines("The drive did not pass the COMPREHENSIVE TEST."), 12,
            "Error Code  : " + code};
}
// Expected for a single bad block in the QUICK TEST. Two blocks give QuickFailed in the scenarios,
// with no offer to restore them.
Notice QuickBadBlock(const std::string& code)
{
    return {"W A R N I N G", kDarkGrey,
            BadBlockLines("A few Bad Blocks were detected during QUICK TEST.    "), 11,
            "Error Code  : " + code};
}
// The COMPREHENSIVE TEST offers restoration for three bad blocks in the scenarios, while five end
// in ComprehensiveFailed. So does one block when the QUICK TEST had already had one restored.
Notice ComprehensiveBadBlocks(const std::string& code)
{
    return {"W A R N I N G", kDarkGrey,
            BadBlockLines("A few Bad Blocks were detected in COMPREHENSIVE TEST."), 11,
            "Error Code  : " + code};
}
// The model line is written over "You can now use your " on row 14, the fifth line. That line and
// the detail are both compared, the first as the beginning of the second.
const Notice kComprehensivePassed{
    "P A S S",
    kGreen,
    {"The drive passed the COMPREHENSIVE TEST.", "Both the QUICK TEST and COMPREHENSIVE TEST have",
     "finished successfully.", "No Error was detected on the HDD.", "You can now use your "},
    14,
    kUseLine};
// As the notice above but without the line that no error was detected, because the QUICK TEST had
// a block restored. The model line moves up to row 13 with it.
const Notice kComprehensivePassedRestored{
    "P A S S",
    kGreen,
    {"The drive passed the COMPREHENSIVE TEST.", "Both the QUICK TEST and COMPREHENSIVE TEST have",
     "finished successfully.", "You can now use your "},
    13,
    kUseLine};
// For blocks restored after the COMPREHENSIVE TEST itself; with four lines its detail row is 13
// too.
const Notice kComprehensiveRestored{"P A S S",
                                    kGreen,
                                    {"All of the Bad Blocks were successfully restored.",
                                     "Both the QUICK TEST and COMPREHENSIVE TEST have",
                                     "finished successfully.", "You can now use your "},
                                    13,
                                    kUseLine};

// Quit from the list: ESC, then Yes.
const std::vector<std::string> kQuit = {"ESC", "ENTER"};

// Appends the two quit keys, so Keys({"ENTER", "ENTER"}) gives ENTER, ENTER, ESC, ENTER. The tests
// count on this ending: they read the list from the screen at the last key but one.
std::vector<std::string> Keys(std::vector<std::string> keys, bool quit = true)
{
    if (quit) {
        keys.insert(keys.end(), kQuit.begin(), kQuit.end());
    }
    return keys;
}

const std::vector<std::string> kInteractive = {};
// S alone stops after the QUICK TEST, so a clean run leaves 0xA000. With C added, a clean run goes
// on and leaves 0xB000.
const std::vector<std::string> kQuick = {"S"};
const std::vector<std::string> kBoth = {"S", "C"};

// During the QUICK TEST, and during the COMPREHENSIVE TEST after a QUICK
// TEST of the 4 GB drives: F10, then Yes.
const std::string kAbortQuick = "@cmd=2000 F10 ENTER";
// The number has to fall after the QUICK TEST's record is written and before the COMPREHENSIVE
// TEST ends. The scenarios show it: this abort leaves the record 0xA000, while the one at 2000
// leaves none. If the tests come to send more or fewer commands, both numbers may need to move.
const std::string kAbortComprehensive = "@cmd=12000 F10 ENTER";

// The list shows the record's code as four hexadecimal digits and two more characters: 0xD202
// appears as D20251. The two part when saving fails, as the list then has a code such as B19851
// while the drive keeps the earlier record. In automatic runs that fail a test, the exit code is
// the low byte of the code: 0xA131 gives 0x31 = 49, 0xA199 gives 153. A record that cannot be
// saved gives 152 = 0x98, the same byte as in A198.
std::vector<Scenario> Scenarios()
{
    // Spares the rows without bad blocks an empty pair of braces, and makes plain that no entry is
    // expected, which ExpectRecord does check.
    const std::vector<Entry> none;
    // The exit codes from 240 up belong to automatic runs that ended without a test result. They
    // go with no record, except 244: there the QUICK TEST had finished and its record stays.
    // Interactive runs end with 0 even when the drive fails, so for them the notices, the list and
    // the record carry the outcome.
    return {
        // Interactive: every code of the flow.
        {.name = "clean, offer declined",
         .machine = "clean",
         .arguments = kInteractive,
         .keys = Keys({"ENTER", "ESC", "ENTER"}),
         .exitCode = 0,
         .notices = {kOffer, kQuickOnly},
         .listStatus = "PASS     A00051",
         .record = Record{0xA000, 0, 0, none}},
        {.name = "clean, both tests",
         .machine = "clean",
         .arguments = kInteractive,
         .keys = Keys({"ENTER", "ENTER", "ENTER"}),
         .exitCode = 0,
         .notices = {kOffer, kComprehensivePassed},
         .listStatus = "PASS     B00051",
         .record = Record{0xB000, 0, 0, none}},
        {.name = "one bad block, restoration declined",
         .machine = "bad-block-outer",
         .arguments = kInteractive,
         .keys = Keys({"ENTER", "ESC", "ENTER"}),
         .exitCode = 0,
         .notices = {QuickBadBlock("D20251"), kDeclined},
         .listStatus = "DONE     D20251",
         .record = Record{0xD202, 2, 1, {{100000, 0}}}},
        {.name = "one bad block restored, offer declined",
         .machine = "bad-block-outer",
         .arguments = kInteractive,
         .keys = Keys({"ENTER", "ENTER", "ESC", "ENTER"}),
         .exitCode = 0,
         .notices = {QuickBadBlock("D20251"), kOfferRestored, kQuickOnlyRestored},
         .listStatus = "DONE     D01051",
         .record = Record{0xD010, 2, 0, {{100000, 1}}}},
        {.name = "one bad block restored, then a clean COMPREHENSIVE TEST",
         .machine = "bad-block-outer",
         .arguments = kInteractive,
         .keys = Keys({"ENTER", "ENTER", "ENTER", "ENTER"}),
         .exitCode = 0,
         .notices = {QuickBadBlock("D20251"), kOfferRestored, kComprehensivePassedRestored},
         .listStatus = "PASS     B00051",
         .record = Record{0xB000, 0, 0, {{100000, 1}}}},
        // The second run starts from a cleared state: its offer, its status
        // word and its code replace the first run's.
        {.name = "one bad block restored, then the drive tested again",
         .machine = "bad-block-outer",
         .arguments = kInteractive,
         .keys = Keys({"ENTER", "ENTER", "ESC", "ENTER", "ENTER", "ESC", "ENTER"}),
         .exitCode = 0,
         .notices = {QuickBadBlock("D20251"), kOfferRestored, kQuickOnlyRestored, kOffer, kQuickOnly},
         .listStatus = "PASS     A00051 ",
         .record = Record{0xA000, 0, 0, none}},
        {.name = "two bad blocks",
         .machine = "bad-blocks-outer-2",
         .arguments = kInteractive,
         .keys = Keys({"ENTER", "ENTER"}),
         .exitCode = 0,
         .notices = {QuickFailed("A10151")},
         .listStatus = "FAIL     A10151",
         .record = Record{0xA101, 1, 2, {{100000, 0}, {200000, 0}}}},
        {.name = "a bad block in each test",
         .machine = "bad-block-quick-and-comp",
         .arguments = kInteractive,
         .keys = Keys({"ENTER", "ENTER", "ENTER", "ENTER"}),
         .exitCode = 0,
         .notices = {QuickBadBlock("D20251"), kOfferRestored, ComprehensiveFailed("B10151")},
         .listStatus = "FAIL     B10151",
         .record = Record{0xB101, 1, 1, {{100000, 1}, {4000000, 0}}}},
        {.name = "three bad blocks in the COMPREHENSIVE TEST, restored",
         .machine = "bad-blocks-comp-3",
         .arguments = kInteractive,
         .keys = Keys({"ENTER", "ENTER", "ENTER", "ENTER"}),
         .exitCode = 0,
         .notices = {kOffer, ComprehensiveBadBlocks("E20251"), kComprehensiveRestored},
         .listStatus = "DONE     E01051",
         .record = Record{0xE010, 2, 0, {{3000000, 1}, {4000000, 1}, {5000000, 1}}}},
        {.name = "three bad blocks in the COMPREHENSIVE TEST, restoration declined",
         .machine = "bad-blocks-comp-3",
         .arguments = kInteractive,
         .keys = Keys({"ENTER", "ENTER", "ESC", "ENTER"}),
         .exitCode = 0,
         .notices = {kOffer, ComprehensiveBadBlocks("E20251"), kDeclined},
         .listStatus = "DONE     E20251",
         .record = Record{0xE202, 2, 3, {{3000000, 0}, {4000000, 0}, {5000000, 0}}}},
        {.name = "five bad blocks in the COMPREHENSIVE TEST",
         .machine = "bad-blocks-comp-5",
         .arguments = kInteractive,
         .keys = Keys({"ENTER", "ENTER", "ENTER"}),
         .exitCode = 0,
         .notices = {kOffer, ComprehensiveFailed("B10151")},
         .listStatus = "FAIL     B10151",
         .record =
             Record{
                 0xB101, 1, 5, {{3000000, 0}, {4000000, 0}, {5000000, 0}, {6000000, 0}, {7000000, 0}}}},
        {.name = "QUICK TEST bad block stays bad",
         .machine = "stays-bad-outer",
         .arguments = kInteractive,
         .keys = Keys({"ENTER", "ENTER", "ENTER"}),
         .exitCode = 0,
         .notices = {QuickBadBlock("D20251"), kNotRestored},
         .listStatus = "DONE     D11151",
         .record = Record{0xD111, 2, 1, {{100000, 0}}}},
        {.name = "COMPREHENSIVE TEST bad block stays bad",
         .machine = "stays-bad-comp",
         .arguments = kInteractive,
         .keys = Keys({"ENTER", "ENTER", "ENTER", "ENTER"}),
         .exitCode = 0,
         .notices = {kOffer, ComprehensiveBadBlocks("E20251"), kNotRestored},
         .listStatus = "DONE     E11151",
         .record = Record{0xE111, 2, 1, {{4000000, 0}}}},
        {.name = "record cannot be saved after the QUICK TEST",
         .machine = "log-unwritable",
         .arguments = kInteractive,
         .keys = Keys({"ENTER", "ENTER"}),
         .exitCode = 0,
         .notices = {SaveFailed("A19851")},
         .listStatus = "FAIL     A19851",
         .record = Record{0xA000, 0, 0, none}},
        {.name = "record cannot be saved after the restoration",
         .machine = "bad-block-outer",
         .arguments = kInteractive,
         .keys = Keys({"ENTER", "ENTER", "ESC", "ENTER", "ENTER"}),
         .exitCode = 0,
         .notices = {QuickBadBlock("D20251"), kOfferRestored, kQuickOnlyRestored, SaveFailed("D19851")},
         .listStatus = "DONE     D19851",
         .record = Record{0xD202, 2, 1, {{100000, 0}}},
         .failingLogWrite = 2},
        {.name = "record cannot be saved after a failed restoration",
         .machine = "stays-bad-outer",
         .arguments = kInteractive,
         .keys = Keys({"ENTER", "ENTER", "ENTER", "ENTER"}),
         .exitCode = 0,
         .notices = {QuickBadBlock("D20251"), kNotRestored, SaveFailed("D19851")},
         .listStatus = "DONE     D19851",
         .record = Record{0xD202, 2, 1, {{100000, 0}}},
         .failingLogWrite = 2},
        {.name = "record cannot be saved after the COMPREHENSIVE TEST",
         .machine = "clean",
         .arguments = kInteractive,
         .keys = Keys({"ENTER", "ENTER", "ENTER"}),
         .exitCode = 0,
         .notices = {kOffer, SaveFailed("B19851")},
         .listStatus = "FAIL     B19851",
         .record = Record{0xA000, 0, 0, none},
         .failingLogWrite = 2},
        {.name = "record cannot be saved after the COMPREHENSIVE TEST's restoration",
         .machine = "bad-blocks-comp-3",
         .arguments = kInteractive,
         .keys = Keys({"ENTER", "ENTER", "ENTER", "ENTER", "ENTER"}),
         .exitCode = 0,
         .notices = {kOffer, ComprehensiveBadBlocks("E20251"), kComprehensiveRestored,
                     SaveFailed("E19851")},
         .listStatus = "DONE     E19851",
         .record = Record{0xE202, 2, 3, {{3000000, 0}, {4000000, 0}, {5000000, 0}}},
         .failingLogWrite = 3},
        {.name = "record cannot be saved after the COMPREHENSIVE TEST's failed restoration",
         .machine = "stays-bad-comp",
         .arguments = kInteractive,
         .keys = Keys({"ENTER", "ENTER", "ENTER", "ENTER", "ENTER"}),
         .exitCode = 0,
         .notices = {kOffer, ComprehensiveBadBlocks("E20251"), kNotRestored, SaveFailed("E19851")},
         .listStatus = "DONE     E19851",
         .record = Record{0xE202, 2, 1, {{4000000, 0}}},
         .failingLogWrite = 3},
        {.name = "SMART threshold exceeded",
         .machine = "smart-threshold-exceeded",
         .arguments = kInteractive,
         .keys = Keys({"ENTER", "ENTER"}),
         .exitCode = 0,
         .notices = {QuickFailed("A10651")},
         .listStatus = "FAIL     A10651",
         .record = Record{0xA106, 1, 0, none}},
        {.name = "SMART threshold exceeded at the Post-SMART Check",
         .machine = "smart-exceeded-post-quick",
         .arguments = kInteractive,
         .keys = Keys({"ENTER", "ENTER"}),
         .exitCode = 0,
         .notices = {QuickFailed("A10751")},
         .listStatus = "FAIL     A10751",
         .record = Record{0xA107, 1, 0, none}},
        {.name = "attribute at its threshold",
         .machine = "smart-attribute-at-threshold",
         .arguments = kInteractive,
         .keys = Keys({"ENTER", "ENTER"}),
         .exitCode = 0,
         .notices = {QuickFailed("A13181")},
         .listStatus = "FAIL     A13181",
         .record = Record{0xA131, 1, 0, none}},
        {.name = "buffer mismatch",
         .machine = "buffer-mismatch",
         .arguments = kInteractive,
         .keys = Keys({"ENTER", "ENTER"}),
         .exitCode = 0,
         .notices = {QuickFailed("A10851")},
         .listStatus = "FAIL     A10851",
         .record = Record{0xA108, 1, 0, none}},
        // The error information's unreadable sector keeps READ BUFFER as a bad
        // block (LBA 0 as the drive returned it), so the mismatch's class stands.
        {.name = "buffer mismatch with a sense reported",
         .machine = "buffer-mismatch-with-sense",
         .arguments = kInteractive,
         .keys = Keys({"ENTER", "ENTER"}),
         .exitCode = 0,
         .notices = {QuickFailed("A10351")},
         .listStatus = "FAIL     A10351",
         .record = Record{0xA103, 1, 1, {{0, 0}}}},
        {.name = "command timeout",
         .machine = "timeout",
         .arguments = kInteractive,
         .keys = Keys({"ENTER", "ENTER"}),
         .exitCode = 0,
         .notices = {QuickFailed("A10451")},
         .listStatus = "FAIL     A10451",
         .record = Record{0xA104, 1, 0, none}},
        {.name = "hardware error",
         .machine = "hardware-error",
         .arguments = kInteractive,
         .keys = Keys({"ENTER", "ENTER"}),
         .exitCode = 0,
         .notices = {QuickFailed("A10551")},
         .listStatus = "FAIL     A10551",
         .record = Record{0xA105, 1, 0, none}},
        {.name = "hardware error in the COMPREHENSIVE TEST",
         .machine = "hardware-error-comp",
         .arguments = kInteractive,
         .keys = Keys({"ENTER", "ENTER", "ENTER"}),
         .exitCode = 0,
         .notices = {kOffer, ComprehensiveFailed("B10551")},
         .listStatus = "FAIL     B10551",
         .record = Record{0xB105, 1, 0, none}},
        {.name = "error-information command fails",
         .machine = "error-info-fails-in-test",
         .arguments = kInteractive,
         .keys = Keys({"ENTER", "ENTER"}),
         .exitCode = 0,
         .notices = {QuickFailed("A19951")},
         .listStatus = "FAIL     A19951",
         .record = Record{0xA199, 1, 0, none}},
        {.name = "drive hangs during the test",
         .machine = "hangs-in-test",
         .arguments = kInteractive,
         .keys = Keys({"ENTER", "ENTER"}),
         .exitCode = 0,
         .notices = {SaveFailed("A19851")},
         .listStatus = "FAIL     A19851",
         .record = std::nullopt},
        // The drive answered the survey and stops before its test: it is
        // not tested with what is known of another drive.
        {.name = "drive stops answering before its test",
         .machine = "clean",
         .arguments = kInteractive,
         .keys = Keys({"ENTER", "ENTER"}),
         .exitCode = 0,
         .notices = {QuickFailed("A10451")},
         .listStatus = "FAIL     A10451",
         .record = std::nullopt,
         .failingLogWrite = 0,
         .failingIdentify = 2},
        {.name = "F10 during the QUICK TEST",
         .machine = "clean",
         .arguments = kInteractive,
         .keys = Keys({"ENTER", kAbortQuick}),
         .exitCode = 0,
         .notices = {},
         .listStatus = "N/A      N/A",
         .record = std::nullopt},
        {.name = "F10 during the COMPREHENSIVE TEST keeps the QUICK TEST's record",
         .machine = "clean",
         .arguments = kInteractive,
         .keys = Keys({"ENTER", "ENTER", kAbortComprehensive}),
         .exitCode = 0,
         .notices = {kOffer},
         .listStatus = "PASS     A00051",
         .record = Record{0xA000, 0, 0, none}},

        // Automatic mode: every exit code.
        {.name = "S, clean",
         .machine = "clean",
         .arguments = kQuick,
         .keys = {},
         .exitCode = 0,
         .notices = {},
         .listStatus = "",
         .record = Record{0xA000, 0, 0, none}},
        {.name = "S C, clean",
         .machine = "clean",
         .arguments = kBoth,
         .keys = {},
         .exitCode = 0,
         .notices = {},
         .listStatus = "",
         .record = Record{0xB000, 0, 0, none}},
        {.name = "S, one bad block",
         .machine = "bad-block-outer",
         .arguments = kQuick,
         .keys = {},
         .exitCode = 1,
         .notices = {},
         .listStatus = "",
         .record = Record{0xA101, 1, 1, {{100000, 0}}}},
        {.name = "S C, one bad block: no COMPREHENSIVE TEST",
         .machine = "bad-block-outer",
         .arguments = kBoth,
         .keys = {},
         .exitCode = 1,
         .notices = {},
         .listStatus = "",
         .record = Record{0xA101, 1, 1, {{100000, 0}}}},
        {.name = "S C, three bad blocks in the COMPREHENSIVE TEST",
         .machine = "bad-blocks-comp-3",
         .arguments = kBoth,
         .keys = {},
         .exitCode = 1,
         .notices = {},
         .listStatus = "",
         .record = Record{0xB101, 1, 3, {{3000000, 0}, {4000000, 0}, {5000000, 0}}}},
        {.name = "S, command timeout",
         .machine = "timeout",
         .arguments = kQuick,
         .keys = {},
         .exitCode = 4,
         .notices = {},
         .listStatus = "",
         .record = Record{0xA104, 1, 0, none}},
        {.name = "S, hardware error",
         .machine = "hardware-error",
         .arguments = kQuick,
         .keys = {},
         .exitCode = 5,
         .notices = {},
         .listStatus = "",
         .record = Record{0xA105, 1, 0, none}},
        {.name = "S C, hardware error in the COMPREHENSIVE TEST",
         .machine = "hardware-error-comp",
         .arguments = kBoth,
         .keys = {},
         .exitCode = 5,
         .notices = {},
         .listStatus = "",
         .record = Record{0xB105, 1, 0, none}},
        {.name = "S, SMART threshold exceeded",
         .machine = "smart-threshold-exceeded",
         .arguments = kQuick,
         .keys = {},
         .exitCode = 6,
         .notices = {},
         .listStatus = "",
         .record = Record{0xA106, 1, 0, none}},
        {.name = "S, buffer mismatch",
         .machine = "buffer-mismatch",
         .arguments = kQuick,
         .keys = {},
         .exitCode = 8,
         .notices = {},
         .listStatus = "",
         .record = Record{0xA108, 1, 0, none}},
        {.name = "S, buffer mismatch with a sense reported",
         .machine = "buffer-mismatch-with-sense",
         .arguments = kQuick,
         .keys = {},
         .exitCode = 3,
         .notices = {},
         .listStatus = "",
         .record = Record{0xA103, 1, 1, {{0, 0}}}},
        {.name = "S, SMART threshold exceeded at the Post-SMART Check",
         .machine = "smart-exceeded-post-quick",
         .arguments = kQuick,
         .keys = {},
         .exitCode = 7,
         .notices = {},
         .listStatus = "",
         .record = Record{0xA107, 1, 0, none}},
        {.name = "S, attribute at its threshold",
         .machine = "smart-attribute-at-threshold",
         .arguments = kQuick,
         .keys = {},
         .exitCode = 49,
         .notices = {},
         .listStatus = "",
         .record = Record{0xA131, 1, 0, none}},
        {.name = "S, error-information command fails",
         .machine = "error-info-fails-in-test",
         .arguments = kQuick,
         .keys = {},
         .exitCode = 153,
         .notices = {},
         .listStatus = "",
         .record = Record{0xA199, 1, 0, none}},
        {.name = "S, record cannot be saved",
         .machine = "log-unwritable",
         .arguments = kQuick,
         .keys = {},
         .exitCode = 152,
         .notices = {},
         .listStatus = "",
         .record = Record{0xA000, 0, 0, none}},
        {.name = "S C, record cannot be saved after the COMPREHENSIVE TEST",
         .machine = "clean",
         .arguments = kBoth,
         .keys = {},
         .exitCode = 152,
         .notices = {},
         .listStatus = "",
         .record = Record{0xA000, 0, 0, none},
         .failingLogWrite = 2},
        {.name = "S, drive hangs during the test",
         .machine = "hangs-in-test",
         .arguments = kQuick,
         .keys = {},
         .exitCode = 152,
         .notices = {},
         .listStatus = "",
         .record = std::nullopt},
        {.name = "S, non-legacy controller",
         .machine = "intel-native",
         .arguments = kQuick,
         .keys = {},
         .exitCode = 240,
         .notices = {},
         .listStatus = "",
         .record = std::nullopt},
        {.name = "S, no controller at all",
         .machine = "no-pci",
         .arguments = kQuick,
         .keys = {},
         .exitCode = 240,
         .notices = {},
         .listStatus = "",
         .record = std::nullopt},
        {.name = "S, a drive whose error-information command fails is still tested",
         .machine = "refine-error-info-fails",
         .arguments = kQuick,
         .keys = {},
         .exitCode = 0,
         .notices = {},
         .listStatus = "",
         .record = std::nullopt},
        {.name = "S, drive never ready after the reset",
         .machine = "hung",
         .arguments = kQuick,
         .keys = {},
         .exitCode = 240,
         .notices = {},
         .listStatus = "",
         .record = std::nullopt},
        {.name = "S, slave-only drive is never tested",
         .machine = "slave-only",
         .arguments = kQuick,
         .keys = {},
         .exitCode = 240,
         .notices = {},
         .listStatus = "",
         .record = std::nullopt},
        {.name = "S, another supplier's drive",
         .machine = "other-supplier",
         .arguments = kQuick,
         .keys = {},
         .exitCode = 241,
         .notices = {},
         .listStatus = "",
         .record = std::nullopt},
        {.name = "S, unsupported KORVANE model",
         .machine = "unsupported-korvane",
         .arguments = kQuick,
         .keys = {},
         .exitCode = 242,
         .notices = {},
         .listStatus = "",
         .record = std::nullopt},
        {.name = "S C, a drive larger than 32-bit LBAs reach is never tested",
         .machine = "beyond-32-bit-lba",
         .arguments = kBoth,
         .keys = {},
         .exitCode = 242,
         .notices = {},
         .listStatus = "",
         .record = std::nullopt},
        {.name = "S, F10 during the QUICK TEST",
         .machine = "clean",
         .arguments = kQuick,
         .keys = {kAbortQuick},
         .exitCode = 243,
         .notices = {},
         .listStatus = "",
         .record = std::nullopt},
        {.name = "S C, F10 during the COMPREHENSIVE TEST keeps the QUICK TEST's record",
         .machine = "clean",
         .arguments = kBoth,
         .keys = {kAbortComprehensive},
         .exitCode = 244,
         .notices = {},
         .listStatus = "",
         .record = Record{0xA000, 0, 0, none}},
        {.name = "S, no memory",
         .machine = "no-memory",
         .arguments = kQuick,
         .keys = {},
         .exitCode = 246,
         .notices = {},
         .listStatus = "",
         .record = std::nullopt},
        {.name = "S, a locked drive is tested",
         .machine = "locked",
         .arguments = kQuick,
         .keys = {},
         .exitCode = 0,
         .notices = {},
         .listStatus = "",
         .record = Record{0xA000, 0, 0, none}},
    };
}

// Picks the notices out of the screens at which a key was awaited; the list and the questions
// there have none of the three titles on row 8. A notice with a new title must be added here, or
// it would be left out of the count.
bool IsNotice(const e2e::Cells& cells)
{
    const std::string title = e2e::RowText(cells, kTitleRow);
    return title.find("P A S S") != std::string::npos || title.find("F A I L") != std::string::npos ||
           title.find("W A R N I N G") != std::string::npos;
}

// The estimate written over the three leading blanks of "   minutes.": one
// to three digits, no leading zero, left-aligned.
bool IsMinutesLine(const std::string& line)
{
    // "12 minutes." has two digits, so one blank must follow before "minutes."; "7  minutes."
    // needs two and "120minutes." none. A line without a digit gives 0 and a line of digits alone
    // gives npos, and both are refused. The length test must stay in front, since 3 - digits would
    // wrap around for a larger number.
    const std::size_t digits = line.find_first_not_of("0123456789");
    return digits >= 1 && digits <= 3 && line[0] != '0' &&
           line.substr(digits) == std::string(3 - digits, ' ') + "minutes.";
}

// Compares the notices by position, so a wrong order fails as well as a wrong text.
void ExpectNotices(const Scenario& scenario, const e2e::Run& run)
{
    // Pointers into the run's own screens, valid while the caller keeps the run.
    std::vector<const e2e::Cells*> shown;
    for (const e2e::Cells& cells : run.screensAtKeys) {
        if (IsNotice(cells)) {
            shown.push_back(&cells);
        }
    }
    // The loop below indexes both lists with one counter, so it must not start when their lengths
    // differ. ASSERT leaves this function but not the test, so the record is still checked
    // afterwards.
    ASSERT_EQ(shown.size(), scenario.notices.size()) << "notices answered";
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const Notice& expected = scenario.notices[i];
        const e2e::Cells& cells = *shown[i];
        const std::string titleRow = e2e::RowText(cells, kTitleRow);
        const std::size_t title = titleRow.find(expected.title);
        ASSERT_NE(title, std::string::npos) << "notice " << i << ": " << titleRow;
        const uint8_t colour = static_cast<uint8_t>(kNoticeBackground << 4 | expected.colour);
        // find counts from 0 and the screen's columns from 1, hence the one added.
        EXPECT_EQ(e2e::AttrAt(cells, static_cast<int>(title) + 1, kTitleRow), colour)
            << "notice " << i << " title";
        // One cell of the left border, beside the first message line, stands for the whole frame.
        EXPECT_EQ(e2e::AttrAt(cells, kFrameColumn, kFirstLineRow), colour) << "notice " << i << " frame";
        for (std::size_t line = 0; line < expected.lines.size(); ++line) {
            const int row = kFirstLineRow + static_cast<int>(line);
            // The row holds digits that the expected line does not have; it is checked on its own
            // after the loop.
            if (expected.minutes && row == kMinutesRow) {
                continue;
            }
            // Reads as many cells as the expected line has, so text after its end goes unnoticed
            // unless the line was given with blanks at its end.
            EXPECT_EQ(e2e::TextAt(cells, kTextColumn, row, expected.lines[line].size()),
                      expected.lines[line])
                << "notice " << i << " line " << line;
            EXPECT_EQ(e2e::AttrAt(cells, kTextColumn, row), kNoticeText)
                << "notice " << i << " line " << line;
        }
        // A notice that begins with the same lines but has one more would pass the loop. After
        // kQuickOnly's three lines, for instance, row 13 must be blank over 50 columns.
        EXPECT_EQ(
            e2e::TextAt(cells, kTextColumn, kFirstLineRow + static_cast<int>(expected.lines.size()), 50),
            std::string(50, ' '))
            << "notice " << i << ": no line after the set";
        if (expected.detailRow != 0) {
            // The blank added at the end makes sure that the code stops there and no further
            // character follows it.
            EXPECT_EQ(e2e::TextAt(cells, kTextColumn, expected.detailRow, expected.detail.size() + 1),
                      expected.detail + " ")
                << "notice " << i;
        }
        if (expected.minutes) {
            // Eleven cells are three places for the number and the eight characters of "minutes.".
            const std::string minutes = e2e::TextAt(cells, kTextColumn, kMinutesRow, 11);
            EXPECT_TRUE(IsMinutesLine(minutes)) << "notice " << i << ": [" << minutes << "]";
        }
    }
}

// Looks at the log as the drive holds it after the run, apart from what the screens said about it.
void ExpectRecord(const Scenario& scenario, const e2e::Run& run)
{
    const std::vector<uint8_t> log = run.Log(kPrimaryMaster, kRecordLog);
    if (!scenario.record) {
        // An empty log stands for a record that was not written, and there is nothing to decode
        // then.
        EXPECT_TRUE(log.empty()) << "no record may have been written";
        return;
    }
    const Record& expected = *scenario.record;
    const record::RecordDecode decode = record::DecodeRecord(log);
    // A log that cannot be decoded has no fields worth comparing, so the check stops here.
    ASSERT_EQ(decode.status, record::DecodeStatus::kDecoded);
    const record::DecodedRecord& rec = decode.record;
    EXPECT_EQ(rec.resultCode, expected.code) << std::hex << "code " << rec.resultCode;
    EXPECT_EQ(rec.badBlockCount, expected.badBlocks) << "bad blocks of the last test";
    EXPECT_EQ(rec.verdict, expected.verdict) << "verdict";
    // Must hold before the loop, which indexes the decoded entries by the number of expected ones.
    ASSERT_EQ(rec.entryCount, expected.entries.size()) << "entries";
    for (std::size_t i = 0; i < expected.entries.size(); ++i) {
        EXPECT_EQ(rec.entries[i].lba, expected.entries[i].lba) << "entry " << i;
        // The table gives 0 or 1 while the record is compared as a truth value, hence the
        // conversion.
        EXPECT_EQ(rec.entries[i].restored, expected.entries[i].restored != 0)
            << "entry " << i << " restored";
    }
    // The first byte after the entries in use: with two entries, two entry sizes past the start of
    // the array. From there up to the fill field the raw bytes must be 0, which shows leftovers of
    // an earlier test that the decoded record, ending at its entry count, would not.
    const std::size_t unused =
        offsetof(record::TestRecord, entries) + expected.entries.size() * sizeof(record::BadBlockEntry);
    const std::size_t fill = offsetof(record::TestRecord, fill);
    EXPECT_TRUE(std::all_of(log.begin() + static_cast<std::ptrdiff_t>(unused),
                            log.begin() + static_cast<std::ptrdiff_t>(fill),
                            [](uint8_t b) { return b == 0; }))
        << "unused entries are zero";
}

// Turns a table row into a setup. The faults come last because the command at which each one
// strikes is looked up with the keys, the arguments and the machine already in place.
e2e::Setup MakeSetup(const Scenario& scenario)
{
    const bool interactive = scenario.arguments.empty();
    e2e::Setup setup{MachineJson(scenario.machine),
                     e2e::KeyScript(interactive, scenario.keys),
                     scenario.arguments,
                     {},
                     {}};
    if (scenario.failingLogWrite != 0) {
        // With a clean drive and both tests, the first write saves 0xA000 and the second one is
        // made to fail. The drive then still holds 0xA000 while the user sees B19851. A result of
        // 0 means that the run does not write that often.
        const uint32_t command = e2e::NthLogWrite(setup, kPrimaryMaster, scenario.failingLogWrite);
        EXPECT_NE(command, 0u) << "the run writes the record " << scenario.failingLogWrite << " times";
        setup.machineJson = e2e::WithDeviceFaultAt(setup.machineJson, command);
    }
    if (scenario.failingIdentify != 0) {
        // The lookup uses the setup as it stands now, with a log fault from the step above
        // included if the scenario has one.
        setup.machineJson = WithFailingIdentify(setup, scenario.failingIdentify);
    }
    return setup;
}

// Found by googletest through the namespace of Scenario; without it a failure would print the
// parameter as raw bytes.
void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

// Carries no state of its own; it ties the table to the test below, which runs once for each row.
class FlowScenario : public ::testing::TestWithParam<Scenario> {};

TEST_P(FlowScenario, EndsWithItsCodeNoticesListLineAndRecord)
{
    const Scenario& scenario = GetParam();
    const e2e::Run run = e2e::RunHdvx(MakeSetup(scenario));
    // Comes first because a run that stopped for want of a key has neither a meaningful exit code
    // nor its last screens. The message tells at which screen it waited.
    ASSERT_FALSE(run.ranOutOfKeys) << "waiting at: " << run.waitingAt;
    EXPECT_EQ(run.exitCode, scenario.exitCode);
    const bool interactive = scenario.arguments.empty();
    if (interactive) {
        EXPECT_EQ(run.stdoutText, kThankYou);
        // Guards the index two from the end on the next line.
        ASSERT_GE(run.screensAtKeys.size(), 2u);
        // The last two keys are the ESC and ENTER added by Keys. The last screen is the question
        // whether to quit, and the one before it is the list at the moment of ESC, with the
        // results in place.
        const e2e::Cells& list = run.screensAtKeys[run.screensAtKeys.size() - 2];
        // Reads just as many characters as the scenario gives, so a status with a blank at its end
        // also checks that the code stops there.
        EXPECT_EQ(e2e::TextAt(list, kStatusColumn, kDriveZeroRow, scenario.listStatus.size()),
                  scenario.listStatus)
            << e2e::RowText(list, kDriveZeroRow);
    } else {
        // Automatic runs report through the exit code and must keep quiet, except for the message
        // that memory is short.
        EXPECT_EQ(run.stdoutText, scenario.exitCode == 246 ? kNoMemory : "");
    }
    ExpectNotices(scenario, run);
    ExpectRecord(scenario, run);
    EXPECT_EQ(run.blocksHeldAtReturn, 0u) << "every block released";
}

// Googletest accepts letters, digits and underscores in these names, so "S C, clean" becomes
// "S_C__clean". The names must also be unique, so two scenarios must differ in more than their
// punctuation.
std::string ScenarioName(const ::testing::TestParamInfo<Scenario>& info)
{
    std::string name;
    for (const char c : info.param.name) {
        // The conversion to unsigned char is required: isalnum is undefined for negative values,
        // which a plain char can have.
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Flows, FlowScenario, ::testing::ValuesIn(Scenarios()), ScenarioName);

// The first sector in the outer area that a random read of the run covers;
// 0 when no read covers one.
uint32_t SectorOfARandomRead(const std::vector<uint32_t>& reads)
{
    for (const uint32_t lba : reads) {
        // Takes the middle of the first fitting read, so 1000 gives 1032. The highest start
        // accepted is 307136. A sector found this way is at least 32, which leaves 0 free to mean
        // that there was none.
        if (lba + 64 <= kOuterAreaSectors) return lba + 32;
    }
    return 0;
}

// A run together with the first sectors of its READ SECTORS commands, in the order they were sent.
struct ReadsOfARun {
    e2e::Run run;
    std::vector<uint32_t> reads;
};

// Takes the setup by value, as it puts its own prepare function into it and the caller's copy must
// stay usable for the next run.
ReadsOfARun RunRecordingReads(e2e::Setup setup)
{
    // Shared with the observer, which the machine may hold longer than one block of this function
    // lasts.
    auto reads = std::make_shared<std::vector<uint32_t>>();
    setup.prepare = [reads](sim::SimMachine& machine) {
        machine.SetCommandObserver([reads](const sim::DrivePlace&, const sim::IdeCommandEvent& event) {
            const sim::AtaCmdRegs& r = event.regs;
            // READ VERIFY is passed over, so the list holds the reads that transfer data and not
            // the commands of a verifying scan.
            if (r.command == kReadSectors) {
                // Puts the 28-bit address together; its top four bits are the low half of the
                // device register. Device 0xE1 with 0x02, 0x03 and 0x04 in the others gives
                // 0x01020304.
                reads->push_back(uint32_t{r.device & 0x0Fu} << 24 | uint32_t{r.lbaHigh} << 16 |
                                 uint32_t{r.lbaMid} << 8 | r.lbaLow);
            }
        });
    };
    ReadsOfARun result{e2e::RunHdvx(setup), {}};
    // Copied after the run, when the observer has filled the list.
    result.reads = *reads;
    return result;
}

std::string WithBadSector(const std::string& json, uint32_t lba)
{
    nlohmann::json machine = nlohmann::json::parse(json);
    // The braces give an array holding one object with the sector's lba; one pair fewer would make
    // it a plain object. Any sector list the machine had is replaced.
    machine["controllers"][0]["primary"]["master"]["faults"]["sectors"] = {{{"lba", lba}}};
    return machine.dump();
}

// One bad sector that the outer scan keeps and a random read of the seek
// test meets again. The reads depend on the seconds at which the seek test
// starts, so the sector is taken from the reads of a run like the one that
// follows, until a read does cover it.
ReadsOfARun RunWithASectorMetTwice(const Scenario& scenario, uint32_t& bad)
{
    // The sector used is handed back through bad, as the caller needs it for the expected record.
    e2e::Setup setup = MakeSetup(scenario);
    const std::string clean = setup.machineJson;
    // The first run has no bad sector and serves to learn which sectors are read.
    ReadsOfARun result = RunRecordingReads(setup);
    // Each round takes a sector from the run before, makes it bad and runs again. As the random
    // reads may differ from run to run, the new run can miss the sector; then its own reads supply
    // the next candidate. That makes at most four runs.
    for (int attempt = 0; attempt < 3; ++attempt) {
        bad = SectorOfARandomRead(result.reads);
        EXPECT_NE(bad, 0u) << "no read in the outer area";
        // Starts from the unchanged machine, so there is one bad sector however many rounds it
        // takes.
        setup.machineJson = WithBadSector(clean, bad);
        result = RunRecordingReads(setup);
        for (const uint32_t lba : result.reads) {
            // A read covers 64 sectors from its first: one at 1000 reaches 1063 and so meets
            // sector 1032, but not 1064.
            if (lba <= bad && bad < lba + 64) return result;
        }
    }
    // The last run is returned all the same, so the caller's checks still report on it.
    ADD_FAILURE() << "no random read met the bad sector";
    return result;
}

TEST(BadSectorMetTwice, IsOneBadBlockInBothModes)
{
    // The interactive keys fit a clean drive too: ESC declines the offer there and the restoration
    // here, and ENTER answers the notice after it. So the first run, without a bad sector, gets
    // through with the same keys. The entries stay empty because the sector is not known yet.
    const std::vector<Scenario> scenarios = {
        {"interactive",
         "clean",
         kInteractive,
         Keys({"ENTER", "ESC", "ENTER"}),
         0,
         {QuickBadBlock("D20251"), kDeclined},
         "DONE     D20251",
         Record{0xD202, 2, 1, {}}},
        {"automatic", "clean", kQuick, {}, 1, {}, "", Record{0xA101, 1, 1, {}}},
    };
    // A copy, since the expected entries are filled in below and the list itself is constant.
    for (Scenario scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        uint32_t bad = 0;
        const ReadsOfARun result = RunWithASectorMetTwice(scenario, bad);
        ASSERT_FALSE(result.run.ranOutOfKeys) << result.run.waitingAt;
        EXPECT_EQ(result.run.exitCode, scenario.exitCode);
        if (scenario.arguments.empty()) {
            // The list as it stood at the ESC of the quit keys, as in the table's test.
            const e2e::Cells& list = result.run.screensAtKeys[result.run.screensAtKeys.size() - 2];
            EXPECT_EQ(e2e::TextAt(list, kStatusColumn, kDriveZeroRow, scenario.listStatus.size()),
                      scenario.listStatus);
        }
        // A single entry, although both the outer scan and a random read met the sector; a second
        // one would fail the entry count. It is not restored, because the user declined and the
        // automatic mode does not ask.
        scenario.record->entries = {{bad, 0}};
        ExpectNotices(scenario, result.run);
        ExpectRecord(scenario, result.run);
    }
}

// The 48-bit forms from 0x10000000 sectors on, in both flows: READ VERIFY
// and READ SECTORS (0x40, 0x20) below, their EXT forms (0x42, 0x24) above.
TEST(AddressingForm, ChangesAbove0x0FFFFFFFSectors)
{
    // A drive size and whether the run must use the EXT commands with it.
    struct Case {
        uint32_t sectors;
        bool ext;
    };
    // The two sizes lie one sector apart. The last sector of the larger drive is 0x0FFFFFFF, which
    // would still fit in 28 bits, so it is the drive's size that decides and not the address of
    // the single command.
    for (const Case c : {Case{0x0FFFFFFF, false}, Case{0x10000000, true}}) {
        nlohmann::json machine = nlohmann::json::parse(MachineJson("clean"));
        machine["controllers"][0]["primary"]["master"]["sectorCount"] = c.sectors;
        // Set for both sizes, so that the smaller drive could take the EXT commands as well and
        // the size is the one difference.
        machine["controllers"][0]["primary"]["master"]["lba48"] = true;
        // The notices, the list's line and the record are left empty because this test looks at
        // the commands and the exit code alone.
        const Scenario interactive{
            "interactive", machine.dump(), kInteractive, Keys({"ENTER", "ESC", "ENTER"}), 0, {}, "",
            std::nullopt};
        const Scenario automatic{"automatic", machine.dump(), kQuick, {}, 0, {}, "", std::nullopt};
        for (const Scenario& scenario : {interactive, automatic}) {
            SCOPED_TRACE(std::to_string(c.sectors) + " sectors, " + scenario.name);
            // Built here and not by MakeSetup, which would take the JSON text for the name of a
            // built-in machine.
            e2e::Setup setup{scenario.machine,
                             e2e::KeyScript(scenario.arguments.empty(), scenario.keys),
                             scenario.arguments,
                             {},
                             {}};
            // New for each run, so the commands of one mode cannot hide that the other lacks them.
            // The observer keeps a reference to it, and the run ends before it goes out of scope.
            std::set<uint8_t> opcodes;
            setup.prepare = [&opcodes](sim::SimMachine& simMachine) {
                simMachine.SetCommandObserver(
                    [&opcodes](const sim::DrivePlace&, const sim::IdeCommandEvent& event) {
                        opcodes.insert(event.regs.command);
                    });
            };
            const e2e::Run run = e2e::RunHdvx(setup);
            ASSERT_FALSE(run.ranOutOfKeys) << run.waitingAt;
            EXPECT_EQ(run.exitCode, 0);
            // A set counts 0 or 1. The forms of the other size must be missing altogether, so one
            // stray 28-bit command on the larger drive is enough to fail.
            EXPECT_EQ(opcodes.count(0x40), c.ext ? 0u : 1u);
            EXPECT_EQ(opcodes.count(0x20), c.ext ? 0u : 1u);
            EXPECT_EQ(opcodes.count(0x42), c.ext ? 1u : 0u);
            EXPECT_EQ(opcodes.count(0x24), c.ext ? 1u : 0u);
        }
    }
}

// A locked drive that stops answering before its test is not tested with
// the identity of the drive the survey saw after it.
TEST(LockedDriveLost, FailsWithoutATestInsteadOfBeingTestedAsAnotherDrive)
{
    nlohmann::json machine = nlohmann::json::parse(MachineJson("locked"));
    // Borrows the clean machine's drive and puts it at secondary master. The survey thus ends on a
    // healthy drive whose identity could be mistaken for the lost one's.
    nlohmann::json other =
        nlohmann::json::parse(MachineJson("clean"))["controllers"][0]["primary"]["master"];
    machine["controllers"][0]["secondary"]["master"] = other;
    // The last two values are the failing log write, none here, and the failing IDENTIFY DEVICE.
    // With 2 the drive answers the survey's first one and is gone when its test is about to start.
    const Scenario scenario{"locked, lost",
                            machine.dump(),
                            kInteractive,
                            Keys({"ENTER", "ENTER"}),
                            0,
                            {QuickFailed("A10451")},
                            "FAIL     A10451",
                            std::nullopt,
                            0,
                            2};
    e2e::Setup setup{scenario.machine, e2e::KeyScript(true, scenario.keys), {}, {}, {}};
    // Done after the second drive is in place, since the command is looked up in a run of this
    // very machine; it is the locked drive's own second IDENTIFY DEVICE that counts.
    setup.machineJson = WithFailingIdentify(setup, scenario.failingIdentify);
    const e2e::Run run = e2e::RunHdvx(setup);
    ASSERT_FALSE(run.ranOutOfKeys) << run.waitingAt;
    ExpectNotices(scenario, run);
    // The scenario has no record, so the lost drive's log must be empty.
    ExpectRecord(scenario, run);
    // A record here would mean that the healthy drive had been tested in place of the one the user
    // chose.
    EXPECT_TRUE(run.Log({0, 1, 0}, kRecordLog).empty()) << "nothing written to the other drive";
    // Goes through the screens at which a key was awaited, the failure notice among them, and
    // looks for the heading of the test screen.
    for (const e2e::Cells& cells : run.screensAtKeys) {
        EXPECT_FALSE(e2e::ScreenHas(cells, "The following tests are being performed on the drive."))
            << "no test screen";
    }
}

}  // namespace
