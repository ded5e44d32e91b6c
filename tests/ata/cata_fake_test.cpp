// CAta against the register-level fake: exact access order, the sector-count
// rules, the waits and their timing, and the error texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ata/cata.h"
#include "fake_machine.h"

using fake::Access;
using fake::In8;
using fake::Op;
using fake::Out8;

namespace {

// The task file offsets follow the ATA layout, where one port has two roles: base + 1 is the error
// register when read and the feature register when written, base + 7 is status and command, and
// the control port is alternate status and device control. The expected logs therefore show
// Out8(kErr, ...) for a feature and Out8(kStat, ...) for a command.
constexpr uint16_t kBase = 0x1F0;
constexpr uint16_t kCtl = 0x3F6;
constexpr uint16_t kErr = kBase + 1;
constexpr uint16_t kCnt = kBase + 2;
constexpr uint16_t kLo = kBase + 3;
constexpr uint16_t kMid = kBase + 4;
constexpr uint16_t kHi = kBase + 5;
constexpr uint16_t kDev = kBase + 6;
constexpr uint16_t kStat = kBase + 7;

// Status bits: 0x50 is DRDY (0x40) with DSC (0x10), 0x58 adds DRQ (0x08), and 0xD0 adds BSY (0x80)
// to the ready pair.
constexpr uint8_t kReady = 0x50;
constexpr uint8_t kReadyDrq = 0x58;
constexpr uint8_t kBusy = 0xD0;

// Gives each test a CAta wired to a fake machine, with two channels configured and position 0
// selected. The drive answers ready and without error until a test changes that with Steady, for a
// lasting value, or Script, for a run of values used up before the lasting one returns.
class CAtaFake : public ::testing::Test {
protected:
    CAtaFake()
    {
        platform::Install(&machine, &console);
        ata.m_cmdBase[0] = kBase;
        ata.m_ctlBase[0] = kCtl;
        ata.m_cmdBase[1] = 0x170;
        ata.m_ctlBase[1] = 0x376;
        ata.SelectDrive(0);
        machine.SetControlPort(kCtl);
        // A tick per read: a wait that never ends its own way still runs out.
        machine.SetTicks(0, 1);
        machine.Steady(kStat, kReady);
        machine.Steady(kCtl, kReady);
        machine.Steady(kErr, 0x00);
    }

    // Builds a 28-bit command for LBA 1 with feature 0 and device 0xE0, which selects LBA
    // addressing. The result is a copy of m_cmdRegs, whose HOB bytes keep what they held before.
    AtaCmdRegs Regs28(uint8_t count, uint8_t command)
    {
        ata.SetRegs28(0, count, 1, 0, 0, 0xE0, command);
        return ata.m_cmdRegs;
    }

    std::string Text() const { return std::string(ata.m_errorText); }

