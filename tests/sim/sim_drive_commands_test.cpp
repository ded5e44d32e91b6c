// The simulated drive's commands as a host sees them through the channel:
// transfer lengths, error registers, SMART, logs, buffer, error information.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "machines/sim/ide_channel.h"
#include "machines/sim/ide_command_protocol.h"
#include "machines/sim/sim_drive.h"
#include "tests/sim/ide_channel_test_host.h"

namespace sim {
namespace {

using test::HostResult;
using test::Regs28;
using test::Regs48;

// Tests compare the whole status byte with this value, so a BSY, DRQ or ERR bit left over after a
// command fails them.
constexpr uint8_t kReady = ata::kStatusDrdy | ata::kStatusDsc;
constexpr uint8_t kFailed = kReady | ata::kStatusErr;
// Sector count, 0xE8E088B0 in hex. It lies above the 28-bit limit of 0x0FFFFFFF, so the upper part
// of the drive needs 48-bit commands.
constexpr uint64_t kTwoTerabytes = 3907029168;

// Puts one simulated drive on a channel as device 0 and talks to it through the test host. The
// channel is built from the clock and the host from the channel, so the members must stay declared
// in that order.
class DriveTest : public ::testing::Test {
protected:
    void Power(DriveConfig config)
    {
        // The assignment destroys the previous drive while the channel may still point to it.
        // Attach must follow before anything else uses the channel.
        m_drive = std::make_unique<SimDrive>(std::move(config));
        m_channel.Attach(0, m_drive.get());
        m_host.PollNotBusy();
    }
    // Each test starts with a default drive; a test that needs another configuration calls Power
    // again and replaces it.
    void SetUp() override { Power(DriveConfig{}); }

    // Sends a SMART command, with the log address in lbaLow where the subcommand takes one. Write
    // subcommands send m_dataOut, which the test fills first.
    HostResult Smart(uint8_t subcommand, uint8_t count = 0, uint8_t lbaLow = 0)
    {
        AtaCmdRegs regs = Regs28(ata::kCmdSmart, subcommand, count, lbaLow, 0xA0);
        regs.lbaMid = ata::kSmartSignatureMid;
        regs.lbaHigh = ata::kSmartSignatureHigh;
        if (CommandTransfer(regs).direction == AtaDirection::kOut) {
            return m_host.DataOut(regs, false, m_dataOut);
        }
        // Subcommands without data also come through here: DRQ stays clear, so the result has no
        // blocks but still holds the registers.
        return m_host.DataIn(regs, false);
    }

    HostResult ErrorInfo()
    {
        AtaCmdRegs regs = Regs28(ata::kCmdErrorInfo, 0, 0, 0, 0xA0);
        regs.lbaMid = ata::kErrorInfoLbaMid;
        regs.lbaHigh = ata::kErrorInfoLbaHigh;
        return m_host.DataIn(regs, false);
    }

