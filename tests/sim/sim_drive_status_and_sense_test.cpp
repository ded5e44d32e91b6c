// A SMART status that turns bad during a run, and an error-information
// sector that reports a sense from power-on: the drive's answers and how a
// machine description asks for them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "machines/sim/ide_channel.h"
#include "machines/sim/machine_description.h"
#include "machines/sim/sim_drive.h"
#include "tests/sim/ide_channel_test_host.h"

namespace sim {
namespace {

using test::HostResult;
using test::Regs28;

// A command that succeeded here ends in exactly this status, ready and seek complete. The tests
// compare for equality, so a stray BSY, DRQ or ERR bit fails them.
constexpr uint8_t kReady = ata::kStatusDrdy | ata::kStatusDsc;
constexpr uint8_t kFailed = kReady | ata::kStatusErr;

class StatusAndSenseTest : public ::testing::Test {
protected:
    // Replaces the drive with a freshly powered one, so a test may call it once per case. The
    // fixture owns the drive and the channel gets a raw pointer, which is why Attach has to follow
    // the assignment at once. Polling then lets the power-on reset finish before the first
    // command.
    void Power(DriveConfig config)
    {
        m_drive = std::make_unique<SimDrive>(std::move(config));
        m_channel.Attach(0, m_drive.get());
        m_host.PollNotBusy();
    }

    // The signature in the LBA mid and high registers is what ATA requires of a SMART command.
    // RETURN STATUS also uses this pair of registers for its answer.
    HostResult Smart(uint8_t subcommand)
    {
        AtaCmdRegs regs = Regs28(ata::kCmdSmart, subcommand, 0, 0, 0xA0);
        regs.lbaMid = ata::kSmartSignatureMid;
        regs.lbaHigh = ata::kSmartSignatureHigh;
        return m_host.NonData(regs, false);
    }

    // The verdict comes back in LBA mid and high, not in the status byte: the exceeded pair means
    // true, and the untouched signature means false. A mixture of the two records a failure and
    // returns false. Calling this advances the drive's count of RETURN STATUS commands, so one
    // call stands for one step of a case.
    bool ReturnStatusExceeded()
    {
        const HostResult result = Smart(ata::kSmartReturnStatus);
        EXPECT_EQ(result.status, kReady);
        if (result.regs.lbaMid == ata::kSmartExceededMid &&
            result.regs.lbaHigh == ata::kSmartExceededHigh) {
            return true;
        }
        EXPECT_EQ(result.regs.lbaMid, ata::kSmartSignatureMid);
        EXPECT_EQ(result.regs.lbaHigh, ata::kSmartSignatureHigh);
        return false;
    }

    // The sense key and code the error-information sector reports.
    std::vector<uint8_t> Sense()
    {
        AtaCmdRegs regs = Regs28(ata::kCmdErrorInfo, 0, 0, 0, 0xA0);
        regs.lbaMid = ata::kErrorInfoLbaMid;
        regs.lbaHigh = ata::kErrorInfoLbaHigh;
        const HostResult result = m_host.DataIn(regs, false);
        EXPECT_EQ(result.blocks, 1u);
        // The byte positions come from the drive's own configuration, so a test that moves them
        // needs no change here. The at() calls throw if the sector came back shorter than the
        // layout expects.
        const ErrorInfoLayout& layout = m_drive->Config().errorInfo;
        return {result.data.at(layout.senseKeyIndex), result.data.at(layout.senseCodeIndex)};
    }