    // The order of these members matters: the console is built on the machine, and ata comes last
    // so that it is destroyed first and gives its buffers back while the machine still exists.
    fake::Machine machine;
    fake::Console console{machine};
    CAta ata;
};

TEST_F(CAtaFake, ConstructorSetsTheDefaults)
{
    const CAta fresh;
    EXPECT_EQ(fresh.m_cmdRegs.lbaLow, 1);
    EXPECT_EQ(fresh.m_cmdRegs.device, 0xA0);
    EXPECT_EQ(fresh.m_cmdRegs.count, 0);
    // The bytes are combined with OR, so a single comparison with 0 holds just when every one of
    // them is 0.
    EXPECT_EQ(fresh.m_cmdRegs.featureHob | fresh.m_cmdRegs.countHob | fresh.m_cmdRegs.lbaLowHob |
                  fresh.m_cmdRegs.lbaMidHob | fresh.m_cmdRegs.lbaHighHob | fresh.m_cmdRegs.feature |
                  fresh.m_cmdRegs.lbaMid | fresh.m_cmdRegs.lbaHigh,
              0);
    EXPECT_EQ(fresh.m_retRegs.lbaLow, 1);
    EXPECT_EQ(fresh.m_retRegs.device, 0xA0);
    EXPECT_EQ(fresh.m_retRegs.count | fresh.m_retRegs.lbaMid | fresh.m_retRegs.lbaHigh, 0);
    EXPECT_EQ(fresh.m_timeoutSec, 60);
    EXPECT_EQ(fresh.m_remaining, 256u);
    EXPECT_EQ(fresh.m_blockSectors, 1);
    EXPECT_EQ(fresh.m_buffersAllocated | fresh.m_useExplicitCount | fresh.m_ext48, 0);
    EXPECT_EQ(fresh.m_explicitCount, 0u);
    EXPECT_EQ(fresh.m_dataPort | fresh.m_statusPort | fresh.m_devCtlPort, 0);
    EXPECT_EQ(fresh.m_readBuf, nullptr);
}

TEST_F(CAtaFake, AllocBuffersZeroesBothAndFreeBuffersReleasesThem)
{
    ASSERT_EQ(ata.AllocBuffers(65536, 32768), 1);
    EXPECT_EQ(ata.m_buffersAllocated, 1);
    EXPECT_EQ(ata.m_readBufSize, 65536u);
    EXPECT_EQ(ata.m_writeBufSize, 32768u);
    EXPECT_EQ(machine.LiveBlocks(), 2);
    // The larger of the two sizes, so that the same zeros serve to check both buffers.
    const std::vector<uint8_t> zeros(65536, 0);
    EXPECT_EQ(std::memcmp(ata.m_readBuf, zeros.data(), 65536), 0);
    EXPECT_EQ(std::memcmp(ata.m_writeBuf, zeros.data(), 32768), 0);
    ata.FreeBuffers();
    EXPECT_EQ(ata.m_buffersAllocated, 0);
    EXPECT_EQ(machine.LiveBlocks(), 0);
}

TEST_F(CAtaFake, AllocBuffersFailingHoldsNothing)
{
    // Failing the second allocation is the harder case: the read buffer is already held by then
    // and has to be released again, or one live block would remain.
    for (int failing : {1, 2}) {
        fake::Machine local;
        platform::Install(&local, &console);
        local.FailAllocation(failing);
        CAta fresh;
        EXPECT_EQ(fresh.AllocBuffers(65536, 32768), 0) << failing;
        EXPECT_EQ(fresh.m_buffersAllocated, 0) << failing;
        EXPECT_EQ(local.LiveBlocks(), 0) << failing;
    }
    // The local machines are gone by now, so the fixture's own must be installed again before
    // anything else, such as the destruction of ata, goes through the platform.
    platform::Install(&machine, &console);
}

// A second call may come without FreeBuffers in between. Two live blocks rather than four show
// that the first pair did not leak.
TEST_F(CAtaFake, AllocBuffersAgainReleasesTheEarlierPair)
{
    ASSERT_EQ(ata.AllocBuffers(1024, 512), 1);
    ASSERT_EQ(ata.AllocBuffers(65536, 32768), 1);
    EXPECT_EQ(machine.LiveBlocks(), 2);
    EXPECT_EQ(ata.m_readBufSize, 65536u);
}

TEST_F(CAtaFake, DestructorReleasesHeldBuffers)
{
    {
        CAta scoped;
        ASSERT_EQ(scoped.AllocBuffers(1024, 512), 1);
        EXPECT_EQ(machine.LiveBlocks(), 2);
    }
    EXPECT_EQ(machine.LiveBlocks(), 0);
}

// The position divided by two picks the channel and its lowest bit picks the slave: 5 is channel
// 2, slave 1. Positions 7, 16 and 255 have no base here and yield base 0, so their ports are the
// bare offsets 0 to 7.
TEST_F(CAtaFake, SelectDriveComputesThePortsOfThePosition)
{
    struct Case {
        uint8_t position;
        uint16_t base;
        uint16_t control;
        uint8_t slave;
    };
    ata.m_cmdBase[2] = 0xC000;
    ata.m_ctlBase[2] = 0xC402;
    const Case cases[] = {{0, 0x1F0, 0x3F6, 0}, {1, 0x1F0, 0x3F6, 1},   {2, 0x170, 0x376, 0},
                          {3, 0x170, 0x376, 1}, {5, 0xC000, 0xC402, 1}, {7, 0, 0, 1},
                          {16, 0, 0, 0},        {255, 0, 0, 1}};
    for (const Case& c : cases) {
        ata.SelectDrive(c.position);
        const uint16_t ports[] = {
            ata.m_dataPort,   ata.m_featurePort, ata.m_errorPort,  ata.m_countPort,   ata.m_lbaLowPort,
            ata.m_lbaMidPort, ata.m_lbaHighPort, ata.m_devicePort, ata.m_commandPort, ata.m_statusPort};
        // Feature and error share offset 1, and command and status share offset 7, in the order of
        // the ports array above.
        const uint16_t offsets[] = {0, 1, 1, 2, 3, 4, 5, 6, 7, 7};
        for (size_t i = 0; i < std::size(ports); ++i) {
            EXPECT_EQ(ports[i], c.base + offsets[i]) << int(c.position) << " port " << i;
        }
        EXPECT_EQ(ata.m_devCtlPort, c.control) << int(c.position);
        EXPECT_EQ(ata.m_altStatusPort, c.control) << int(c.position);
        EXPECT_EQ(ata.m_slave, c.slave) << int(c.position);
    }
    // Selecting a drive just computes ports. The device register is first written when a command
    // is issued.
    EXPECT_TRUE(machine.log.empty());
}

TEST_F(CAtaFake, SetRegsPlaceEveryByte)
{
    ata.SetRegs48(1, 2, 3, 4, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0xE0, 0x24);
    // A reference, so the checks after SetRegs28 see the new values without fetching the registers
    // again.
    const AtaCmdRegs& r = ata.m_cmdRegs;
    EXPECT_EQ(r.feature, 1);
    EXPECT_EQ(r.featureHob, 2);
    EXPECT_EQ(r.count, 3);
    EXPECT_EQ(r.countHob, 4);
    EXPECT_EQ(r.lbaLow, 0x10);
    EXPECT_EQ(r.lbaMid, 0x11);
    EXPECT_EQ(r.lbaHigh, 0x12);
    EXPECT_EQ(r.lbaLowHob, 0x13);
    EXPECT_EQ(r.lbaMidHob, 0x14);
    EXPECT_EQ(r.lbaHighHob, 0x15);
    EXPECT_EQ(r.device, 0xE0);
    EXPECT_EQ(r.command, 0x24);
    ata.SetRegs28(5, 6, 7, 8, 9, 0xA0, 0xEC);
    EXPECT_EQ(r.feature, 5);
    EXPECT_EQ(r.count, 6);
    EXPECT_EQ(r.lbaLow, 7);
    EXPECT_EQ(r.lbaMid, 8);
    EXPECT_EQ(r.lbaHigh, 9);
    EXPECT_EQ(r.device, 0xA0);
    EXPECT_EQ(r.command, 0xEC);
    EXPECT_EQ(r.featureHob, 2) << "HOB bytes keep their values";
    EXPECT_EQ(r.lbaHighHob, 0x15);
}

TEST_F(CAtaFake, NonData28IssuesAndReadsBackInOrder)
{
    ata.SetRegs28(0xD8, 0x01, 0x02, 0x4F, 0xC2, 0xA0, 0xB0);
    ASSERT_EQ(ata.Exec28(ata.m_cmdRegs, kProtocolNonData), 1);
    // The order is: wait for BSY to clear on the alternate status, select the drive with the DEV
    // bit alone, check readiness on the status port, write the registers and end with the command,
    // since that write starts it. After it come the BSY wait, one status read for ERR, and the
    // eight reads that fill m_retRegs.
    const std::vector<Access> expected = {
        In8(kCtl),         Out8(kDev, 0x00), In8(kStat),       In8(kStat),      Out8(kErr, 0xD8),
        Out8(kCnt, 0x01),  Out8(kLo, 0x02),  Out8(kMid, 0x4F), Out8(kHi, 0xC2), Out8(kDev, 0xA0),
        Out8(kStat, 0xB0), In8(kCtl),        In8(kStat),       In8(kStat),      In8(kDev),
        In8(kHi),          In8(kMid),        In8(kLo),         In8(kCnt),       In8(kErr),
        In8(kCtl)};
    EXPECT_EQ(machine.log, expected);
    EXPECT_EQ(ata.m_errorClass, 0);
}

TEST_F(CAtaFake, NonData48WritesHobFirstAndReadsBothHalvesBack)
{
    ata.SelectDrive(1);
    machine.Hob(kCnt, 0x12);
    machine.Hob(kLo, 0x34);
    machine.Hob(kMid, 0x56);
    machine.Hob(kHi, 0x78);
    machine.Steady(kCnt, 0x9A);
    machine.Steady(kLo, 0xBC);
    machine.Steady(kMid, 0xDE);
    machine.Steady(kHi, 0xF0);
    ata.SetRegs48(0x01, 0x02, 0x03, 0x04, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0xE0, 0x42);
    ASSERT_EQ(ata.Exec48(ata.m_cmdRegs, kProtocolNonData), 1);
    // For 48-bit commands a register keeps the previous byte behind the current one, so the HOB
    // byte has to be written first: count 0x04 then 0x03, LBA 0x13 to 0x15 then 0x10 to 0x12. On
    // the way back, 0x80 in device control exposes the HOB bytes for the first pass of reads and
    // 0x00 returns to the current bytes for the second. Device 0xE0 goes out as 0xF0 because
    // position 1 is a slave.
    const std::vector<Access> expected = {
        In8(kCtl),         Out8(kDev, 0x10), In8(kStat),       In8(kStat),       Out8(kErr, 0x02),
        Out8(kErr, 0x01),  Out8(kCnt, 0x04), Out8(kCnt, 0x03), Out8(kLo, 0x13),  Out8(kMid, 0x14),
        Out8(kHi, 0x15),   Out8(kLo, 0x10),  Out8(kMid, 0x11), Out8(kHi, 0x12),  Out8(kDev, 0xF0),
        Out8(kStat, 0x42), In8(kCtl),        In8(kStat),       Out8(kCtl, 0x80), In8(kErr),
        In8(kCnt),         In8(kLo),         In8(kMid),        In8(kHi),         In8(kDev),
        In8(kStat),        In8(kCtl),        Out8(kCtl, 0x00), In8(kErr),        In8(kCnt),
        In8(kLo),          In8(kMid),        In8(kHi),         In8(kDev),        In8(kStat),
        In8(kCtl)};
    EXPECT_EQ(machine.log, expected);
    // The 48-bit mode lasts for one command, so a later Exec28 starts without it.
    EXPECT_EQ(ata.m_ext48, 0);
    EXPECT_EQ(ata.m_cmdRegs.devCtl, 0x00);
}

// One sector each way, the drive showing DRQ throughout: the data-in
// loop reads the status before and after the block, the data-out loop
// checks ERR before it, DRQ, then ERR in the status and alternate status.
TEST_F(CAtaFake, PioDataInAndOutAccessTheRegistersInOrder)
{
    ASSERT_EQ(ata.AllocBuffers(65536, 32768), 1);
    machine.Steady(kStat, kReadyDrq);
    // What both directions have in common up to the command byte, which differs by case and is
    // appended in the loop.
    const std::vector<Access> issue = {
        In8(kCtl),        Out8(kDev, 0x00), In8(kStat),       In8(kStat),      Out8(kErr, 0x00),
        Out8(kCnt, 0x01), Out8(kLo, 0x01),  Out8(kMid, 0x00), Out8(kHi, 0x00), Out8(kDev, 0xE0)};
    const std::vector<Access> readBack = {In8(kStat), In8(kDev), In8(kHi),  In8(kMid),
                                          In8(kLo),   In8(kCnt), In8(kErr), In8(kCtl)};
    struct Case {
        uint8_t command;
        AtaProtocol protocol;
        std::vector<Access> protocolAccesses;
    };
    const Case cases[] = {
        {0x20, kProtocolPioIn, {In8(kCtl), In8(kStat), {Op::Ins, kBase, 128}, In8(kStat), In8(kCtl)}},
        {0x30,
         kProtocolPioOut,
         {In8(kCtl), In8(kStat), In8(kStat), {Op::Outs, kBase, 128}, In8(kStat), In8(kCtl), In8(kCtl)}},
    };
    for (const Case& c : cases) {
        machine.log.clear();
        ASSERT_EQ(ata.Exec28(Regs28(1, c.command), c.protocol), 1) << Text();
        std::vector<Access> expected = issue;
        expected.push_back(Out8(kStat, c.command));
        expected.insert(expected.end(), c.protocolAccesses.begin(), c.protocolAccesses.end());
        expected.insert(expected.end(), readBack.begin(), readBack.end());
        EXPECT_EQ(machine.log, expected) << std::hex << int(c.command);
    }
}

// The registers are read back in both halves even when the command fails, because they name the
// sector that failed. The six LBA bytes join from the highest HOB byte down: 65 43 21 from the HOB
// half, then CB A9 87 from the current half.
TEST_F(CAtaFake, Failed48BitCommandKeepsHobAndCurrentBytes)
{
    machine.Hob(kCnt, 0x00);
    machine.Hob(kLo, 0x21);
    machine.Hob(kMid, 0x43);
    machine.Hob(kHi, 0x65);
    machine.Steady(kCnt, 0x01);
    machine.Steady(kLo, 0x87);
    machine.Steady(kMid, 0xA9);
    machine.Steady(kHi, 0xCB);
    machine.Steady(kStat, kReady | 0x01);
    machine.Steady(kErr, 0x40);
    ata.SetRegs48(0, 0, 1, 0, 0x87, 0xA9, 0xCB, 0x21, 0x43, 0x65, 0xE0, 0x42);
    EXPECT_EQ(ata.Exec48(ata.m_cmdRegs, kProtocolNonData), 0);
    EXPECT_EQ(ata.m_ext48, 0);
    EXPECT_EQ(ata.m_errorClass, kErrorDeviceError);
    EXPECT_EQ(Text(), "Uncorrectable Error");
    const AtaRetRegs& r = ata.m_retRegs;
    const uint64_t lba = uint64_t{r.lbaHighHob} << 40 | uint64_t{r.lbaMidHob} << 32 |
                         uint64_t{r.lbaLowHob} << 24 | uint64_t{r.lbaHigh} << 16 |
                         uint64_t{r.lbaMid} << 8 | r.lbaLow;
    EXPECT_EQ(lba, 0x654321CBA987u);
    EXPECT_EQ(r.count, 0x01);
    EXPECT_EQ(r.countHob, 0x00);
}

TEST_F(CAtaFake, DevBitFollowsThePositionWhateverTheCallerGave)
{
    for (uint8_t position : {0, 1, 2, 3}) {
        for (uint8_t device : {0xA0, 0xB0, 0xE0, 0xF5, 0x00}) {
            machine.log.clear();
            ata.SelectDrive(position);
            const uint16_t devicePort = position < 2 ? kDev : 0x176;
            const uint16_t controlPort = position < 2 ? kCtl : 0x376;
            // The status port lies one above the device port, on either channel.
            machine.Steady(devicePort + 1, kReady);
            machine.Steady(controlPort, kReady);
            ata.SetRegs28(0, 0, 0, 0, 0, device, 0x70);
            ASSERT_EQ(ata.Exec28(ata.m_cmdRegs, kProtocolNonData), 1);
            // Odd positions are slaves. Device 0xB0 at position 0 goes out as 0xA0, and 0xA0 at
            // position 1 as 0xB0. The other bits pass unchanged, so 0xF5 becomes 0xE5 on a master.
            const uint8_t dev = position % 2 ? 0x10 : 0x00;
            const std::vector<Access> writes = machine.Writes();
            // Eight writes: the drive selection, then feature, count, the three LBA bytes, the
            // device register at index 6 and the command at index 7.
            ASSERT_EQ(writes.size(), 8u);
            EXPECT_EQ(writes[0], Out8(devicePort, dev)) << int(position);
            EXPECT_EQ(writes[6], Out8(devicePort, (device & ~0x10) | dev))
                << int(position) << " " << int(device);
        }
    }
}

TEST_F(CAtaFake, SoftResetPulsesSrstForOneMillisecond)
{
    ata.m_errorClass = kErrorDeviceError;
    std::strcpy(ata.m_errorText, "Aborted Command");
    ata.SoftReset();
    // SRST is bit 0x04 of device control. The log ends with the bit cleared and holds no status
    // read, so SoftReset returns without waiting for the drive to become ready.
    const std::vector<Access> expected = {Out8(kCtl, 0x04), fake::Delay(1), Out8(kCtl, 0x00)};
    EXPECT_EQ(machine.log, expected);
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(ata.m_errorClass, kErrorDeviceError) << "only the text is cleared";
    EXPECT_EQ(ata.m_cmdRegs.devCtl, 0x00);
}

// One row of the sector-count rules: the registers and mode going in, and the number of sectors
// that must move. The HOB count is set for 28-bit rows too, to show that it has no effect there.
struct CountCase {
    uint8_t command;
    uint8_t count;
    uint8_t countHob;
    bool ext48;
    uint8_t explicitCount;  // 0: none
    AtaProtocol protocol;
    uint32_t sectors;
};

class SectorCount : public CAtaFake, public ::testing::WithParamInterface<CountCase> {};

TEST_P(SectorCount, MovesTheNumberOfSectorsTheRulesGive)
{
    const CountCase& c = GetParam();
    ASSERT_EQ(ata.AllocBuffers(65536, 32768), 1);
    machine.Steady(kStat, kReadyDrq);
    // The flag, not the value, turns the explicit count on; this table uses 0 to mean that the
    // flag is off.
    ata.m_useExplicitCount = c.explicitCount != 0;
    ata.m_explicitCount = c.explicitCount;
    ata.SetRegs48(0, 0, c.count, c.countHob, 1, 0, 0, 0, 0, 0, 0xE0, c.command);
    const uint8_t ok =
        c.ext48 ? ata.Exec48(ata.m_cmdRegs, c.protocol) : ata.Exec28(ata.m_cmdRegs, c.protocol);
    ASSERT_EQ(ok, 1) << ata.m_errorText;
    const Op op = c.protocol == kProtocolPioIn ? Op::Ins : Op::Outs;
    EXPECT_EQ(machine.Count(op), c.sectors);
    for (const Access& a : machine.log) {
        if (a.op == op) {
            ASSERT_EQ(a.value, 128u) << "one sector per block";
        }
    }
    EXPECT_EQ(ata.m_blockSectors, 1);
    // Reaching exactly 0 shows that the loop ended because the sectors were used up.
    EXPECT_EQ(ata.m_remaining, 0u);
}

// A count of 0 stands for the largest transfer: 256 sectors in 28-bit mode and 65536 in 48-bit
// mode, where 0x12 and 0x34 otherwise join to 0x1234. Command 0xEC moves one sector on data-in
// whatever its count says, but follows its count on data-out. Command 0xB0 moves one sector in
// both directions unless an explicit count overrides it.
INSTANTIATE_TEST_SUITE_P(Rules, SectorCount,
                         ::testing::Values(CountCase{0x20, 0, 0, false, 0, kProtocolPioIn, 256},
                                           CountCase{0x20, 5, 9, false, 0, kProtocolPioIn, 5},
                                           CountCase{0x24, 0, 0, true, 0, kProtocolPioIn, 65536},
                                           CountCase{0x24, 0, 1, true, 0, kProtocolPioIn, 256},
                                           CountCase{0x24, 0x34, 0x12, true, 0, kProtocolPioIn, 0x1234},
                                           CountCase{0xEC, 0, 0, false, 0, kProtocolPioIn, 1},
                                           CountCase{0xEC, 9, 0, false, 0, kProtocolPioIn, 1},
                                           CountCase{0xB0, 0, 0, false, 0, kProtocolPioIn, 1},
                                           CountCase{0xB0, 2, 0, false, 2, kProtocolPioIn, 2},
                                           CountCase{0xFB, 0, 0, false, 1, kProtocolPioIn, 1},
                                           CountCase{0x30, 0, 0, false, 0, kProtocolPioOut, 256},
                                           CountCase{0xE8, 1, 0, false, 0, kProtocolPioOut, 1},
                                           CountCase{0xB0, 7, 0, false, 0, kProtocolPioOut, 1},
                                           CountCase{0xB0, 2, 0, false, 2, kProtocolPioOut, 2},
                                           CountCase{0xEC, 3, 0, false, 0, kProtocolPioOut, 3},
                                           CountCase{0x34, 0, 0, true, 0, kProtocolPioOut, 65536}));

TEST_F(CAtaFake, ReadLongerThanTheBufferWrapsToItsStart)
{
    ASSERT_EQ(ata.AllocBuffers(65536, 32768), 1);
    machine.Steady(kStat, kReadyDrq);
    // 256 sectors are 131072 bytes, twice the read buffer, so sectors 128 to 255 replace sectors 0
    // to 127. The fake numbers the 32-bit values it delivers in sequence, which makes each one
    // show the sector it came from.
    ASSERT_EQ(ata.Exec28(Regs28(0, 0x20), kProtocolPioIn), 1);
    const auto* dwords = reinterpret_cast<const uint32_t*>(ata.m_readBuf);
    EXPECT_EQ(dwords[0], 128u * 128u) << "sector 128 at the start";
    EXPECT_EQ(dwords[16383], 256u * 128u - 1) << "sector 255 at the end";
}

TEST_F(CAtaFake, WriteLongerThanTheBufferSendsItAgainFromItsStart)
{
    ASSERT_EQ(ata.AllocBuffers(65536, 32768), 1);
    auto* source = reinterpret_cast<uint32_t*>(ata.m_writeBuf);
    // The write buffer holds 8192 values, or 64 sectors, so a write of 256 sectors sends it four
    // times over.
    for (uint32_t i = 0; i < 8192; ++i) source[i] = i;
    machine.Steady(kStat, kReadyDrq);
    ASSERT_EQ(ata.Exec28(Regs28(0, 0x30), kProtocolPioOut), 1);
    ASSERT_EQ(machine.written.size(), 256u * 128u);
    // The step of 97 has no common factor with 128, so the samples fall on changing positions
    // within the sectors.
    for (uint32_t i = 0; i < machine.written.size(); i += 97) {
        ASSERT_EQ(machine.written[i], i % 8192u) << i;
    }
}

// A buffer that does not hold a whole number of sectors: the block that
// would not fit behind the last one goes to the start instead.
TEST_F(CAtaFake, BlockThatWouldNotFitGoesToTheStartOfTheBuffer)
{
    // 1000 bytes hold one sector and 488 spare bytes. A second sector would end at byte 1024, past
    // the end, so each further sector lands at the start and the third is the one left there.
    ASSERT_EQ(ata.AllocBuffers(1000, 1000), 1);
    auto* source = reinterpret_cast<uint32_t*>(ata.m_writeBuf);
    for (uint32_t i = 0; i < 250; ++i) source[i] = i;
    machine.Steady(kStat, kReadyDrq);

    ASSERT_EQ(ata.Exec28(Regs28(3, 0x20), kProtocolPioIn), 1);
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(ata.m_readBuf)[0], 2u * 128u) << "the third sector";
    ASSERT_EQ(ata.Exec28(Regs28(2, 0x30), kProtocolPioOut), 1);
    ASSERT_EQ(machine.written.size(), 256u);
    EXPECT_EQ(machine.written[128], 0u) << "the second sector sent from the start again";
    EXPECT_EQ(machine.written[255], 127u);
}