    VirtualClock m_clock;
    IdeChannel m_channel{m_clock};
    test::TestHost m_host{m_channel};
    std::unique_ptr<SimDrive> m_drive;
    std::vector<uint8_t> m_dataOut;
};

struct CountCase {
    AtaCmdRegs regs;
    bool ext;
    uint32_t blocks;
};

// Replaces the count of a finished register set, so that a table row can give a command a count it
// is expected to ignore.
AtaCmdRegs WithCount(AtaCmdRegs regs, uint8_t count)
{
    regs.count = count;
    return regs;
}

// Plain register set for the case tables. 0x9E in LBA low is the log address for READ LOG; the
// device byte is 0, which SMART commands must accept.
AtaCmdRegs SmartRegs(uint8_t subcommand, uint8_t count)
{
    AtaCmdRegs regs = Regs28(ata::kCmdSmart, subcommand, count, 0x9E, 0x00);
    regs.lbaMid = ata::kSmartSignatureMid;
    regs.lbaHigh = ata::kSmartSignatureHigh;
    return regs;
}

AtaCmdRegs ErrorInfoRegs()
{
    AtaCmdRegs regs = Regs28(ata::kCmdErrorInfo, 0, 0, 0, 0xA0);
    regs.lbaMid = ata::kErrorInfoLbaMid;
    regs.lbaHigh = ata::kErrorInfoLbaHigh;
    return regs;
}

TEST_F(DriveTest, DataInLengthFollowsCountRulesAndFixedOneSectorCommands)
{
    // Count 0 means 256 sectors for a 28-bit command and 65536 for a 48-bit one. 0x0110 is 272
    // blocks, where the low byte alone would give 16. IDENTIFY, the SMART data and threshold reads
    // and the error information ignore the count and move one block, while READ LOG follows it.
    const CountCase cases[] = {
        {Regs28(ata::kCmdReadSectors, 0, 1, 0, 0xE0), false, 1},
        {Regs28(ata::kCmdReadSectors, 0, 0, 0, 0xE0), false, 256},
        {Regs48(ata::kCmdReadSectorsExt, 0x0110, 0), true, 0x110},
        {Regs48(ata::kCmdReadSectorsExt, 0x0100, 0), true, 256},
        {Regs48(ata::kCmdReadSectorsExt, 0, 0), true, 65536},
        {WithCount(Regs28(ata::kCmdIdentify, 0, 0, 1, 0xA0), 7), false, 1},
        {SmartRegs(ata::kSmartReadData, 0xF1), false, 1},
        {SmartRegs(ata::kSmartReadThresholds, 0), false, 1},
        {SmartRegs(ata::kSmartReadLog, 2), false, 2},
        {ErrorInfoRegs(), false, 1},
        {Regs28(ata::kCmdReadBuffer, 0, 1, 0, 0xA0), false, 1},
    };
    for (const CountCase& c : cases) {
        // The casts to int make the stream print numbers; a uint8_t would come out as a character.
        SCOPED_TRACE(testing::Message()
                     << std::hex << int{c.regs.command} << " count " << int{c.regs.count});
        const HostResult result = m_host.DataIn(c.regs, c.ext);
        EXPECT_EQ(result.blocks, c.blocks);
        EXPECT_EQ(result.status, kReady);
    }
}

TEST_F(DriveTest, UnwrittenSectorsReadAsTheirLba)
{
    const HostResult result = m_host.DataIn(Regs28(ata::kCmdReadSectors, 0, 2, 0x123456, 0xE0), false);
    ASSERT_EQ(result.blocks, 2u);
    // The LBA is stored low byte first, and it appears again at offset 504, in the last eight
    // bytes of the sector. Offset 512 begins the next sector, 0x123457.
    EXPECT_EQ(result.data[0], 0x56);
    EXPECT_EQ(result.data[1], 0x34);
    EXPECT_EQ(result.data[2], 0x12);
    EXPECT_EQ(result.data[504], 0x56);
    EXPECT_EQ(result.data[512], 0x57);
}

// An expected error of 0 marks a command that must succeed.
struct ErrorCase {
    const char* what;
    AtaCmdRegs regs;
    bool ext;
    uint8_t error;
};

TEST_F(DriveTest, RefusedCommandsGiveTheErrorRegisterOfARealDrive)
{
    DriveConfig config;
    // Valid LBAs are 0 to 999. Two sectors from 999 run one past the end, one sector from 999 just
    // fits, and count 0 in the 48-bit verify asks for 65536 sectors.
    config.sectorCount = 1000;
    config.abortedOpcodes = {ata::kCmdSeek};
    Power(config);
    AtaCmdRegs noSignature = SmartRegs(ata::kSmartReturnStatus, 0);
    noSignature.lbaMid = 0;
    // Device 0xA0 lacks the LBA bit 0x40, which makes this a CHS request; the drive aborts it even
    // though the sector count is valid.
    AtaCmdRegs chs = Regs28(ata::kCmdReadVerify, 0, 1, 0, 0xA0);
    const ErrorCase cases[] = {
        {"unknown opcode", Regs28(0xC8, 0, 1, 0, 0xE0), false, ata::kErrorAbrt},
        {"aborted opcode", Regs28(ata::kCmdSeek, 0, 0, 5, 0xE0), false, ata::kErrorAbrt},
        {"SMART without signature", noSignature, false, ata::kErrorAbrt},
        {"unsupported SMART subcommand", SmartRegs(0xD9, 0), false, ata::kErrorAbrt},
        {"unsupported SET FEATURES", Regs28(ata::kCmdSetFeatures, 0x66, 0, 1, 0xA0), false,
         ata::kErrorAbrt},
        {"CHS addressing", chs, false, ata::kErrorAbrt},
        {"verify past the end", Regs28(ata::kCmdReadVerify, 0, 2, 999, 0xE0), false, ata::kErrorIdnf},
        {"verify 48 past the end", Regs48(ata::kCmdReadVerifyExt, 0, 0), true, ata::kErrorIdnf},
        {"verify at the last sector", Regs28(ata::kCmdReadVerify, 0, 1, 999, 0xE0), false, 0},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        // NonData also serves the opcodes that would move data, because they are refused before
        // any data phase.
        const HostResult result = m_host.NonData(c.regs, c.ext);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.status, c.error != 0 ? kFailed : kReady);
    }
}

TEST_F(DriveTest, Lba28CommandsStopAtTheirAddressLimit)
{
    DriveConfig config;
    config.sectorCount = kTwoTerabytes;
    Power(config);
    // The last sector a 28-bit command may touch is 0x0FFFFFFE. Two sectors from there would reach
    // 0x0FFFFFFF, which exists on this drive but is refused with IDNF all the same.
    EXPECT_EQ(m_host.NonData(Regs28(ata::kCmdReadVerify, 0, 1, 0x0FFFFFFE, 0xE0), false).error, 0);
    EXPECT_EQ(m_host.NonData(Regs28(ata::kCmdReadVerify, 0, 2, 0x0FFFFFFE, 0xE0), false).error,
              ata::kErrorIdnf);
}

TEST_F(DriveTest, ExtCommandsAbortedWithoutLba48)
{
    DriveConfig config;
    config.lba48 = false;
    Power(config);
    // One sector at LBA 0 is within the drive, so the abort can come only from the missing 48-bit
    // support.
    const HostResult result = m_host.NonData(Regs48(ata::kCmdReadVerifyExt, 1, 0), true);
    EXPECT_EQ(result.error, ata::kErrorAbrt);
}

TEST_F(DriveTest, UnreadableSectorLeavesItsLbaInTheRegisters28)
{
    DriveConfig config;
    config.sectorCount = 0x0FFFFFFF;
    config.sectorFaults = {SectorFault{.lba = 0x0ABCDEF1}};
    Power(config);
    // Count 0 covers the 256 sectors 0x0ABCDE00 to 0x0ABCDEFF, with the bad one at 0xF1. The
    // registers must name that sector and not the start; its top four bits, 0xA, share the device
    // byte with 0xE0.
    const HostResult verify = m_host.NonData(Regs28(ata::kCmdReadVerify, 0, 0, 0x0ABCDE00, 0xE0), false);
    EXPECT_EQ(verify.status, kFailed);
    EXPECT_EQ(verify.error, ata::kErrorUnc);
    EXPECT_EQ(verify.regs.device, 0xEA);
    EXPECT_EQ(verify.regs.lbaHigh, 0xBC);
    EXPECT_EQ(verify.regs.lbaMid, 0xDE);
    EXPECT_EQ(verify.regs.lbaLow, 0xF1);

    // Sectors 0xEF and 0xF0 are read, then the third of the four, 0xF1, fails.
    const HostResult read = m_host.DataIn(Regs28(ata::kCmdReadSectors, 0, 4, 0x0ABCDEEF, 0xE0), false);
    EXPECT_EQ(read.blocks, 2u) << "the sectors before the bad one are delivered";
    EXPECT_EQ(read.status, kFailed);
    EXPECT_EQ(read.error, ata::kErrorUnc);
    EXPECT_EQ(read.regs.lbaLow, 0xF1);
}

TEST_F(DriveTest, UnreadableSectorLeavesItsLbaInTheRegisters48)
{
    DriveConfig config;
    config.sectorCount = kTwoTerabytes;
    config.sectorFaults = {SectorFault{.lba = 0xE8E08012}};
    Power(config);
    // The range is 0xE8E08000 to 0xE8E080FF. The failing LBA comes back in six bytes, with bits 24
    // to 31 (0xE8) in the HOB half of LBA low.
    const HostResult result = m_host.NonData(Regs48(ata::kCmdReadVerifyExt, 0x100, 0xE8E08000), true);
    EXPECT_EQ(result.status, kFailed);
    EXPECT_EQ(result.error, ata::kErrorUnc);
    EXPECT_EQ(result.regs.lbaLowHob, 0xE8);
    EXPECT_EQ(result.regs.lbaMidHob, 0x00);
    EXPECT_EQ(result.regs.lbaHighHob, 0x00);
    EXPECT_EQ(result.regs.lbaHigh, 0xE0);
    EXPECT_EQ(result.regs.lbaMid, 0x80);
    EXPECT_EQ(result.regs.lbaLow, 0x12);
    // The count comes back as it was written, 0x0100; the 18 sectors before the bad one are not
    // subtracted.
    EXPECT_EQ(result.regs.countHob, 0x01);
    EXPECT_EQ(result.regs.count, 0x00);
}

// The layout gives the family byte and then the offsets of sense key and sense code in the reply,
// so {0x31, 4, 5} puts the key in byte 4 and the code in byte 5.
struct SenseCase {
    SectorFault fault;
    ErrorInfoLayout layout;
    uint8_t senseKey;
    uint8_t senseCode;
};

TEST_F(DriveTest, ErrorInformationDescribesLastFailedMediaCommand)
{
    const SenseCase cases[] = {
        {SectorFault{.lba = 40}, {0x31, 4, 5}, kSenseKeyMediumError, kSenseCodeUnrecoveredRead},
        {SectorFault{.lba = 40}, {0x52, 2, 12}, kSenseKeyMediumError, kSenseCodeUnrecoveredRead},
        {SectorFault{.lba = 40, .senseKey = kSenseKeyHardwareError, .senseCode = 0x44},
         {0x07, 2, 13},
         kSenseKeyHardwareError,
         0x44},
        {SectorFault{.lba = 40, .senseKey = kSenseKeyMediumError, .senseCode = 0x14},
         {0x07, 4, 5},
         kSenseKeyMediumError,
         0x14},
    };
    for (const SenseCase& c : cases) {
        DriveConfig config;
        config.sectorFaults = {c.fault};
        config.errorInfo = c.layout;
        Power(config);
        SCOPED_TRACE(testing::Message()
                     << int{c.layout.senseKeyIndex} << "/" << int{c.layout.senseCodeIndex});
        // Before any failure the command still succeeds and reports that there is no error.
        const HostResult before = ErrorInfo();
        ASSERT_EQ(before.blocks, 1u);
        EXPECT_EQ(before.data[c.layout.senseKeyIndex], kSenseKeyNone);
        EXPECT_EQ(before.data[c.layout.senseCodeIndex], kSenseCodeNone);

        // Count 0 verifies sectors 0 to 255, which takes in the bad sector 40.
        ASSERT_EQ(m_host.NonData(Regs28(ata::kCmdReadVerify, 0, 0, 0, 0xE0), false).status, kFailed);
        // A good command in between must not wipe the stored error, since the information belongs
        // to the last command that failed.
        m_host.NonData(Regs28(ata::kCmdReadVerify, 0, 1, 0, 0xE0), false);
        const HostResult after = ErrorInfo();
        ASSERT_EQ(after.blocks, 1u);
        EXPECT_EQ(after.status, kReady);
        EXPECT_EQ(after.data[c.layout.senseKeyIndex], c.senseKey);
        EXPECT_EQ(after.data[c.layout.senseCodeIndex], c.senseCode);
        // With the sense key at offset 2 that byte holds the key, so there is no family byte to
        // compare.
        if (c.layout.senseKeyIndex != 2) {
            EXPECT_EQ(after.data[2], c.layout.familyByte);
        }
    }
}

TEST_F(DriveTest, ErrorInformationCommandCanFail)
{
    DriveConfig config;
    // The drive aborts the command before the data phase, so the host sees ABRT and no block.
    config.errorInfoFails = true;
    Power(config);
    const HostResult result = ErrorInfo();
    EXPECT_EQ(result.blocks, 0u);
    EXPECT_EQ(result.error, ata::kErrorAbrt);
}

TEST_F(DriveTest, SmartReturnStatusSignature)
{
    struct {
        SmartStatus status;
        SmartStatusRegisters fixed;
        uint8_t mid;
        uint8_t high;
    } const cases[] = {
        {SmartStatus::kOk, {}, ata::kSmartSignatureMid, ata::kSmartSignatureHigh},
        {SmartStatus::kThresholdExceeded, {}, ata::kSmartExceededMid, ata::kSmartExceededHigh},
        // A fixed pair wins over the status, whichever it is.
        {SmartStatus::kOk,
         {true, ata::kSmartExceededMid, ata::kSmartSignatureHigh},
         ata::kSmartExceededMid,
         ata::kSmartSignatureHigh},
        {SmartStatus::kThresholdExceeded, {true, 0x00, 0x00}, 0x00, 0x00},
    };
    for (const auto& c : cases) {
        DriveConfig config;
        config.smartStatus = c.status;
        config.smartStatusRegisters = c.fixed;
        Power(config);
        const HostResult result = Smart(ata::kSmartReturnStatus);
        // An exceeded threshold is not a command error. The status stays ready and only LBA mid
        // and high tell the host.
        EXPECT_EQ(result.status, kReady);
        EXPECT_EQ(result.regs.lbaMid, c.mid);
        EXPECT_EQ(result.regs.lbaHigh, c.high);
    }
}

TEST_F(DriveTest, SmartSectorsCarryTheConfiguredTables)
{
    DriveConfig config;
    // An attribute takes 12 bytes: id, flags low byte first, value, worst, six raw bytes low byte
    // first, and a zero. The table starts at offset 2, so the second entry is at 14 and its worst
    // value at 14 + 4 = 18.
    config.smartAttributes = {{0x05, 0x0033, 100, 99, 0x0102030405}, {0xC2, 0x0022, 40, 30, 0}};
    config.smartThresholds = {{0x05, 36}, {0xC2, 0}};
    Power(config);
    const HostResult data = Smart(ata::kSmartReadData, 1, 1);
    ASSERT_EQ(data.blocks, 1u);
    const std::vector<uint8_t> first(data.data.begin() + 2, data.data.begin() + 14);
    EXPECT_EQ(first,
              (std::vector<uint8_t>{0x05, 0x33, 0x00, 100, 99, 0x05, 0x04, 0x03, 0x02, 0x01, 0, 0}));
    EXPECT_EQ(data.data[14], 0xC2);
    EXPECT_EQ(data.data[18], 30);
    // The last byte of the sector is chosen so that all 512 bytes add up to 0 modulo 256.
    uint8_t sum = 0;
    for (uint8_t byte : data.data) {
        sum = static_cast<uint8_t>(sum + byte);
    }
    EXPECT_EQ(sum, 0) << "checksum";

    const HostResult thresholds = Smart(ata::kSmartReadThresholds, 1, 1);
    ASSERT_EQ(thresholds.blocks, 1u);
    // Threshold entries are also 12 bytes apart from offset 2, with the id first and the threshold
    // after it.
    EXPECT_EQ(thresholds.data[2], 0x05);
    EXPECT_EQ(thresholds.data[3], 36);
    EXPECT_EQ(thresholds.data[14], 0xC2);
}

TEST_F(DriveTest, LogWrittenReadsBackAndPersists)
{
    m_dataOut.assign(1024, 0);
    for (std::size_t i = 0; i < m_dataOut.size(); ++i) {
        m_dataOut[i] = static_cast<uint8_t>(i * 7);
    }
    // Count 2 matches the 1024 bytes prepared above, and 0xA0 is the log address.
    const HostResult write = Smart(ata::kSmartWriteLog, 2, 0xA0);
    EXPECT_EQ(write.blocks, 2u);
    EXPECT_EQ(write.status, kReady);
    const HostResult read = Smart(ata::kSmartReadLog, 2, 0xA0);
    EXPECT_EQ(read.data, m_dataOut);
    // The exported state must hold the same bytes, so the write has reached the drive's stored
    // pages.
    EXPECT_EQ(m_drive->ExportState().logPages.at(0xA0), m_dataOut);
}

TEST_F(DriveTest, LogFaults)
{
    DriveConfig config;
    config.abortedLogAddresses = {0x9E};
    config.corruptedLogWrites = {0xA0};
    // A preset page may be shorter than the log that is read; the rest comes back as zeros.
    config.logPages[0x80] = {'X', 'T'};
    Power(config);
    m_dataOut.assign(1024, 0x11);

    const HostResult aborted = Smart(ata::kSmartWriteLog, 2, 0x9E);
    EXPECT_EQ(aborted.blocks, 0u) << "refused before the data phase";
    EXPECT_EQ(aborted.error, ata::kErrorAbrt);
    EXPECT_EQ(Smart(ata::kSmartReadLog, 2, 0x9E).error, ata::kErrorAbrt);

    // The damaged write still reports success, so a host learns of it only by reading back. Only
    // the last of the 1024 bytes is checked to differ; the one before it is intact.
    ASSERT_EQ(Smart(ata::kSmartWriteLog, 2, 0xA0).status, kReady);
    const HostResult corrupted = Smart(ata::kSmartReadLog, 2, 0xA0);
    EXPECT_EQ(corrupted.data[1022], 0x11);
    EXPECT_NE(corrupted.data[1023], 0x11);

    const HostResult preset = Smart(ata::kSmartReadLog, 2, 0x80);
    EXPECT_EQ(preset.data[0], 'X');
    EXPECT_EQ(preset.data[2], 0);
}

TEST_F(DriveTest, AbortedSmartSubcommand)
{
    DriveConfig config;
    config.abortedSmartSubcommands = {ata::kSmartEnable};
    Power(config);
    EXPECT_EQ(Smart(ata::kSmartEnable).error, ata::kErrorAbrt);
    // Refusing one subcommand must leave the others working.
    EXPECT_EQ(Smart(ata::kSmartReturnStatus).error, 0);
}

TEST_F(DriveTest, BufferReadsBackWhatWasWrittenUntilCorruptionStarts)
{
    DriveConfig config;
    // Corruption is on, begins with the second read, and flips the bits of mask 0x01 in byte 511.
    config.bufferCorruption = {true, 2, 511, 0x01};
    Power(config);
    std::vector<uint8_t> pattern(512);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        pattern[i] = static_cast<uint8_t>(i % 16);
    }
    const AtaCmdRegs write = Regs28(ata::kCmdWriteBuffer, 0, 1, 0, 0xA0);
    const AtaCmdRegs read = Regs28(ata::kCmdReadBuffer, 0, 1, 0, 0xA0);
    ASSERT_EQ(m_host.DataOut(write, false, pattern).blocks, 1u);
    EXPECT_EQ(m_host.DataIn(read, false).data, pattern);
    const HostResult second = m_host.DataIn(read, false);
    // The status stays ready despite the wrong byte. Byte 511 was written as 511 % 16 = 15 and
    // comes back as 15 ^ 1 = 14.
    EXPECT_EQ(second.status, kReady);
    EXPECT_TRUE(std::equal(pattern.begin(), pattern.begin() + 511, second.data.begin()));
    EXPECT_EQ(second.data[511], pattern[511] ^ 0x01);
}

