// The interactive test flow and the automatic mode end to end: one table of
// scenarios, each a machine, the user's keys and HDVX's arguments, with the
// exit code, the notices the user saw, the drive's line in the list and the
// test record left on the drive.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/e2e_pc.h"

namespace {

const std::string kThankYou =
    "Thank you for using HDVX.\n"
    "Please remove DOS diskette from the PC and turn the power off.\n";
const std::string kNoMemory = "Insufficient Memory for HDVX program.\n";

const sim::DrivePlace kPrimaryMaster{0, 0, 0};
constexpr uint8_t kRecordLog = 0xA0;
constexpr int kTitleRow = 8;
constexpr int kTextColumn = 15;
constexpr int kFirstLineRow = 10;
constexpr int kMinutesRow = 14;
constexpr int kFrameColumn = 12;
constexpr uint8_t kNoticeBackground = 7;
constexpr uint8_t kNoticeText = 0x70;
constexpr int kStatusColumn = 59;
constexpr int kDriveZeroRow = 10;
constexpr uint8_t kIdentifyDevice = 0xEC;
constexpr uint8_t kReadSectors = 0x20;
constexpr uint32_t kOuterAreaSectors = 307200;

// Keys of the disclaimer (Space, then Agree); every later key waits until
// the program has long finished what came before and waits for it.
constexpr const char* kDisclaimerKeys = "@t=1 SPACE @t=2 ENTER";
constexpr int kSecondsPerKey = 1000;

std::string MachineJson(const std::string& name)
{
    const std::string builtin = e2e::BuiltinMachine(name);
    EXPECT_FALSE(builtin.empty()) << "no built-in machine named " << name;
    return builtin;
}

// A key name gets its own time; a token beginning with '@' goes in as it is.
std::string KeyScript(bool interactive, const std::vector<std::string>& keys)
{
    std::string script = interactive ? kDisclaimerKeys : "";
    int second = 0;
    for (const std::string& key : keys) {
        if (key.front() == '@') {
            script += " " + key;
        } else {
            second += kSecondsPerKey;
            script += " @t=" + std::to_string(second) + " " + key;
        }
    }
    return script;
}

// The drive at primary master stops at its nth command: aborted with DF.
std::string WithDeviceFaultAt(const std::string& json, uint32_t commandNumber)
{
    nlohmann::json machine = nlohmann::json::parse(json);
    machine["controllers"][0]["primary"]["master"]["faults"]["readiness"] = {
        {"kind", "deviceFault"}, {"trigger", "command"}, {"commandNumber", commandNumber}};
    return machine.dump();
}

// The machine of the setup whose drive at primary master fails from its
// nth IDENTIFY DEVICE on.
std::string WithFailingIdentify(const e2e::Setup& setup, int n)
{
    const uint32_t command = e2e::NthCommand(setup, kPrimaryMaster, n, [](const sim::IdeCommandEvent& event) {
        return event.regs.command == kIdentifyDevice;
    });
    EXPECT_NE(command, 0u) << "the run identifies the drive " << n << " times";
    return WithDeviceFaultAt(setup.machineJson, command);
}

// Title and frame in the notice's colour, the message lines from row 10 and
// the detail line written over one of them.
struct Notice {
    std::string title;
    uint8_t colour = 0;
    std::vector<std::string> lines;
    int detailRow = 0;
    std::string detail;
    // The offer of the COMPREHENSIVE TEST: the estimate stands on row 14.
    bool minutes = false;
};

constexpr uint8_t kRed = 4;
constexpr uint8_t kGreen = 2;
constexpr uint8_t kDarkGrey = 8;

struct Entry {
    uint32_t lba;
    uint8_t restored;
};

struct Record {
    uint16_t code;
    uint8_t verdict;
    uint8_t badBlocks;
    std::vector<Entry> entries;
};

struct Scenario {
    std::string name;
    std::string machine;
    std::vector<std::string> arguments;
    std::vector<std::string> keys;
    int exitCode;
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

const std::string kUseLine = "You can now use your KORVANE KD51040AT   ";

std::vector<std::string> OfferLines(const std::string& first)
{
    return {first,
            "It is recommended that the COMPREHENSIVE TEST be",
            "performed next.  This will perform a sequential",
            "Read scan of the entire HDD and it will take around",
            "   minutes.",
            "Do you want to perform the COMPREHENSIVE TEST ?"};
}
std::vector<std::string> FailedLines(const std::string& first)
{
    return {first, "An Error was detected on the HDD.", "Error Code  : ",
            "Please contact Korvane Customer Service", "for repair."};
}
std::vector<std::string> BadBlockLines(const std::string& first)
{
    return {first,
            "Error Code  : ",
            "It is possible to restore these bad blocks",
            "to good blocks.  However, any data saved in these",
            "bad blocks will be removed.",
            "Do you want to proceed ?"};
}

const Notice kOffer{"P A S S", kGreen, OfferLines("The drive passed the QUICK TEST.                 "), 0, "",
                    true};
const Notice kOfferRestored{"P A S S", kGreen, OfferLines("All of the Bad Blocks were successfully restored."),
                            0, "", true};
const Notice kQuickOnly{"P A S S", kGreen,
                        {"The drive passed the QUICK TEST.", "Only the QUICK TEST was performed for this HDD.",
                         "No Error was detected on the HDD."},
                        0, ""};
const Notice kQuickOnlyRestored{
    "P A S S", kGreen, {"Only the QUICK TEST was performed for this HDD.", "No Error was detected on the HDD."}, 0,
    ""};
const Notice kDeclined{"W A R N I N G", kDarkGrey,
                       {"It is recommended to reinstall the system.", "The HDD will be usable after reinstallation",
                        "of the system.", "If you wish to repair the HDD, please contact",
                        "the Korvane Customer Service."},
                       0, ""};
const Notice kNotRestored{"F A I L", kRed,
                          {"Some Bad Blocks were not successfully restored.",
                           "Please contact Korvane Customer Service", "for repair."},
                          0, ""};

Notice SaveFailed(const std::string& code)
{
    return {"F A I L", kRed,
            {"There was an error in saving the log", "file to the HDD.", "Error Code  : ",
             "Please contact Korvane Customer Service", "for repair."},
            12, "Error Code  : " + code};
}
Notice QuickFailed(const std::string& code)
{
    return {"F A I L", kRed, FailedLines("The drive did not pass the QUICK TEST.        "), 12, "Error Code  : " + code};
}
Notice ComprehensiveFailed(const std::string& code)
{
    return {"F A I L", kRed, FailedLines("The drive did not pass the COMPREHENSIVE TEST."), 12,
            "Error Code  : " + code};
}
Notice QuickBadBlock(const std::string& code)
{
    return {"W A R N I N G", kDarkGrey, BadBlockLines("A few Bad Blocks were detected during QUICK TEST.    "), 11,
            "Error Code  : " + code};
}
Notice ComprehensiveBadBlocks(const std::string& code)
{
    return {"W A R N I N G", kDarkGrey, BadBlockLines("A few Bad Blocks were detected in COMPREHENSIVE TEST."),
            11, "Error Code  : " + code};
}
const Notice kComprehensivePassed{"P A S S", kGreen,
                                  {"The drive passed the COMPREHENSIVE TEST.",
                                   "Both the QUICK TEST and COMPREHENSIVE TEST have", "finished successfully.",
                                   "No Error was detected on the HDD.", "You can now use your "},
                                  14, kUseLine};
const Notice kComprehensivePassedRestored{"P A S S", kGreen,
                                          {"The drive passed the COMPREHENSIVE TEST.",
                                           "Both the QUICK TEST and COMPREHENSIVE TEST have",
                                           "finished successfully.", "You can now use your "},
                                          13, kUseLine};
const Notice kComprehensiveRestored{"P A S S", kGreen,
                                    {"All of the Bad Blocks were successfully restored.",
                                     "Both the QUICK TEST and COMPREHENSIVE TEST have", "finished successfully.",
                                     "You can now use your "},
                                    13, kUseLine};

// Quit from the list: ESC, then Yes.
const std::vector<std::string> kQuit = {"ESC", "ENTER"};

std::vector<std::string> Keys(std::vector<std::string> keys, bool quit = true)
{
    if (quit) {
        keys.insert(keys.end(), kQuit.begin(), kQuit.end());
    }
    return keys;
}

const std::vector<std::string> kInteractive = {};
const std::vector<std::string> kQuick = {"S"};
const std::vector<std::string> kBoth = {"S", "C"};

// During the QUICK TEST, and during the COMPREHENSIVE TEST after a QUICK
// TEST of the 4 GB drives: F10, then Yes.
const std::string kAbortQuick = "@cmd=2000 F10 ENTER";
const std::string kAbortComprehensive = "@cmd=12000 F10 ENTER";

std::vector<Scenario> Scenarios()
{
    const std::vector<Entry> none;
    return {
        // Interactive: every code of the flow.
        {"clean, offer declined", "clean", kInteractive, Keys({"ENTER", "ESC", "ENTER"}), 0,
         {kOffer, kQuickOnly}, "PASS     A00051", Record{0xA000, 0, 0, none}},
        {"clean, both tests", "clean", kInteractive, Keys({"ENTER", "ENTER", "ENTER"}), 0,
         {kOffer, kComprehensivePassed}, "PASS     B00051", Record{0xB000, 0, 0, none}},
        {"one bad block, restoration declined", "bad-block-outer", kInteractive,
         Keys({"ENTER", "ESC", "ENTER"}), 0, {QuickBadBlock("D20251"), kDeclined}, "DONE     D20251",
         Record{0xD202, 2, 1, {{100000, 0}}}},
        {"one bad block restored, offer declined", "bad-block-outer", kInteractive,
         Keys({"ENTER", "ENTER", "ESC", "ENTER"}), 0,
         {QuickBadBlock("D20251"), kOfferRestored, kQuickOnlyRestored}, "DONE     D01051",
         Record{0xD010, 2, 0, {{100000, 1}}}},
        {"one bad block restored, then a clean COMPREHENSIVE TEST", "bad-block-outer", kInteractive,
         Keys({"ENTER", "ENTER", "ENTER", "ENTER"}), 0,
         {QuickBadBlock("D20251"), kOfferRestored, kComprehensivePassedRestored}, "PASS     B00051",
         Record{0xB000, 0, 0, {{100000, 1}}}},
        // The second run starts from a cleared state: its offer, its status
        // word and its code replace the first run's.
        {"one bad block restored, then the drive tested again", "bad-block-outer", kInteractive,
         Keys({"ENTER", "ENTER", "ESC", "ENTER", "ENTER", "ESC", "ENTER"}), 0,
         {QuickBadBlock("D20251"), kOfferRestored, kQuickOnlyRestored, kOffer, kQuickOnly}, "PASS     A00051 ",
         Record{0xA000, 0, 0, none}},
        {"two bad blocks", "bad-blocks-outer-2", kInteractive, Keys({"ENTER", "ENTER"}), 0,
         {QuickFailed("A10151")}, "FAIL     A10151",
         Record{0xA101, 1, 2, {{100000, 0}, {200000, 0}}}},
        {"a bad block in each test", "bad-block-quick-and-comp", kInteractive,
         Keys({"ENTER", "ENTER", "ENTER", "ENTER"}), 0,
         {QuickBadBlock("D20251"), kOfferRestored, ComprehensiveFailed("B10151")}, "FAIL     B10151",
         Record{0xB101, 1, 1, {{100000, 1}, {4000000, 0}}}},
        {"three bad blocks in the COMPREHENSIVE TEST, restored", "bad-blocks-comp-3", kInteractive,
         Keys({"ENTER", "ENTER", "ENTER", "ENTER"}), 0,
         {kOffer, ComprehensiveBadBlocks("E20251"), kComprehensiveRestored}, "DONE     E01051",
         Record{0xE010, 2, 0, {{3000000, 1}, {4000000, 1}, {5000000, 1}}}},
        {"three bad blocks in the COMPREHENSIVE TEST, restoration declined", "bad-blocks-comp-3",
         kInteractive, Keys({"ENTER", "ENTER", "ESC", "ENTER"}), 0,
         {kOffer, ComprehensiveBadBlocks("E20251"), kDeclined}, "DONE     E20251",
         Record{0xE202, 2, 3, {{3000000, 0}, {4000000, 0}, {5000000, 0}}}},
        {"five bad blocks in the COMPREHENSIVE TEST", "bad-blocks-comp-5", kInteractive,
         Keys({"ENTER", "ENTER", "ENTER"}), 0, {kOffer, ComprehensiveFailed("B10151")},
         "FAIL     B10151",
         Record{0xB101, 1, 5, {{3000000, 0}, {4000000, 0}, {5000000, 0}, {6000000, 0}, {7000000, 0}}}},
        {"QUICK TEST bad block stays bad", "stays-bad-outer", kInteractive,
         Keys({"ENTER", "ENTER", "ENTER"}), 0, {QuickBadBlock("D20251"), kNotRestored},
         "DONE     D11151", Record{0xD111, 2, 1, {{100000, 0}}}},
        {"COMPREHENSIVE TEST bad block stays bad", "stays-bad-comp", kInteractive,
         Keys({"ENTER", "ENTER", "ENTER", "ENTER"}), 0,
         {kOffer, ComprehensiveBadBlocks("E20251"), kNotRestored}, "DONE     E11151",
         Record{0xE111, 2, 1, {{4000000, 0}}}},
        {"record cannot be saved after the QUICK TEST", "log-unwritable", kInteractive,
         Keys({"ENTER", "ENTER"}), 0, {SaveFailed("A19851")}, "FAIL     A19851",
         Record{0xA000, 0, 0, none}},
        {"record cannot be saved after the restoration", "bad-block-outer", kInteractive,
         Keys({"ENTER", "ENTER", "ESC", "ENTER", "ENTER"}), 0,
         {QuickBadBlock("D20251"), kOfferRestored, kQuickOnlyRestored, SaveFailed("D19851")},
         "DONE     D19851", Record{0xD202, 2, 1, {{100000, 0}}}, 2},
        {"record cannot be saved after a failed restoration", "stays-bad-outer", kInteractive,
         Keys({"ENTER", "ENTER", "ENTER", "ENTER"}), 0,
         {QuickBadBlock("D20251"), kNotRestored, SaveFailed("D19851")}, "DONE     D19851",
         Record{0xD202, 2, 1, {{100000, 0}}}, 2},
        {"record cannot be saved after the COMPREHENSIVE TEST", "clean", kInteractive,
         Keys({"ENTER", "ENTER", "ENTER"}), 0, {kOffer, SaveFailed("B19851")}, "FAIL     B19851",
         Record{0xA000, 0, 0, none}, 2},
        {"record cannot be saved after the COMPREHENSIVE TEST's restoration", "bad-blocks-comp-3",
         kInteractive, Keys({"ENTER", "ENTER", "ENTER", "ENTER", "ENTER"}), 0,
         {kOffer, ComprehensiveBadBlocks("E20251"), kComprehensiveRestored, SaveFailed("E19851")},
         "DONE     E19851", Record{0xE202, 2, 3, {{3000000, 0}, {4000000, 0}, {5000000, 0}}}, 3},
        {"record cannot be saved after the COMPREHENSIVE TEST's failed restoration", "stays-bad-comp",
         kInteractive, Keys({"ENTER", "ENTER", "ENTER", "ENTER", "ENTER"}), 0,
         {kOffer, ComprehensiveBadBlocks("E20251"), kNotRestored, SaveFailed("E19851")}, "DONE     E19851",
         Record{0xE202, 2, 1, {{4000000, 0}}}, 3},
        {"SMART threshold exceeded", "smart-threshold-exceeded", kInteractive, Keys({"ENTER", "ENTER"}),
         0, {QuickFailed("A10651")}, "FAIL     A10651", Record{0xA106, 1, 0, none}},
        {"SMART threshold exceeded at the Post-SMART Check", "smart-exceeded-post-quick", kInteractive,
         Keys({"ENTER", "ENTER"}), 0, {QuickFailed("A10751")}, "FAIL     A10751", Record{0xA107, 1, 0, none}},
        {"attribute at its threshold", "smart-attribute-at-threshold", kInteractive,
         Keys({"ENTER", "ENTER"}), 0, {QuickFailed("A13181")}, "FAIL     A13181",
         Record{0xA131, 1, 0, none}},
        {"buffer mismatch", "buffer-mismatch", kInteractive, Keys({"ENTER", "ENTER"}), 0,
         {QuickFailed("A10851")}, "FAIL     A10851", Record{0xA108, 1, 0, none}},
        // The error information's unreadable sector keeps READ BUFFER as a bad
        // block (LBA 0 as the drive returned it), so the mismatch's class stands.
        {"buffer mismatch with a sense reported", "buffer-mismatch-with-sense", kInteractive,
         Keys({"ENTER", "ENTER"}), 0, {QuickFailed("A10351")}, "FAIL     A10351",
         Record{0xA103, 1, 1, {{0, 0}}}},
        {"command timeout", "timeout", kInteractive, Keys({"ENTER", "ENTER"}), 0,
         {QuickFailed("A10451")}, "FAIL     A10451", Record{0xA104, 1, 0, none}},
        {"hardware error", "hardware-error", kInteractive, Keys({"ENTER", "ENTER"}), 0,
         {QuickFailed("A10551")}, "FAIL     A10551", Record{0xA105, 1, 0, none}},
        {"hardware error in the COMPREHENSIVE TEST", "hardware-error-comp", kInteractive,
         Keys({"ENTER", "ENTER", "ENTER"}), 0, {kOffer, ComprehensiveFailed("B10551")},
         "FAIL     B10551", Record{0xB105, 1, 0, none}},
        {"error-information command fails", "error-info-fails-in-test", kInteractive, Keys({"ENTER", "ENTER"}),
         0, {QuickFailed("A19951")}, "FAIL     A19951", Record{0xA199, 1, 0, none}},
        {"drive hangs during the test", "hangs-in-test", kInteractive, Keys({"ENTER", "ENTER"}), 0,
         {SaveFailed("A19851")}, "FAIL     A19851", std::nullopt},
        // The drive answered the survey and stops before its test: it is
        // not tested with what is known of another drive.
        {"drive stops answering before its test", "clean", kInteractive, Keys({"ENTER", "ENTER"}), 0,
         {QuickFailed("A10451")}, "FAIL     A10451", std::nullopt, 0, 2},
        {"F10 during the QUICK TEST", "clean", kInteractive, Keys({"ENTER", kAbortQuick}), 0, {},
         "N/A      N/A", std::nullopt},
        {"F10 during the COMPREHENSIVE TEST keeps the QUICK TEST's record", "clean", kInteractive,
         Keys({"ENTER", "ENTER", kAbortComprehensive}), 0, {kOffer}, "PASS     A00051",
         Record{0xA000, 0, 0, none}},

        // Automatic mode: every exit code.
        {"S, clean", "clean", kQuick, {}, 0, {}, "", Record{0xA000, 0, 0, none}},
        {"S C, clean", "clean", kBoth, {}, 0, {}, "", Record{0xB000, 0, 0, none}},
        {"S, one bad block", "bad-block-outer", kQuick, {}, 1, {}, "", Record{0xA101, 1, 1, {{100000, 0}}}},
        {"S C, one bad block: no COMPREHENSIVE TEST", "bad-block-outer", kBoth, {}, 1, {}, "",
         Record{0xA101, 1, 1, {{100000, 0}}}},
        {"S C, three bad blocks in the COMPREHENSIVE TEST", "bad-blocks-comp-3", kBoth, {}, 1, {}, "",
         Record{0xB101, 1, 3, {{3000000, 0}, {4000000, 0}, {5000000, 0}}}},
        {"S, command timeout", "timeout", kQuick, {}, 4, {}, "", Record{0xA104, 1, 0, none}},
        {"S, hardware error", "hardware-error", kQuick, {}, 5, {}, "", Record{0xA105, 1, 0, none}},
        {"S C, hardware error in the COMPREHENSIVE TEST", "hardware-error-comp", kBoth, {}, 5, {}, "",
         Record{0xB105, 1, 0, none}},
        {"S, SMART threshold exceeded", "smart-threshold-exceeded", kQuick, {}, 6, {}, "",
         Record{0xA106, 1, 0, none}},
        {"S, buffer mismatch", "buffer-mismatch", kQuick, {}, 8, {}, "", Record{0xA108, 1, 0, none}},
        {"S, buffer mismatch with a sense reported", "buffer-mismatch-with-sense", kQuick, {}, 3, {}, "",
         Record{0xA103, 1, 1, {{0, 0}}}},
        {"S, SMART threshold exceeded at the Post-SMART Check", "smart-exceeded-post-quick", kQuick, {}, 7, {},
         "", Record{0xA107, 1, 0, none}},
        {"S, attribute at its threshold", "smart-attribute-at-threshold", kQuick, {}, 49, {}, "",
         Record{0xA131, 1, 0, none}},
        {"S, error-information command fails", "error-info-fails-in-test", kQuick, {}, 153, {}, "",
         Record{0xA199, 1, 0, none}},
        {"S, record cannot be saved", "log-unwritable", kQuick, {}, 152, {}, "", Record{0xA000, 0, 0, none}},
        {"S C, record cannot be saved after the COMPREHENSIVE TEST", "clean", kBoth, {}, 152, {}, "",
         Record{0xA000, 0, 0, none}, 2},
        {"S, drive hangs during the test", "hangs-in-test", kQuick, {}, 152, {}, "", std::nullopt},
        {"S, non-legacy controller", "intel-native", kQuick, {}, 240, {}, "", std::nullopt},
        {"S, no controller at all", "no-pci", kQuick, {}, 240, {}, "", std::nullopt},
        {"S, a drive whose error-information command fails is still tested", "refine-error-info-fails", kQuick, {},
         0, {}, "", std::nullopt},
        {"S, drive never ready after the reset", "hung", kQuick, {}, 240, {}, "", std::nullopt},
        {"S, slave-only drive is never tested", "slave-only", kQuick, {}, 240, {}, "", std::nullopt},
        {"S, another supplier's drive", "other-supplier", kQuick, {}, 241, {}, "", std::nullopt},
        {"S, unsupported KORVANE model", "unsupported-korvane", kQuick, {}, 242, {}, "", std::nullopt},
        {"S, F10 during the QUICK TEST", "clean", kQuick, {kAbortQuick}, 243, {}, "", std::nullopt},
        {"S C, F10 during the COMPREHENSIVE TEST keeps the QUICK TEST's record", "clean", kBoth,
         {kAbortComprehensive}, 244, {}, "", Record{0xA000, 0, 0, none}},
        {"S, no memory", "no-memory", kQuick, {}, 246, {}, "", std::nullopt},
        {"S, a locked drive is tested", "locked", kQuick, {}, 0, {}, "", Record{0xA000, 0, 0, none}},
    };
}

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
    const std::size_t digits = line.find_first_not_of("0123456789");
    return digits >= 1 && digits <= 3 && line[0] != '0' &&
           line.substr(digits) == std::string(3 - digits, ' ') + "minutes.";
}

void ExpectNotices(const Scenario& scenario, const e2e::Run& run)
{
    std::vector<const e2e::Cells*> shown;
    for (const e2e::Cells& cells : run.screensAtKeys) {
        if (IsNotice(cells)) {
            shown.push_back(&cells);
        }
    }
    ASSERT_EQ(shown.size(), scenario.notices.size()) << "notices answered";
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const Notice& expected = scenario.notices[i];
        const e2e::Cells& cells = *shown[i];
        const std::string titleRow = e2e::RowText(cells, kTitleRow);
        const std::size_t title = titleRow.find(expected.title);
        ASSERT_NE(title, std::string::npos) << "notice " << i << ": " << titleRow;
        const uint8_t colour = static_cast<uint8_t>(kNoticeBackground << 4 | expected.colour);
        EXPECT_EQ(e2e::AttrAt(cells, static_cast<int>(title) + 1, kTitleRow), colour) << "notice " << i << " title";
        EXPECT_EQ(e2e::AttrAt(cells, kFrameColumn, kFirstLineRow), colour) << "notice " << i << " frame";
        for (std::size_t line = 0; line < expected.lines.size(); ++line) {
            const int row = kFirstLineRow + static_cast<int>(line);
            if (expected.minutes && row == kMinutesRow) {
                continue;
            }
            EXPECT_EQ(e2e::TextAt(cells, kTextColumn, row, expected.lines[line].size()), expected.lines[line])
                << "notice " << i << " line " << line;
            EXPECT_EQ(e2e::AttrAt(cells, kTextColumn, row), kNoticeText) << "notice " << i << " line " << line;
        }
        EXPECT_EQ(e2e::TextAt(cells, kTextColumn, kFirstLineRow + static_cast<int>(expected.lines.size()), 50),
                  std::string(50, ' '))
            << "notice " << i << ": no line after the set";
        if (expected.detailRow != 0) {
            EXPECT_EQ(e2e::TextAt(cells, kTextColumn, expected.detailRow, expected.detail.size() + 1),
                      expected.detail + " ")
                << "notice " << i;
        }
        if (expected.minutes) {
            const std::string minutes = e2e::TextAt(cells, kTextColumn, kMinutesRow, 11);
            EXPECT_TRUE(IsMinutesLine(minutes))
                << "notice " << i << ": [" << minutes << "]";
        }
    }
}