// An explicit count of 0 moves nothing and ends at once: the count of
// remaining sectors never passes below zero.
TEST_F(CAtaFake, ExplicitCountOfZeroMovesNothing)
{
    ASSERT_EQ(ata.AllocBuffers(65536, 32768), 1);
    ata.m_useExplicitCount = 1;
    // The flag is set with a count of 0, and the count register below says 2: the explicit value
    // wins even when it is zero.
    ata.m_explicitCount = 0;
    for (const AtaProtocol protocol : {kProtocolPioIn, kProtocolPioOut}) {
        machine.log.clear();
        ata.SetRegs28(0xD5, 2, 0x9E, 0x4F, 0xC2, 0x00, 0xB0);
        ASSERT_EQ(ata.Exec28(ata.m_cmdRegs, protocol), 1) << Text();
        EXPECT_EQ(ata.m_remaining, 0u);
        EXPECT_EQ(machine.Count(Op::Ins) + machine.Count(Op::Outs), 0u);
        // A bound on the register reads: a counter that wrapped below zero would keep the loop
        // polling far beyond it.
        EXPECT_LT(machine.Count(Op::In8), 30u);
    }
}

// Without DRQ a data-in block is counted as done but nothing is read from the data port. The
// command still returns 1, so that result alone does not tell a caller that the buffer was filled.
TEST_F(CAtaFake, DataInWithoutDrqCountsEveryBlockAndLeavesTheBuffer)
{
    ASSERT_EQ(ata.AllocBuffers(65536, 32768), 1);
    std::memset(ata.m_readBuf, 0xAB, 4096);
    ASSERT_EQ(ata.Exec28(Regs28(3, 0x20), kProtocolPioIn), 1);
    EXPECT_EQ(machine.Count(Op::Ins), 0u);
    EXPECT_EQ(ata.m_readBuf[0], 0xAB);
    EXPECT_EQ(ata.m_readBuf[4095], 0xAB);
    EXPECT_EQ(ata.m_remaining, 0u);
}