TEST_F(DriveTest, SetFeaturesSwitchesCacheAndLookAheadUntilReset)
{
    const uint8_t subcommands[] = {ata::kFeatureDisableLookAhead, ata::kFeatureDisableWriteCache};
    for (uint8_t subcommand : subcommands) {
        EXPECT_EQ(m_host.NonData(Regs28(ata::kCmdSetFeatures, subcommand, 0, 1, 0xA0), false).status,
                  kReady);
    }
    EXPECT_FALSE(m_drive->ReadLookAheadEnabled());
    EXPECT_FALSE(m_drive->WriteCacheEnabled());
    const HostResult identify = m_host.DataIn(Regs28(ata::kCmdIdentify, 0, 1, 1, 0xA0), false);
    // Word 85 shows which features are enabled now: bit 5 is the write cache and bit 6 look-ahead.
    // Both lie in the word's low byte, at offset 170.
    EXPECT_EQ(identify.data[2 * 85] & 0x60, 0);
    // A software reset needs SRST set and then cleared. The poll afterwards waits until the drive
    // is ready again, and the reset brings back both settings.
    m_channel.WriteControl(ata::kDevCtlSrst);
    m_channel.WriteControl(0);
    m_host.PollNotBusy();
    EXPECT_TRUE(m_drive->ReadLookAheadEnabled());
    EXPECT_TRUE(m_drive->WriteCacheEnabled());
}