// The address the drive reported for the failed command: the returned LBA
// bytes of the entry.
uint32_t EntryLba(const std::vector<uint8_t>& log, std::size_t entry)
{
    const std::size_t at = 116 + 26 * entry;
    return uint32_t{log[at + 11]} | uint32_t{log[at + 12]} << 8 | uint32_t{log[at + 13]} << 16 |
           uint32_t{log[at + 14] & 0x0Fu} << 24;
}

void ExpectRecord(const Scenario& scenario, const e2e::Run& run)
{
    const std::vector<uint8_t> log = run.Log(kPrimaryMaster, kRecordLog);
    if (!scenario.record) {
        EXPECT_TRUE(log.empty()) << "no record may have been written";
        return;
    }
    const Record& expected = *scenario.record;
    ASSERT_GE(log.size(), 1024u);
    EXPECT_EQ(std::string(log.begin(), log.begin() + 8), "XTHDVX  ");
    EXPECT_EQ(log[81] << 8 | log[82], expected.code) << std::hex << "code " << (log[81] << 8 | log[82]);
    EXPECT_EQ(log[85], expected.badBlocks) << "bad blocks of the last test";
    EXPECT_EQ(log[86], expected.verdict) << "verdict";
    ASSERT_EQ(log[115], expected.entries.size()) << "entries";
    for (std::size_t i = 0; i < expected.entries.size(); ++i) {
        EXPECT_EQ(EntryLba(log, i), expected.entries[i].lba) << "entry " << i;
        EXPECT_EQ(log[116 + 26 * i + 8], expected.entries[i].restored) << "entry " << i << " restored";
    }
    for (std::size_t i = expected.entries.size(); i < 10; ++i) {
        EXPECT_EQ(log[116 + 26 * i], 0) << "unused entry " << i;
    }
}