TEST_F(CAtaFake, DrqAfterTheLastSectorIsDataOverrun)
{
    ASSERT_EQ(ata.AllocBuffers(65536, 32768), 1);
    machine.Steady(kStat, kReadyDrq);
    // Alternate status: before the command, before the data, after the one
    // sector (data-out reads it twice there), then the read-back.
    machine.Script(kCtl, {kReady, kReady, kReadyDrq, kReadyDrq});
    EXPECT_EQ(ata.Exec28(Regs28(1, 0xE4), kProtocolPioIn), 0);
    EXPECT_EQ(ata.m_errorClass, kErrorDataOverrun);
    EXPECT_EQ(Text(), "Data Overrun");
    // Here DRQ shows up at the second of the two alternate status reads after the block, and that
    // is enough to report the overrun.
    machine.Script(kCtl, {kReady, kReady, kReady, kReadyDrq, kReadyDrq});
    EXPECT_EQ(ata.Exec28(Regs28(1, 0xE8), kProtocolPioOut), 0);
    EXPECT_EQ(ata.m_errorClass, kErrorDataOverrun);
    EXPECT_EQ(Text(), "Data Overrun");
}

TEST_F(CAtaFake, ErrDuringDataTransferIsADeviceError)
{
    ASSERT_EQ(ata.AllocBuffers(65536, 32768), 1);
    machine.Steady(kErr, 0x10);
    // Data-in: the second status read of the second block shows ERR.
    machine.Steady(kStat, kReadyDrq);
    // Two ready values serve the reads before the registers are written; after that each block
    // takes two, one before and one after its data. The sixth value carries ERR, by which time the
    // second block has already been read, hence two transfers out of four.
    machine.Script(kStat, {kReady, kReady, kReadyDrq, kReady, kReadyDrq, kReady | 0x01});
    EXPECT_EQ(ata.Exec28(Regs28(4, 0x20), kProtocolPioIn), 0);
    EXPECT_EQ(machine.Count(Op::Ins), 2u);
    EXPECT_EQ(ata.m_errorClass, kErrorDeviceError);
    EXPECT_EQ(Text(), "ID Not Found");
    // Data-out: ERR in the alternate status after the first block.
    machine.log.clear();
    // The values go to the reads before the command, after it, and twice after the first block.
    // ERR in the last of them stops the write before the second block.
    machine.Script(kCtl, {kReady, kReady, kReady, kReady | 0x01});
    EXPECT_EQ(ata.Exec28(Regs28(4, 0x30), kProtocolPioOut), 0);
    EXPECT_EQ(machine.Count(Op::Outs), 1u);
    EXPECT_EQ(ata.m_errorClass, kErrorDeviceError);
}

