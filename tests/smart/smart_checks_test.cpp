/*
 * Runs the application's Pre-SMART and Post-SMART Check against simulated drives and judges them
 * by result code, by the commands the drive received and by the heap blocks left over. Both checks
 * enable SMART (0xD8) and ask for its status (0xDA). For a family with the attribute check, the
 * Post-SMART Check then reads the attribute and threshold tables into m_attributes and
 * m_thresholds and compares them. Code 1 is a pass, 3 an exceeded threshold in the status, 0x31 a
 * failing attribute, and 10, 11, 12 and 20 tell which step of the table read failed.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "tests/support/app_pc.h"

namespace {

using support::AppPc;
using support::KorvaneDrive;

// Families whose profile asks for the attribute check and one that does not.
constexpr uint16_t kCheckedFamily = 2893;
constexpr uint16_t kUncheckedFamily = 2881;

// Bit 0 of the flags marks a pre-failure attribute. It is set in 0x0003 and clear in 0x0032, so
// only the first kind can fail a drive.
constexpr uint16_t kPreFailure = 0x0003;
constexpr uint16_t kAdvisory = 0x0032;

// Replaces both tables of the standard test drive. The order of the entries matters, as the check
// pairs them by position.
sim::DriveConfig DriveWith(std::vector<sim::SmartAttributeEntry> attributes,
                           std::vector<sim::SmartThresholdEntry> thresholds)
{
    sim::DriveConfig drive = KorvaneDrive("KORVANE KE60320SX");
    drive.smartAttributes = std::move(attributes);
    drive.smartThresholds = std::move(thresholds);
    return drive;
}

// A SMART command with its signature in LBA mid and high.
::testing::AssertionResult SmartReceived(const sim::IdeCommandEvent& event, uint8_t feature,
                                         uint8_t count, uint8_t lbaLow)
{
    // In register order: feature, count, LBA low, mid and high, device, command. 0xB0 is the SMART
    // opcode, and 0xA0 addresses the master.
    return support::Received28(event, {feature, count, lbaLow, 0x4F, 0xC2, 0xA0, 0xB0});
}

TEST(PreSmartCheckTest, EnablesThenAsksForTheStatus)
{
    AppPc pc(KorvaneDrive("KORVANE KE60320SX"));
    EXPECT_EQ(pc.app->PreSmartCheck(), 1);
    // ASSERT on the count, since the lines below index both commands.
    ASSERT_EQ(pc.commands.size(), 2u) << pc.Trace();
    EXPECT_TRUE(SmartReceived(pc.commands[0], 0xD8, 0x00, 0x00));
    EXPECT_TRUE(SmartReceived(pc.commands[1], 0xDA, 0x00, 0x00));
}

// The drive aborts the SMART subcommands listed in abortedSubcommands; result is the code expected
// from both checks.
struct StatusCase {
    const char* name;
    sim::SmartStatus status;
    std::vector<uint8_t> abortedSubcommands;
    uint8_t result;
};

// GoogleTest finds this overload by the argument's type and prints the case by name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class SmartStatusTest : public ::testing::TestWithParam<StatusCase> {};

// Both checks give the same verdict on the status; the Post-SMART Check of
// a family without the attribute check stops there too.
TEST_P(SmartStatusTest, BothChecksJudgeTheReturnedSignature)
{
    const StatusCase& c = GetParam();
    sim::DriveConfig drive = KorvaneDrive("KORVANE KE60320SX");
    drive.smartStatus = c.status;
    drive.abortedSmartSubcommands.insert(c.abortedSubcommands.begin(), c.abortedSubcommands.end());
    AppPc pc(drive);
    EXPECT_EQ(pc.app->PreSmartCheck(), c.result);
    // The family is a field of the application, not of the drive, so one PC serves all three
    // calls.
    pc.app->m_family = kUncheckedFamily;
    EXPECT_EQ(pc.app->PostSmartCheck(), c.result);
    pc.app->m_family = kCheckedFamily;
    EXPECT_EQ(pc.app->PostSmartCheck(), c.result);
    if (c.result == 3) {
        // Three calls with an enable and a status command each. A seventh command would mean that
        // the checked family went on to its tables after a failed status.
        EXPECT_EQ(pc.CommandsWithOpcode(0xB0).size(), 6u);
    }
}

// The names become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Status, SmartStatusTest,
    ::testing::Values(StatusCase{"NotExceeded", sim::SmartStatus::kOk, {}, 1},
                      StatusCase{"Exceeded", sim::SmartStatus::kThresholdExceeded, {}, 3},
                      // A drive that refuses SMART passes, even when its
                      // attributes would not.
                      StatusCase{"EnableRefused", sim::SmartStatus::kThresholdExceeded, {0xD8}, 1},
                      StatusCase{"StatusRefused", sim::SmartStatus::kThresholdExceeded, {0xDA}, 1}),
    [](const ::testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

// An attribute entry gives id, flags, current value and worst value, then a last value that is 0
// in these cases. A threshold entry gives id and threshold.
struct AttributeCase {
    const char* name;
    std::vector<sim::SmartAttributeEntry> attributes;
    std::vector<sim::SmartThresholdEntry> thresholds;
    uint8_t result;
};

void PrintTo(const AttributeCase& c, std::ostream* os) { *os << c.name; }

class AttributeCheckTest : public ::testing::TestWithParam<AttributeCase> {};

// The worst value decides, not the current one. WorstEqualsThreshold fails with current 250
// because its worst is 100 against a threshold of 100; WorstAboveThreshold passes with current 1
// because its worst is 101.
TEST_P(AttributeCheckTest, PreFailureWorstAtOrBelowItsThresholdFails)
{
    const AttributeCase& c = GetParam();
    AppPc pc(DriveWith(c.attributes, c.thresholds));
    pc.app->m_family = kCheckedFamily;
    EXPECT_EQ(pc.app->PostSmartCheck(), c.result);
}

// PairedByPosition compares worst 50 with 100 and fails, while by id it would be 50 with 10 and
// 200 with 100, both passing. PairedByPositionPasses is the reverse: 150 with 100 and 20 with 10
// pass, though by id 20 would meet 100 and fail.
INSTANTIATE_TEST_SUITE_P(
    Attributes, AttributeCheckTest,
    ::testing::Values(
        AttributeCase{"WorstEqualsThreshold", {{0x05, kPreFailure, 250, 100, 0}}, {{0x05, 100}}, 0x31},
        AttributeCase{"WorstAboveThreshold", {{0x05, kPreFailure, 1, 101, 0}}, {{0x05, 100}}, 1},
        AttributeCase{"AdvisoryBelowThreshold", {{0xC2, kAdvisory, 10, 10, 0}}, {{0xC2, 100}}, 1},
        // Only the low byte of the flag word counts.
        AttributeCase{"PreFailureBitInHighByte", {{0x07, 0x0100, 10, 10, 0}}, {{0x07, 100}}, 1},
        // Entry i pairs with threshold entry i whatever their ids say: by
        // id nothing fails, by position the first attribute does.
        AttributeCase{"PairedByPosition",
                      {{0x01, kPreFailure, 60, 50, 0}, {0x05, kPreFailure, 210, 200, 0}},
                      {{0x05, 100}, {0x01, 10}},
                      0x31},
        AttributeCase{"PairedByPositionPasses",
                      {{0x01, kPreFailure, 60, 150, 0}, {0x05, kPreFailure, 30, 20, 0}},
                      {{0x05, 100}, {0x01, 10}},
                      1},
        // Empty entries (id 0, flags 0) past the end are skipped.
        AttributeCase{"EmptyEntries", {}, {{0x01, 0xFF}}, 1}),
    [](const ::testing::TestParamInfo<AttributeCase>& info) { return std::string(info.param.name); });

TEST(PostSmartCheckTest, FamilyWithoutAttributeCheckReadsNoTables)
{
    // Worst 1 against threshold 100 would fail a checked family, so the pass shows that the tables
    // play no part here.
    AppPc pc(DriveWith({{0x05, kPreFailure, 1, 1, 0}}, {{0x05, 100}}));
    pc.app->m_family = kUncheckedFamily;
    EXPECT_EQ(pc.app->PostSmartCheck(), 1);
    ASSERT_EQ(pc.commands.size(), 2u) << pc.Trace();
    EXPECT_EQ(pc.app->m_attributes, nullptr);
    EXPECT_EQ(pc.app->m_thresholds, nullptr);
}

TEST(PostSmartCheckTest, ReadsTheTablesWithTheVendorValue)
{
    // The flag word 0x010F has bits in its high byte, so the test can see that the application's
    // table keeps only the low byte, 0x0F.
    AppPc pc(DriveWith({{0x01, 0x010F, 99, 98, 0x123456}, {0xC2, 0x0022, 60, 45, 40}},
                       {{0x01, 6}, {0xC2, 0}}));
    pc.app->m_family = kCheckedFamily;
    EXPECT_EQ(pc.app->PostSmartCheck(), 1);
    // Enable and status come from the check itself; the table read then sends an enable of its
    // own, the attribute read (0xD0) and the threshold read (0xD1).
    ASSERT_EQ(pc.commands.size(), 5u) << pc.Trace();
    EXPECT_TRUE(SmartReceived(pc.commands[2], 0xD8, 0x00, 0x00));
    EXPECT_TRUE(SmartReceived(pc.commands[3], 0xD0, 0x4B, 0x56));
    EXPECT_TRUE(SmartReceived(pc.commands[4], 0xD1, 0x4B, 0x56));

    const SmartAttribute* attributes = pc.app->m_attributes;
    const SmartThreshold* thresholds = pc.app->m_thresholds;
    ASSERT_NE(attributes, nullptr);
    ASSERT_NE(thresholds, nullptr);
    EXPECT_EQ(attributes[0].id, 0x01);
    EXPECT_EQ(attributes[0].flags, 0x0F);
    EXPECT_EQ(attributes[0].current, 99);
    EXPECT_EQ(attributes[0].worst, 98);
    EXPECT_EQ(attributes[1].id, 0xC2);
    EXPECT_EQ(attributes[1].flags, 0x22);
    // Behind the two entries given, the table goes on with empty ones, which the check must be
    // able to pass over.
    EXPECT_EQ(attributes[2].id, 0x00);
    EXPECT_EQ(thresholds[0].id, 0x01);
    EXPECT_EQ(thresholds[0].threshold, 6);
    EXPECT_EQ(thresholds[1].id, 0xC2);
    EXPECT_EQ(thresholds[2].threshold, 0);
}

// failAllocation is the 1-based number of the heap block to refuse, with 0 for none; result names
// the step that failed.
struct ReadFailureCase {
    const char* name;
    std::vector<uint8_t> abortedSubcommands;
    uint64_t failAllocation;
    uint8_t result;
};

void PrintTo(const ReadFailureCase& c, std::ostream* os) { *os << c.name; }

class ReadAttributesFailureTest : public ::testing::TestWithParam<ReadFailureCase> {};

// The transfer buffers are allocations 1 and 2; ReadAttributes takes the
// scratch area, then the attribute and the threshold table.
TEST_P(ReadAttributesFailureTest, GivesTheStepCodeAndKeepsNoScratchArea)
{
    const ReadFailureCase& c = GetParam();
    sim::DriveConfig drive = KorvaneDrive("KORVANE KE60320SX");
    drive.abortedSmartSubcommands.insert(c.abortedSubcommands.begin(), c.abortedSubcommands.end());
    AppPc pc(drive, c.failAllocation);
    pc.app->m_family = kCheckedFamily;
    // Taken after the constructor has allocated the transfer buffers, so that any growth comes
    // from the check.
    const uint64_t before = pc.machine.LiveBlocks();

    EXPECT_EQ(pc.app->PostSmartCheck(), c.result);
    // Each comparison adds 0 or 1. A table allocated before the failing step may stay with the
    // application, but any further block would be a scratch area not given back.
    const uint64_t tables = (pc.app->m_attributes != nullptr) + (pc.app->m_thresholds != nullptr);
    EXPECT_EQ(pc.machine.LiveBlocks(), before + tables);
}

// A refused attribute read gives 11 and a refused threshold read 12. Blocks 3, 4 and 5 are the
// scratch area and the two tables, and lacking any one of them gives 20.
INSTANTIATE_TEST_SUITE_P(Steps, ReadAttributesFailureTest,
                         ::testing::Values(ReadFailureCase{"ReadDataRefused", {0xD0}, 0, 11},
                                           ReadFailureCase{"ThresholdsRefused", {0xD1}, 0, 12},
                                           ReadFailureCase{"NoScratchArea", {}, 3, 20},
                                           ReadFailureCase{"NoAttributeTable", {}, 4, 20},
                                           ReadFailureCase{"NoThresholdTable", {}, 5, 20}),
                         [](const ::testing::TestParamInfo<ReadFailureCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ReadAttributesTest, EnableRefusedInsideTheReadGivesTen)
{
    // The drive stops answering from its third command on: both status
    // commands pass, the enable of the attribute read does not.
    sim::DriveConfig drive = KorvaneDrive("KORVANE KE60320SX");
    drive.readinessFault = {sim::ReadinessFaultKind::kDeviceFault, sim::FaultTrigger::kCommandNumber, 3,
                            0};
    AppPc pc(drive);
    pc.app->m_family = kCheckedFamily;
    // The same enable refused at the start of the check lets the drive pass with 1; inside the
    // table read it is an error of its own.
    EXPECT_EQ(pc.app->PostSmartCheck(), 10);
}

TEST(ReadAttributesTest, RepeatedChecksHoldOnePairOfTablesAndReleaseItAtTheEnd)
{
    AppPc pc(KorvaneDrive("KORVANE KE60320SX"));
    pc.app->m_family = kCheckedFamily;
    const uint64_t buffers = pc.machine.LiveBlocks();
    EXPECT_EQ(pc.app->PostSmartCheck(), 1);
    EXPECT_EQ(pc.app->PostSmartCheck(), 1);
    // Two blocks and not four: the second check must not leave the first pair of tables behind.
    EXPECT_EQ(pc.machine.LiveBlocks(), buffers + 2);
    pc.app.reset();
    // Destroying the application gives back the tables and the transfer buffers alike.
    EXPECT_EQ(pc.machine.LiveBlocks(), 0u);
}

}  // namespace
