// CAta against the simulated PC: the channel table from its PCI bus, the
// protocol edge cases and the error texts as a drive produces them. Times
// are the simulated PC's virtual time.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ata/cata.h"
#include "tests/support/sim_pc.h"

namespace {

using support::LegacyMachine;

// CAta alone on the simulated PC: the channel table from its PCI bus, the
// transfer buffers held, drive position 0 selected.
class AtaPc : public support::SimPc {
public:
    // The scan comes first because SelectDrive takes a position's ports from the channel table
    // that ScanControllers fills.
    explicit AtaPc(const sim::MachineDescription& description) : support::SimPc(description)
    {
        controllers = ata.ScanControllers();
        // EXPECT rather than ASSERT: the fatal gtest macros contain a return statement and cannot
        // be used in a constructor.
        EXPECT_EQ(ata.AllocBuffers(support::kReadBufferBytes, support::kWriteBufferBytes), 1);
        ata.SelectDrive(0);
    }

    // Reads 8 bytes at a byte offset of the read buffer; memcpy avoids any alignment demand on the
    // offset. The caller keeps offset + 8 within the buffer.
    uint64_t Dword64At(uint32_t offset) const
    {
        uint64_t value = 0;
        std::memcpy(&value, ata.m_readBuf + offset, sizeof value);
        return value;
    }

    // Splits the LBA into three bytes plus bits 24-27 in the low nibble of the device byte, where
    // 0xE0 selects LBA addressing. LBA 1000 (0x3E8) goes out as 0xE8, 0x03, 0x00 and device 0xE0.
    // Only opcode 0x20 runs as a data-in command; any other, such as the verify 0x40, runs without
    // data.
    uint8_t Read28(uint32_t lba, uint8_t count, uint8_t command)
    {
        ata.SetRegs28(0, count, lba & 0xFF, (lba >> 8) & 0xFF, (lba >> 16) & 0xFF,
                      0xE0 | ((lba >> 24) & 0x0F), command);
        return ata.Exec28(ata.m_cmdRegs, command == 0x20 ? kProtocolPioIn : kProtocolNonData);
    }

    // Unlike Read28, no address bits go into the device byte: all 48 are spread over six bytes,
    // low three first, then the three HOB ones. 0x00AB12345678 gives 0x78, 0x56, 0x34 and HOB
    // 0x12, 0xAB, 0x00.
    uint8_t Command48(uint64_t lba, uint8_t count, uint8_t countHob, uint8_t command,
                      AtaProtocol protocol)
    {
        ata.SetRegs48(0, 0, count, countHob, lba & 0xFF, (lba >> 8) & 0xFF, (lba >> 16) & 0xFF,
                      (lba >> 24) & 0xFF, (lba >> 32) & 0xFF, (lba >> 40) & 0xFF, 0xE0, command);
        return ata.Exec48(ata.m_cmdRegs, protocol);
    }

    // Count and device can be overridden so that tests can pass values the command must ignore or
    // correct.
    uint8_t Identify(uint8_t count = 1, uint8_t device = 0xA0)
    {
        ata.SetRegs28(0, count, 1, 0, 0, device, 0xEC);
        return ata.Exec28(ata.m_cmdRegs, kProtocolPioIn);
    }

    // Returns a std::string so that EXPECT_EQ compares characters; on two char pointers it would
    // compare addresses.
    std::string Text() const { return ata.m_errorText; }