struct TimeoutCase {
    uint16_t timeoutSec;
    uint32_t startTicks;
    // A limit of 2 seconds is 36.4 timer ticks at about 18.2 a second. Passes 1 to 36 read the
    // register and tick 37 ends the wait, giving 36 reads; 60 seconds give 1092 the same way.
    size_t reads;  // register reads before the time ran out
};

class WaitTimeout : public CAtaFake, public ::testing::WithParamInterface<TimeoutCase> {};

// One tick passes per tick read, so a pass is a tick: the wait runs out at the
// first whole tick past the limit, and the time is compared before each read.
TEST_P(WaitTimeout, BusyDriveRunsOutAfterTheLimit)
{
    const TimeoutCase& c = GetParam();
    ata.m_timeoutSec = c.timeoutSec;
    machine.SetTicks(c.startTicks, 1);
    machine.Steady(kCtl, kBusy);
    EXPECT_EQ(ata.WaitNotBusy(), 0);
    EXPECT_EQ(machine.Count(Op::In8), c.reads);
    machine.log.clear();
    // The first wait used up ticks, so the clock is set back to give the second wait the same
    // start.
    machine.SetTicks(c.startTicks, 1);
    // DRDY without DSC: the drive is not busy, yet it never counts as ready.
    machine.Steady(kStat, 0x40);
    EXPECT_EQ(ata.WaitReady(), 0);
    EXPECT_EQ(machine.Count(Op::In8), c.reads + 1) << "the pass that ran out reads once more";
}