// IDENTIFY words are stored low byte first, so word 60 is at bytes 120 and 121.
uint16_t Word(const std::vector<uint8_t>& data, int word)
{
    return static_cast<uint16_t>(data[2 * word] | data[2 * word + 1] << 8);
}

TEST_F(DriveTest, IdentifyReportsCapacityAndIdentity)
{
    struct {
        uint64_t sectors;
        bool lba48;
        // Words 60 and 61 stop at 0x0FFFFFFF: a smaller drive reports its exact capacity there,
        // the larger one reports the limit.
        uint32_t lba28Words;
    } const cases[] = {
        {156301488, true, 156301488},
        {0x0FFFFFFF, false, 0x0FFFFFFF},
        {kTwoTerabytes, true, 0x0FFFFFFF},
    };
    for (const auto& c : cases) {
        DriveConfig config;
        config.sectorCount = c.sectors;
        config.lba48 = c.lba48;
        config.model = "KORVANE KV-2000";
        config.serial = "  SN42";
        config.firmware = "K1.0";
        config.securityWord = 0x0004;
        Power(config);
        const HostResult result = m_host.DataIn(Regs28(ata::kCmdIdentify, 0, 1, 1, 0xA0), false);
        ASSERT_EQ(result.blocks, 1u);
        const std::vector<uint8_t>& d = result.data;
        EXPECT_EQ(Word(d, 60) | uint32_t{Word(d, 61)} << 16, c.lba28Words);
        // Words 100 to 102 carry the full capacity, and this is expected of the drive without
        // 48-bit commands as well. Bit 10 of word 83 is what tells the two kinds apart.
        EXPECT_EQ(Word(d, 100) | uint32_t{Word(d, 101)} << 16, static_cast<uint32_t>(c.sectors));
        EXPECT_EQ(Word(d, 102), static_cast<uint16_t>(c.sectors >> 32));
        EXPECT_EQ((Word(d, 83) & 0x0400) != 0, c.lba48);
        EXPECT_EQ(Word(d, 128), 0x0004);
        // ATA strings put the first character of each pair in the high byte of the word, so pairs
        // appear swapped in the byte stream: "KORVANE " reads as "OKVRNA E".
        EXPECT_EQ(std::string(d.begin() + 54, d.begin() + 62), "OKVRNA E");
        EXPECT_EQ(d[54 + 39], ' ') << "model blank-padded to 40 characters";
        // The leading blanks of the serial are kept, not trimmed, and "SN42" turns into "NS24".
        // The firmware string below is filled with blanks to eight characters.
        EXPECT_EQ(std::string(d.begin() + 20, d.begin() + 26), "  NS24");
        EXPECT_EQ(std::string(d.begin() + 46, d.begin() + 54), "1K0.    ");
    }
}

}  // namespace
}  // namespace sim
