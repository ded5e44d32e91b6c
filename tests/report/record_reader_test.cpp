// Reading a drive's record goes to the drive only with reading commands, and
// tells apart what a drive can answer.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "app/chdvx.h"
#include "report/record_reader.h"
#include "tests/support/app_pc.h"

namespace {

constexpr uint8_t kVendorLog = 0xA0;

// The opcodes, and SMART's subcommands as 0xB0 << 8 | feature.
std::set<uint16_t> CommandsSent(const support::SimPc& pc)
{
    // A set drops order and repeats: the test asks which kinds of command were sent, not how
    // often.
    std::set<uint16_t> sent;
    for (const support::Command& command : pc.commands) {
        // The feature is kept for SMART alone, where it selects the subcommand. For other commands
        // it becomes 0, so IDENTIFY is 0xEC00 whatever the register held, while SMART READ LOG is
        // 0xB0D5.
        const uint16_t feature = command.regs.command == ata::kCmdSmart ? command.regs.feature : 0;
        sent.insert(static_cast<uint16_t>(command.regs.command << 8 | feature));
    }
    return sent;
}

TEST(ReadDriveRecord, ReadsTheFamilysLogPageAndNothingElse)
{
    sim::DriveConfig drive = support::KorvaneDrive("KORVANE KD50080AT");
    // A page of 0x5A has no record signature, yet the outcome is kRead: the reader hands the bytes
    // on and leaves it to the decoder to judge them.
    std::vector<uint8_t> page(1024, 0x5A);
    drive.logPages[kVendorLog] = page;
    support::AppPc pc(drive);

    const report::DriveRecordRead read = report::ReadDriveRecord(*pc.app, 0);

    ASSERT_EQ(read.outcome, report::ReadOutcome::kRead);
    EXPECT_EQ(read.logAddress, kVendorLog);
    EXPECT_EQ(read.page, page);
    EXPECT_EQ(read.model, "KORVANE KD50080AT");
    const std::set<uint16_t> expected = {ata::kCmdIdentify << 8,
                                         ata::kCmdSmart << 8 | ata::kSmartReadLog};
    EXPECT_EQ(CommandsSent(pc), expected) << pc.Trace();
    // The drive's log must come out of the reading unchanged.
    EXPECT_EQ(pc.machine.Drives()[0].drive->ExportState().logPages[kVendorLog], page);
}

TEST(ReadDriveRecord, TellsWhyThereIsNoPage)
{
    struct Case {
        const char* what;
        support::Drive drive;
        report::ReadOutcome outcome;
    };
    sim::DriveConfig refusing = support::KorvaneDrive("KORVANE KD50080AT");
    refusing.abortedLogAddresses = {kVendorLog};
    // The cases go from no drive at all to a supported drive that refuses the read; each stops
    // with an outcome of its own.
    const Case cases[] = {
        {"no drive", std::nullopt, report::ReadOutcome::kNoDrive},
        {"another maker's drive", support::KorvaneDrive("ORIONDISK OD8000A"),
         report::ReadOutcome::kNotSupported},
        {"a family without a record", support::KorvaneDrive("KORVANE KA2040AT"),
         report::ReadOutcome::kNoRecordKept},
        {"a drive that aborts the log commands", refusing, report::ReadOutcome::kLogReadFailed},
    };
    for (const Case& c : cases) {
        support::AppPc pc(support::LegacyMachine(c.drive));
        const report::DriveRecordRead read = report::ReadDriveRecord(*pc.app, 0);
        EXPECT_EQ(read.outcome, c.outcome) << c.what;
        // The page stays empty on each of these outcomes, so no caller can take leftover bytes for
        // a record.
        EXPECT_TRUE(read.page.empty()) << c.what;
        if (c.outcome == report::ReadOutcome::kLogReadFailed) {
            // A failed read also names the drive's error.
            EXPECT_EQ(read.error, "Aborted Command") << c.what;
        }
    }
}

}  // namespace