// 0x1800B0 is the number of BIOS timer ticks in a day, after which the counter starts again at 0.
// The last two rows begin 10 ticks and 1 tick before that point, so the wait crosses midnight and
// must still last as long as the others.
INSTANTIATE_TEST_SUITE_P(Limits, WaitTimeout,
                         ::testing::Values(TimeoutCase{2, 1000, 36}, TimeoutCase{60, 1000, 1092},
                                           TimeoutCase{2, 0x1800B0 - 10, 36},
                                           TimeoutCase{60, 0x1800B0 - 1, 1092}));

TEST_F(CAtaFake, NoLimitWaitsAsLongAsTheDriveTakes)
{
    // A limit of 0 means no limit. At 5000 ticks per read, 3000 busy reads span 15 million ticks,
    // more than nine days, and the wait still ends with success at read 3001.
    ata.m_timeoutSec = 0;
    machine.SetTicks(0, 5000);
    machine.Script(kCtl, std::vector<uint8_t>(3000, kBusy));
    EXPECT_EQ(ata.WaitNotBusy(), 1);
    EXPECT_EQ(machine.Count(Op::In8), 3001u);
}

// A command's waits, before and after it is written, run out at the limit in
// force as it is issued, whatever the limit of the command before it; the
// failed command's register read-back reads the alternate status once more.
TEST_F(CAtaFake, CommandWaitsRunOutAtTheLimitInForceAsItIsIssued)
{
    struct Case {
        uint16_t timeoutSec;
        size_t busyReads;
    };
    // Going from 2 to 60 and back to 2 shows a limit carried over from the previous command in
    // either direction, be it too short or too long.
    for (const Case c : {Case{2, 36}, Case{60, 1092}, Case{2, 36}}) {
        ata.m_timeoutSec = c.timeoutSec;
        machine.log.clear();
        machine.SetTicks(1000, 1);
        machine.Steady(kCtl, kBusy);
        EXPECT_EQ(ata.Exec28(Regs28(1, 0x40), kProtocolNonData), 0);
        EXPECT_EQ(std::count(machine.log.begin(), machine.log.end(), In8(kCtl)), c.busyReads + 1)
            << "before the command, limit " << c.timeoutSec;
        machine.log.clear();
        machine.SetTicks(1000, 1);
        // One ready value lets the command go out, then the lasting busy value returns. That read
        // is the extra one in the count: 1 + 36 + 1 for a limit of 2 seconds.
        machine.Script(kCtl, {kReady});
        EXPECT_EQ(ata.Exec28(Regs28(1, 0x40), kProtocolNonData), 0);
        EXPECT_EQ(std::count(machine.log.begin(), machine.log.end(), In8(kCtl)), c.busyReads + 2)
            << "after the command, limit " << c.timeoutSec;
    }
}