    CAta ata;
    uint16_t controllers = 0;
};

// 2^40 sectors, so that addresses which do not fit in 28 bits, up to 0xCD9876543A in these tests,
// still lie on the drive.
sim::DriveConfig BigDrive()
{
    sim::DriveConfig drive;
    drive.sectorCount = 0x010000000000ull;
    return drive;
}

TEST(CAtaSim, LegacyControllerGivesTheLegacyChannels)
{
    AtaPc pc(LegacyMachine(sim::DriveConfig{}));
    EXPECT_EQ(pc.controllers, 1);
    EXPECT_EQ(pc.ata.m_cmdBase[0], 0x1F0);
    EXPECT_EQ(pc.ata.m_ctlBase[0], 0x3F6);
    EXPECT_EQ(pc.ata.m_cmdBase[1], 0x170);
    EXPECT_EQ(pc.ata.m_ctlBase[1], 0x376);
    // Taken before the reset, so the lower bound below covers the pulse and the wait for ready
    // together.
    const uint64_t start = pc.machine.Clock().NowMicros();
    pc.ata.SoftReset();
    EXPECT_EQ(pc.ata.WaitReady(), 1);
    EXPECT_GE(pc.SecondsSince(start), 0.001) << "the reset pulse lasts 1 ms";
    // IDENTIFY after the reset shows that the drive still takes commands and that success leaves
    // error class 0 and an empty text.
    EXPECT_EQ(pc.Identify(), 1);
    EXPECT_EQ(pc.ata.m_errorClass, 0);
    EXPECT_STREQ(pc.ata.m_errorText, "");
}

TEST(CAtaSim, CountZeroMoves256Or65536SectorsAndTheBufferWraps)
{
    // The 64 KiB buffer holds 128 sectors, so a longer transfer starts again at its beginning and
    // only the last 128 sectors remain.
    AtaPc pc(LegacyMachine(BigDrive()));
    // Every 8 bytes of an unwritten sector hold its LBA.
    ASSERT_EQ(pc.Read28(0, 0, 0x20), 1) << pc.Text();
    // 256 sectors fill the buffer twice. The second pass leaves sectors 128 to 255, the last of
    // them at 127 * 512 = 65024.
    EXPECT_EQ(pc.Dword64At(0), 128u) << "sector 128 at the start of the 64 KiB buffer";
    EXPECT_EQ(pc.Dword64At(65024), 255u);

    constexpr uint64_t kStart = 0x0012345678ull;
    ASSERT_EQ(pc.Command48(kStart, 0, 0, 0x24, kProtocolPioIn), 1) << pc.Text();
    // 65536 sectors fill the buffer 512 times, so the last pass starts 128 sectors before the end.
    EXPECT_EQ(pc.Dword64At(0), kStart + 65536 - 128);
    EXPECT_EQ(pc.Dword64At(65024), kStart + 65535);
    // Exactly two commands reached the drive, so neither transfer was split, and the zero counts
    // went out unchanged.
    ASSERT_EQ(pc.commands.size(), 2u) << pc.Trace();
    EXPECT_EQ(pc.commands[1].regs.count, 0);
    EXPECT_EQ(pc.commands[1].regs.countHob, 0);
}

// The drive sends one sector for IDENTIFY and SMART READ DATA whatever the
// count says; a SMART log read of two sectors needs the explicit count, or
// the second block is left standing.
TEST(CAtaSim, IdentifyAndSmartMoveOneSectorUnlessAnExplicitCountIsSet)
{
    AtaPc pc(LegacyMachine(sim::DriveConfig{}));
    EXPECT_EQ(pc.Identify(0), 1) << pc.Text();
    EXPECT_EQ(pc.Identify(7), 1) << pc.Text();

    // 0x4F and 0xC2 in the middle and high LBA bytes are the signature SMART commands require. The
    // count of 0 here must not be taken as 256 sectors.
    pc.ata.SetRegs28(0xD0, 0x00, 0x00, 0x4F, 0xC2, 0xA0, 0xB0);
    EXPECT_EQ(pc.ata.Exec28(pc.ata.m_cmdRegs, kProtocolPioIn), 1) << pc.Text();

    // The drive has two sectors of log 0x80 to send, but without an explicit count only one is
    // read. DRQ is then still set, which is reported as an overrun.
    pc.ata.SetRegs28(0xD5, 2, 0x80, 0x4F, 0xC2, 0x00, 0xB0);
    EXPECT_EQ(pc.ata.Exec28(pc.ata.m_cmdRegs, kProtocolPioIn), 0);
    EXPECT_EQ(pc.ata.m_errorClass, kErrorDataOverrun);
    EXPECT_EQ(pc.Text(), "Data Overrun");

    // The same registers are issued again, so the explicit count alone turns the overrun into
    // success.
    pc.ata.m_useExplicitCount = 1;
    pc.ata.m_explicitCount = 2;
    EXPECT_EQ(pc.ata.Exec28(pc.ata.m_cmdRegs, kProtocolPioIn), 1) << pc.Text();
}

// One way for a drive to give no answer. The fault always goes to the primary master, even when
// the position under test is another one.
struct AbsentCase {
    const char* what;
    uint8_t position;
    uint16_t timeoutSec;
    sim::ReadinessFault fault;  // of the drive at primary master
    AtaErrorClass errorClass;
    const char* text;
};

// Only carries the parameter. The simulated PC is built in the test body because its drive depends
// on the case.
class AbsentOrHung : public ::testing::TestWithParam<AbsentCase> {};

// The timeout of the survey (2 s) and of the tests (60 s) run out on the
// virtual clock, just past the limit.
TEST_P(AbsentOrHung, FailsJustAfterTheTimeout)
{
    const AbsentCase& c = GetParam();
    sim::DriveConfig master;
    master.readinessFault = c.fault;
    AtaPc pc(LegacyMachine(master));
    pc.ata.m_timeoutSec = c.timeoutSec;
    pc.ata.SelectDrive(c.position);
    const uint64_t start = pc.machine.Clock().NowMicros();
    // A fault tied to an opcode shows only when that opcode is sent, so the hung read needs 0x20;
    // the other cases fail on IDENTIFY.
    const uint8_t ok =
        c.fault.trigger == sim::FaultTrigger::kOpcode ? pc.Read28(0, 1, 0x20) : pc.Identify();
    EXPECT_EQ(ok, 0) << c.what;
    EXPECT_EQ(pc.ata.m_errorClass, c.errorClass) << c.what;
    EXPECT_EQ(pc.Text(), c.text) << c.what;
    const double seconds = pc.SecondsSince(start);
    EXPECT_GT(seconds, c.timeoutSec) << c.what;
    // Waits are counted in ticks of about 55 ms. A limit of 2 s runs out at 37 ticks (2.03 s) and
    // one of 60 s at 1093 (60.05 s), so 0.15 s allows for less than three ticks in all.
    EXPECT_LT(seconds, c.timeoutSec + 0.15) << c.what;
}

// Position 1 is the primary slave and 2 the secondary master, both without a drive. Only a BSY
// that stays set gives the BSY text; a missing drive and one that never turns ready both end as
// not ready.
INSTANTIATE_TEST_SUITE_P(
    Positions, AbsentOrHung,
    ::testing::Values(AbsentCase{"empty channel", 2, 2, {}, kErrorDeviceNotReady, "Device Not Ready"},
                      AbsentCase{"absent slave", 1, 2, {}, kErrorDeviceNotReady, "Device Not Ready"},
                      AbsentCase{"busy after reset",
                                 0,
                                 2,
                                 {sim::ReadinessFaultKind::kBusyForever},
                                 kErrorBsyClearTimeout,
                                 "BSY Clear Timeout"},
                      AbsentCase{"never ready",
                                 0,
                                 2,
                                 {sim::ReadinessFaultKind::kNeverReady},
                                 kErrorDeviceNotReady,
                                 "Device Not Ready"},
                      AbsentCase{
                          "hung read",
                          0,
                          60,
                          {sim::ReadinessFaultKind::kBusyForever, sim::FaultTrigger::kOpcode, 0, 0x20},
                          kErrorBsyClearTimeout,
                          "BSY Clear Timeout"}));

TEST(CAtaSim, DataInWithoutDrqSucceedsAndLeavesTheBuffer)
{
    sim::DriveConfig drive;
    drive.noDrqOpcodes = {0x20};
    AtaPc pc(LegacyMachine(drive));
    // The pattern makes any write to the buffer visible.
    std::memset(pc.ata.m_readBuf, 0xAB, 65536);
    EXPECT_EQ(pc.Read28(100, 3, 0x20), 1) << pc.Text();
    EXPECT_EQ(pc.ata.m_readBuf[0], 0xAB);
    // Byte 1535 is the last of the three sectors asked for (3 * 512 - 1). Nothing was moved, yet
    // the command succeeds and m_remaining ends at 0.
    EXPECT_EQ(pc.ata.m_readBuf[1535], 0xAB);
    EXPECT_EQ(pc.ata.m_remaining, 0u);
}

TEST(CAtaSim, DrqLeftAfterTheLastSectorIsDataOverrun)
{
    sim::DriveConfig drive;
    // The drive keeps DRQ set after the single sector of 0xE4 has been read, so all data arrives
    // and the command must fail all the same.
    drive.drqStuckOpcodes = {0xE4};
    AtaPc pc(LegacyMachine(drive));
    pc.ata.SetRegs28(0, 1, 0, 0, 0, 0xA0, 0xE4);
    EXPECT_EQ(pc.ata.Exec28(pc.ata.m_cmdRegs, kProtocolPioIn), 0);
    EXPECT_EQ(pc.ata.m_errorClass, kErrorDataOverrun);
    EXPECT_EQ(pc.Text(), "Data Overrun");
}

// A device byte naming the other drive must not reach it.
TEST(CAtaSim, EveryCommandReachesTheSelectedPosition)
{
    AtaPc pc(LegacyMachine(sim::DriveConfig{}, sim::DriveConfig{}, sim::DriveConfig{}));
    // Only bit 4 of the device byte is replaced, by the drive number of the selected position; the
    // other bits pass through. Position 1 turns 0xA0 into 0xB0 and 0x00 into 0x10, and position 2
    // turns 0xF0 into 0xE0 on channel 1.
    const struct {
        uint8_t position;
        uint8_t given;
        int channel;
        uint8_t sent;
    } cases[] = {{0, 0xB0, 0, 0xA0}, {1, 0xA0, 0, 0xB0}, {1, 0x00, 0, 0x10}, {2, 0xF0, 1, 0xE0}};
    for (const auto& c : cases) {
        // The command record grows over the whole test; clearing it lets each case demand exactly
        // one command.
        pc.commands.clear();
        pc.ata.SelectDrive(c.position);
        ASSERT_EQ(pc.Identify(1, c.given), 1) << int(c.position) << " " << pc.Text();
        ASSERT_EQ(pc.commands.size(), 1u) << pc.Trace();
        EXPECT_EQ(pc.commands[0].place.channel, c.channel);
        EXPECT_EQ(pc.commands[0].place.position, c.position % 2);
        EXPECT_EQ(pc.commands[0].regs.device, c.sent);
    }
}

TEST(CAtaSim, Failed48BitCommandReportsTheWhole48BitLba)
{
    constexpr uint64_t kBad = 0x00AB12345678ull;
    sim::DriveConfig drive = BigDrive();
    drive.sectorFaults = {{kBad}};
    AtaPc pc(LegacyMachine(drive));
    // The eight sectors run from kBad - 3 to kBad + 4, so the fault is met at the fourth. The
    // reported LBA must be kBad and not the start of the command.
    EXPECT_EQ(pc.Command48(kBad - 3, 8, 0, 0x42, kProtocolNonData), 0);
    EXPECT_EQ(pc.ata.m_errorClass, kErrorDeviceError);
    EXPECT_EQ(pc.Text(), "Uncorrectable Error");
    const AtaRetRegs& r = pc.ata.m_retRegs;
    const uint8_t lba[] = {r.lbaLow, r.lbaMid, r.lbaHigh, r.lbaLowHob, r.lbaMidHob, r.lbaHighHob};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(lba[i], (kBad >> (8 * i)) & 0xFF) << "LBA byte " << i;
    // The 48-bit flag must be cleared on the failure path too.
    EXPECT_EQ(pc.ata.m_ext48, 0);
}

TEST(CAtaSim, BusyTimeoutOf48BitCommandStillReadsTheHobBytes)
{
    constexpr uint64_t kLba = 0x00CD9876543Aull;
    sim::DriveConfig drive = BigDrive();
    // The drive hangs on 0x42 only, so it is ready when the command is issued.
    drive.readinessFault = {sim::ReadinessFaultKind::kBusyForever, sim::FaultTrigger::kOpcode, 0, 0x42};
    AtaPc pc(LegacyMachine(drive));
    pc.ata.m_timeoutSec = 2;
    EXPECT_EQ(pc.Command48(kLba, 0x10, 0x02, 0x42, kProtocolNonData), 0);
    EXPECT_EQ(pc.ata.m_errorClass, kErrorBsyClearTimeout);
    const AtaRetRegs& r = pc.ata.m_retRegs;
    const uint8_t lba[] = {r.lbaLow, r.lbaMid, r.lbaHigh, r.lbaLowHob, r.lbaMidHob, r.lbaHighHob};
    // The drive never finished, so the registers still hold what the command wrote. Low and HOB
    // bytes differ in value, so a skipped or swapped HOB read shows.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(lba[i], (kLba >> (8 * i)) & 0xFF) << "LBA byte " << i;
    EXPECT_EQ(r.count, 0x10);
    EXPECT_EQ(r.countHob, 0x02);
}

TEST(CAtaSim, DeviceErrorTextsFromTheDrive)
{
    // A text is given only for an error register with a single known bit. Two bits (0x41, 0x84) or
    // none (0x00) give the unknown text.
    const struct {
        uint8_t error;
        const char* text;
    } cases[] = {{0x40, "Uncorrectable Error"}, {0x41, "Unknown Error"}, {0x84, "Unknown Error"},
                 {0x00, "Unknown Error"},       {0x10, "ID Not Found"},  {0x01, "Addr Mark Not Found"}};
    for (const auto& c : cases) {
        sim::DriveConfig drive;
        sim::SectorFault fault;
        fault.lba = 1000;
        fault.error = c.error;
        drive.sectorFaults = {fault};
        AtaPc pc(LegacyMachine(drive));
        // Sectors 990 to 1005 include the bad one; 1000 is 0x3E8, so the low byte is 0xE8 and the
        // middle one 0x03.
        EXPECT_EQ(pc.Read28(990, 16, 0x40), 0);
        EXPECT_EQ(pc.ata.m_errorClass, kErrorDeviceError);
        EXPECT_EQ(pc.ata.m_retRegs.error, c.error);
        EXPECT_EQ(pc.Text(), c.text) << std::hex << int(c.error);
        EXPECT_EQ(pc.ata.m_retRegs.lbaLow, 1000 & 0xFF);
        EXPECT_EQ(pc.ata.m_retRegs.lbaMid, 1000 >> 8);
    }

    // An abort belongs to the whole command and not to a sector, so it is set by opcode on a drive
    // of its own.
    sim::DriveConfig drive;
    drive.abortedOpcodes = {0xEC};
    AtaPc pc(LegacyMachine(drive));
    EXPECT_EQ(pc.Identify(), 0);
    EXPECT_EQ(pc.ata.m_errorClass, kErrorDeviceError);
    EXPECT_EQ(pc.Text(), "Aborted Command");
}

}  // namespace