e2e::Setup MakeSetup(const Scenario& scenario)
{
    const bool interactive = scenario.arguments.empty();
    e2e::Setup setup{MachineJson(scenario.machine), KeyScript(interactive, scenario.keys),
                     scenario.arguments, {}, {}};
    if (scenario.failingLogWrite != 0) {
        const uint32_t command = e2e::NthLogWrite(setup, kPrimaryMaster, scenario.failingLogWrite);
        EXPECT_NE(command, 0u) << "the run writes the record " << scenario.failingLogWrite << " times";
        setup.machineJson = WithDeviceFaultAt(setup.machineJson, command);
    }
    if (scenario.failingIdentify != 0) {
        setup.machineJson = WithFailingIdentify(setup, scenario.failingIdentify);
    }
    return setup;
}

void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

class FlowScenario : public ::testing::TestWithParam<Scenario> {};

TEST_P(FlowScenario, EndsWithItsCodeNoticesListLineAndRecord)
{
    const Scenario& scenario = GetParam();
    const e2e::Run run = e2e::RunHdvx(MakeSetup(scenario));
    ASSERT_FALSE(run.ranOutOfKeys) << "waiting at: " << run.waitingAt;
    EXPECT_EQ(run.exitCode, scenario.exitCode);
    const bool interactive = scenario.arguments.empty();
    if (interactive) {
        EXPECT_EQ(run.stdoutText, kThankYou);
        ASSERT_GE(run.screensAtKeys.size(), 2u);
        const e2e::Cells& list = run.screensAtKeys[run.screensAtKeys.size() - 2];
        EXPECT_EQ(e2e::TextAt(list, kStatusColumn, kDriveZeroRow, scenario.listStatus.size()), scenario.listStatus)
            << e2e::RowText(list, kDriveZeroRow);
    } else {
        EXPECT_EQ(run.stdoutText, scenario.exitCode == 246 ? kNoMemory : "");
    }
    ExpectNotices(scenario, run);
    ExpectRecord(scenario, run);
    EXPECT_EQ(run.blocksHeldAtReturn, 0u) << "every block released";
}