TEST_F(CAtaFake, ReadyInThePassThatRanOutIsNotReady)
{
    ata.m_timeoutSec = 2;
    // With 35 values that are not ready, the ready one arrives at read 36, the last within the
    // limit. With 36 it arrives at the extra read of the pass that ran out, and the wait fails
    // although the drive shows ready.
    for (size_t notReady : {35u, 36u}) {
        machine.log.clear();
        machine.SetTicks(500, 1);
        std::vector<uint8_t> script(notReady, 0x00);
        script.push_back(kReady);
        machine.Script(kStat, script);
        EXPECT_EQ(ata.WaitReady(), notReady == 35u ? 1 : 0) << notReady;
    }
}

TEST_F(CAtaFake, ReadyNeedsDrdyAndDscWithoutBsyAndDf)
{
    struct Case {
        uint8_t status;
        uint8_t ready;
    };
    // DRQ (0x58) and ERR (0x51) do not stand in the way of ready. 0x40 lacks DSC, 0x10 lacks DRDY,
    // 0x70 has DF set and 0xD0 has BSY set.
    const Case cases[] = {{0x50, 1}, {0x58, 1}, {0x51, 1}, {0x40, 0},
                          {0x10, 0}, {0x70, 0}, {0xD0, 0}, {0x00, 0}};
    ata.m_timeoutSec = 2;
    for (const Case& c : cases) {
        machine.SetTicks(0, 1);
        machine.Steady(kStat, c.status);
        EXPECT_EQ(ata.WaitReady(), c.ready) << std::hex << int(c.status);
    }
}

TEST_F(CAtaFake, NotReadyBeforeTheCommandLeavesItUnwritten)
{
    ata.m_timeoutSec = 2;
    machine.SetTicks(0, 1);
    machine.Steady(kStat, 0x40);
    EXPECT_EQ(ata.Exec28(Regs28(1, 0xEC), kProtocolPioIn), 0);
    EXPECT_EQ(ata.m_errorClass, kErrorDeviceNotReady);
    EXPECT_EQ(Text(), "Device Not Ready");
    // Selecting the drive is a write too, so the log is not empty; what must be absent is a write
    // to the command port, which is kStat.
    for (const Access& a : machine.Writes()) EXPECT_NE(a.port, kStat);
}