    // Declaration order is construction order: the channel is built on the clock and the host on
    // the channel, so these three must stay in this sequence.
    VirtualClock m_clock;
    IdeChannel m_channel{m_clock};
    test::TestHost m_host{m_channel};
    std::unique_ptr<SimDrive> m_drive;
};

TEST_F(StatusAndSenseTest, SmartStatusTurnsExceededFromTheNthReturnStatus)
{
    const struct {
        SmartStatus status;
        // Number of the first RETURN STATUS that answers exceeded, counted from 1. With 2, the
        // answers are false, true, true. Zero turns the count off and leaves the constant status
        // in charge.
        uint32_t from;
        std::vector<bool> exceeded;
    } cases[] = {
        {SmartStatus::kOk, 0, {false, false, false}},
        {SmartStatus::kThresholdExceeded, 0, {true, true, true}},
        {SmartStatus::kOk, 1, {true, true, true}},
        {SmartStatus::kOk, 2, {false, true, true}},
        {SmartStatus::kOk, 3, {false, false, true}},
    };
    for (const auto& c : cases) {
        DriveConfig config;
        config.smartStatus = c.status;
        config.smartExceededFromReturnStatus = c.from;
        // A new drive for each case starts the count again from zero.
        Power(config);
        std::vector<bool> seen;
        for (std::size_t i = 0; i < c.exceeded.size(); ++i) {
            // Other SMART commands between them are not counted.
            EXPECT_EQ(Smart(ata::kSmartEnable).status, kReady);
            seen.push_back(ReturnStatusExceeded());
        }
        EXPECT_EQ(seen, c.exceeded) << "from " << c.from;
    }
}

TEST_F(StatusAndSenseTest, ErrorInformationReportsTheInitialSenseUntilAMediaCommandFails)
{
    DriveConfig config;
    config.errorInfo.senseKeyIndex = 12;
    config.errorInfo.senseCodeIndex = 13;
    config.errorInfo.initialSenseKey = kSenseKeyMediumError;
    config.errorInfo.initialSenseCode = kSenseCodeUnrecoveredRead;
    // The faulty sector carries a different key and code from the initial pair, so the last check
    // can tell which of the two is reported.
    config.sectorFaults = {
        SectorFault{.lba = 40, .senseKey = kSenseKeyHardwareError, .senseCode = 0x44}};
    Power(config);
    const std::vector<uint8_t> initial = {kSenseKeyMediumError, kSenseCodeUnrecoveredRead};
    EXPECT_EQ(Sense(), initial);
    // Successful commands, a reset among them, leave it as it is.
    ASSERT_EQ(m_host.NonData(Regs28(ata::kCmdReadVerify, 0, 1, 0, 0xE0), false).status, kReady);
    // A soft reset is a pulse: SRST is set, then cleared, and the drive has to leave BSY before it
    // takes the next command.
    m_channel.WriteControl(ata::kDevCtlSrst);
    m_channel.WriteControl(::ata::kDevCtlClear);
    m_host.PollNotBusy();
    EXPECT_EQ(Sense(), initial);

    // The verify covers just LBA 40, so it ends in an error and its sense replaces the initial
    // one.
    ASSERT_EQ(m_host.NonData(Regs28(ata::kCmdReadVerify, 0, 1, 40, 0xE0), false).status, kFailed);
    EXPECT_EQ(Sense(), (std::vector<uint8_t>{kSenseKeyHardwareError, 0x44}));
}

// Splices raw JSON members into the primary master of a single controller. The text must be a
// valid member list without a trailing comma, since the closing braces for drive, channel and
// controller follow it directly.
std::string MachineWithDrive(const std::string& driveFields)
{
    return R"({"controllers": [{"kind": "legacy-ide", "primary": {"master": {)" + driveFields + "}}}]}";
}

TEST(StatusAndSenseDescription, FieldsAreReadAndAConstantStatusExcludesTheCount)
{
    const DescriptionParse parse = ParseMachineDescription(MachineWithDrive(
        R"("smart": {"exceededFromReturnStatus": 2}, "errorInfo": {"initialSenseKey": 3, "initialSenseCode": "0x11"})"));
    ASSERT_TRUE(parse.error.empty()) << parse.error;
    // The drive is optional and is dereferenced here, which the assertion on the parse error above
    // has to precede.
    const DriveConfig& drive = *parse.machine.controllers.at(0).channels[0].drives[0];
    EXPECT_EQ(drive.smartExceededFromReturnStatus, 2u);
    EXPECT_EQ(drive.smartStatus, SmartStatus::kOk);
    // One field is given as a JSON number and the other as a hexadecimal string, so both notations
    // are covered.
    EXPECT_EQ(drive.errorInfo.initialSenseKey, 3);
    EXPECT_EQ(drive.errorInfo.initialSenseCode, 0x11);

    // The expected text starts with the full path of the offending field. 256 is the first value
    // that no longer fits a byte.
    const struct {
        const char* fields;
        const char* message;
    } errors[] = {
        {R"("smart": {"status": "thresholdExceeded", "exceededFromReturnStatus": 2})",
         "controllers[0].primary.master.smart.exceededFromReturnStatus: excludes"},
        {R"("errorInfo": {"initialSenseKey": 256})",
         "controllers[0].primary.master.errorInfo.initialSenseKey: 256 is out of range"},
    };
    for (const auto& e : errors) {
        const std::string error = ParseMachineDescription(MachineWithDrive(e.fields)).error;
        EXPECT_NE(error.find(e.message), std::string::npos) << e.fields << "\n -> " << error;
    }
}

}  // namespace
}  // namespace sim