std::string ScenarioName(const ::testing::TestParamInfo<Scenario>& info)
{
    std::string name;
    for (const char c : info.param.name) {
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
        if (lba + 64 <= kOuterAreaSectors) return lba + 32;
    }
    return 0;
}

struct ReadsOfARun {
    e2e::Run run;
    std::vector<uint32_t> reads;
};

ReadsOfARun RunRecordingReads(e2e::Setup setup)
{
    auto reads = std::make_shared<std::vector<uint32_t>>();
    setup.prepare = [reads](sim::SimMachine& machine) {
        machine.SetCommandObserver([reads](const sim::DrivePlace&, const sim::IdeCommandEvent& event) {
            const AtaCmdRegs& r = event.regs;
            if (r.command == kReadSectors) {
                reads->push_back(uint32_t{r.device & 0x0Fu} << 24 | uint32_t{r.lbaHigh} << 16 |
                                 uint32_t{r.lbaMid} << 8 | r.lbaLow);
            }
        });
    };
    ReadsOfARun result{e2e::RunHdvx(setup), {}};
    result.reads = *reads;
    return result;
}

std::string WithBadSector(const std::string& json, uint32_t lba)
{
    nlohmann::json machine = nlohmann::json::parse(json);
    machine["controllers"][0]["primary"]["master"]["faults"]["sectors"] = {{{"lba", lba}}};
    return machine.dump();
}