TEST_F(CAtaFake, BusyBeforeOrAfterTheCommandIsBsyClearTimeout)
{
    ata.m_timeoutSec = 2;
    machine.SetTicks(0, 1);
    machine.Steady(kCtl, kBusy);
    EXPECT_EQ(ata.Exec28(Regs28(1, 0x40), kProtocolNonData), 0);
    EXPECT_EQ(ata.m_errorClass, kErrorBsyClearTimeout);
    EXPECT_EQ(Text(), "BSY Clear Timeout");
    // Ready once, then busy again: the command is written and the wait after it runs out. The
    // error class is the same as before, so the last write is what tells the two cases apart.
    machine.Script(kCtl, {kReady});
    EXPECT_EQ(ata.Exec28(Regs28(1, 0x40), kProtocolNonData), 0);
    EXPECT_EQ(ata.m_errorClass, kErrorBsyClearTimeout);
    EXPECT_EQ(machine.Writes().back(), Out8(kStat, 0x40)) << "the command was written";
}

TEST_F(CAtaFake, DeviceErrorTextComesFromTheWholeErrorRegister)
{
    struct Case {
        uint8_t error;
        const char* text;
    };
    // The register is compared as a whole, not bit by bit: 0x40 has a text, but 0x41, which joins
    // it with 0x01, falls to the unknown one, as does 0x00.
    const Case cases[] = {{0x01, "Addr Mark Not Found"}, {0x02, "Track 0 Not Found"},
                          {0x04, "Aborted Command"},     {0x10, "ID Not Found"},
                          {0x40, "Uncorrectable Error"}, {0x80, "CRC Error Occured"},
                          {0x41, "Unknown Error"},       {0x84, "Unknown Error"},
                          {0x00, "Unknown Error"},       {0x08, "Unknown Error"}};
    machine.Steady(kStat, kReady | 0x01);
    for (const Case& c : cases) {
        machine.Steady(kErr, c.error);
        EXPECT_EQ(ata.Exec28(Regs28(1, 0x40), kProtocolNonData), 0);
        EXPECT_EQ(ata.m_errorClass, kErrorDeviceError);
        EXPECT_EQ(ata.m_retRegs.error, c.error);
        EXPECT_EQ(Text(), c.text) << std::hex << int(c.error);
    }
}

// SetError returns 0, the same value a failed Exec28 or Exec48 returns. A class without a text of
// its own leaves an empty string.
TEST_F(CAtaFake, SetErrorStoresTheTextOfEveryClass)
{
    struct Case {
        AtaErrorClass errorClass;
        const char* text;
    };
    const Case cases[] = {{kErrorDrqAssertTimeout, "DRQ Assert Timeout"},
                          {kErrorBsyClearTimeout, "BSY Clear Timeout"},
                          {kErrorDeviceNotReady, "Device Not Ready"},
                          {kErrorDataUnderrun, "Data Underrun"},
                          {kErrorDataOverrun, "Data Overrun"},
                          {kErrorDmaDataOverrun, "DMA Data Overrun"},
                          {kErrorRecovered, "Recovered Error"},
                          {static_cast<AtaErrorClass>(7), ""},
                          {static_cast<AtaErrorClass>(4), ""}};
    for (const Case& c : cases) {
        // Filling the field with 'x' first reveals any byte that SetError leaves alone. The text
        // is padded with zeros to the full 20 bytes, so 19 characters is the longest that still
        // ends in a zero.
        std::memset(ata.m_errorText, 'x', sizeof ata.m_errorText);
        machine.log.clear();
        EXPECT_EQ(ata.SetError(c.errorClass), 0);
        EXPECT_EQ(ata.m_errorClass, c.errorClass);
        EXPECT_EQ(Text(), c.text);
        const std::string padded(ata.m_errorText, sizeof ata.m_errorText);
        EXPECT_EQ(padded, std::string(c.text) + std::string(20 - std::strlen(c.text), '\0'));
        EXPECT_EQ(machine.Count(Op::In8), 8u) << "the registers are read back";
    }
}

TEST_F(CAtaFake, CompareBuffersCountsDifferingPositions)
{
    ASSERT_EQ(ata.AllocBuffers(65536, 32768), 1);
    for (uint32_t i = 0; i < 1024; ++i) ata.m_writeBuf[512 + i] = static_cast<uint8_t>(i);
    for (uint32_t i = 0; i < 1024; ++i) ata.m_readBuf[60000 + i] = static_cast<uint8_t>(i);
    // The two differences sit at index 5 and at the last index, 1023. A length of 1023 leaves out
    // the second, and starting both offsets 6 further on with length 1017 covers 6 to 1022 and so
    // misses both. The first offset is into the read buffer, the second into the write buffer.
    ata.m_readBuf[60000 + 5] ^= 1;
    ata.m_readBuf[60000 + 1023] ^= 0x80;
    EXPECT_EQ(ata.CompareBuffers(60000, 512, 1024), 2u);
    EXPECT_EQ(ata.CompareBuffers(60000, 512, 1023), 1u);
    EXPECT_EQ(ata.CompareBuffers(60006, 518, 1017), 0u);
    EXPECT_EQ(ata.CompareBuffers(60000, 512, 0), 0u);
}

}  // namespace