// One bad sector that the outer scan keeps and a random read of the seek
// test meets again. The reads depend on the seconds at which the seek test
// starts, so the sector is taken from the reads of a run like the one that
// follows, until a read does cover it.
ReadsOfARun RunWithASectorMetTwice(const Scenario& scenario, uint32_t& bad)
{
    e2e::Setup setup = MakeSetup(scenario);
    const std::string clean = setup.machineJson;
    ReadsOfARun result = RunRecordingReads(setup);
    for (int attempt = 0; attempt < 3; ++attempt) {
        bad = SectorOfARandomRead(result.reads);
        EXPECT_NE(bad, 0u) << "no read in the outer area";
        setup.machineJson = WithBadSector(clean, bad);
        result = RunRecordingReads(setup);
        for (const uint32_t lba : result.reads) {
            if (lba <= bad && bad < lba + 64) return result;
        }
    }
    ADD_FAILURE() << "no random read met the bad sector";
    return result;
}

TEST(BadSectorMetTwice, IsOneBadBlockInBothModes)
{
    const std::vector<Scenario> scenarios = {
        {"interactive", "clean", kInteractive, Keys({"ENTER", "ESC", "ENTER"}), 0,
         {QuickBadBlock("D20251"), kDeclined}, "DONE     D20251", Record{0xD202, 2, 1, {}}},
        {"automatic", "clean", kQuick, {}, 1, {}, "", Record{0xA101, 1, 1, {}}},
    };
    for (Scenario scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        uint32_t bad = 0;
        const ReadsOfARun result = RunWithASectorMetTwice(scenario, bad);
        ASSERT_FALSE(result.run.ranOutOfKeys) << result.run.waitingAt;
        EXPECT_EQ(result.run.exitCode, scenario.exitCode);
        if (scenario.arguments.empty()) {
            const e2e::Cells& list = result.run.screensAtKeys[result.run.screensAtKeys.size() - 2];
            EXPECT_EQ(e2e::TextAt(list, kStatusColumn, kDriveZeroRow, scenario.listStatus.size()),
                      scenario.listStatus);
        }
        scenario.record->entries = {{bad, 0}};
        ExpectNotices(scenario, result.run);
        ExpectRecord(scenario, result.run);
    }
}

// The 48-bit forms from 0x10000000 sectors on, in both flows: READ VERIFY
// and READ SECTORS (0x40, 0x20) below, their EXT forms (0x42, 0x24) above.
TEST(AddressingForm, ChangesAbove0x0FFFFFFFSectors)
{
    struct Case {
        uint32_t sectors;
        bool ext;
    };
    for (const Case c : {Case{0x0FFFFFFF, false}, Case{0x10000000, true}}) {
        nlohmann::json machine = nlohmann::json::parse(MachineJson("clean"));
        machine["controllers"][0]["primary"]["master"]["sectorCount"] = c.sectors;
        machine["controllers"][0]["primary"]["master"]["lba48"] = true;
        const Scenario interactive{"interactive", machine.dump(), kInteractive, Keys({"ENTER", "ESC", "ENTER"}), 0,
                                   {}, "", std::nullopt};
        const Scenario automatic{"automatic", machine.dump(), kQuick, {}, 0, {}, "", std::nullopt};
        for (const Scenario& scenario : {interactive, automatic}) {
            SCOPED_TRACE(std::to_string(c.sectors) + " sectors, " + scenario.name);
            e2e::Setup setup{scenario.machine, KeyScript(scenario.arguments.empty(), scenario.keys),
                             scenario.arguments, {}, {}};
            std::set<uint8_t> opcodes;
            setup.prepare = [&opcodes](sim::SimMachine& simMachine) {
                simMachine.SetCommandObserver([&opcodes](const sim::DrivePlace&, const sim::IdeCommandEvent& event) {
                    opcodes.insert(event.regs.command);
                });
            };
            const e2e::Run run = e2e::RunHdvx(setup);
            ASSERT_FALSE(run.ranOutOfKeys) << run.waitingAt;
            EXPECT_EQ(run.exitCode, 0);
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
    nlohmann::json other = nlohmann::json::parse(MachineJson("clean"))["controllers"][0]["primary"]["master"];
    machine["controllers"][0]["secondary"]["master"] = other;
    const Scenario scenario{"locked, lost", machine.dump(), kInteractive, Keys({"ENTER", "ENTER"}), 0,
                            {QuickFailed("A10451")}, "FAIL     A10451", std::nullopt, 0, 2};
    e2e::Setup setup{scenario.machine, KeyScript(true, scenario.keys), {}, {}, {}};
    setup.machineJson = WithFailingIdentify(setup, scenario.failingIdentify);
    const e2e::Run run = e2e::RunHdvx(setup);
    ASSERT_FALSE(run.ranOutOfKeys) << run.waitingAt;
    ExpectNotices(scenario, run);
    ExpectRecord(scenario, run);
    EXPECT_TRUE(run.Log({0, 1, 0}, kRecordLog).empty()) << "nothing written to the other drive";
    for (const e2e::Cells& cells : run.screensAtKeys) {
        EXPECT_FALSE(e2e::ScreenHas(cells, "The following tests are being performed on the drive."))
            << "no test screen";
    }
}

}  // namespace
