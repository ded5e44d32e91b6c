// Register-level behaviour of the channel: selection, empty positions, SRST,
// HOB read-back, busy time, the command observer.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "machines/sim/ide_channel.h"
#include "machines/sim/sim_drive.h"
#include "tests/sim/ide_channel_test_host.h"

namespace sim {
namespace {

using test::Regs28;
using test::TestHost;

// The status of an idle drive after success. Tests compare the whole byte with it, so a stray BSY,
// DRQ, DF or ERR bit fails them as well.
constexpr uint8_t kReady = ata::kStatusDrdy | ata::kStatusDsc;

// One channel with its own clock and host, and no drives until a test attaches them. Time is
// virtual and moves only through accesses and explicit advances, so the timing checks are exact
// and do not depend on the machine running them.
class ChannelTest : public ::testing::Test {
protected:
    // The fixture owns the drive and the channel gets a plain pointer. Tests poll until not busy
    // before their first command, as a busy device takes no register writes.
    void Attach(int position, DriveConfig config = {})
    {
        m_drives[position] = std::make_unique<SimDrive>(std::move(config));
        m_channel.Attach(position, m_drives[position].get());
    }

    // Declaration order matters: the channel is built on the clock, and the host on the channel.
    VirtualClock m_clock;
    IdeChannel m_channel{m_clock};
    TestHost m_host{m_channel};
    std::unique_ptr<SimDrive> m_drives[2];
};

// Who is present, which position is selected, and the byte that both status registers must then
// read.
struct SelectionCase {
    bool master;
    bool slave;
    int selected;
    uint8_t status;
};

// An absent master reads as a floating bus even with a slave present. A lone master answers for
// the missing slave, with a status of its own that differs from the floating bus.
TEST_F(ChannelTest, StatusOfEachPositionDependsOnWhoIsPresent)
{
    const SelectionCase cases[] = {
        {true, true, 0, kReady},
        {true, true, 1, kReady},
        {true, false, 0, kReady},
        {true, false, 1, IdeChannel::kAbsentSlaveStatus},
        {false, true, 0, IdeChannel::kFloatingBus},
        {false, true, 1, kReady},
        {false, false, 0, IdeChannel::kFloatingBus},
        {false, false, 1, IdeChannel::kFloatingBus},
    };
    for (const SelectionCase& c : cases) {
        // Everything is made anew for each case, so neither a selection nor elapsed time carries
        // over.
        VirtualClock clock;
        IdeChannel channel(clock);
        SimDrive master{DriveConfig{}};
        SimDrive slave{DriveConfig{}};
        channel.Attach(0, c.master ? &master : nullptr);
        channel.Attach(1, c.slave ? &slave : nullptr);
        TestHost host(channel);
        host.Select(c.selected);
        host.PollNotBusy();
        SCOPED_TRACE(testing::Message() << c.master << c.slave << " selected " << c.selected);
        // The status and alternate status registers must agree, for empty positions too.
        EXPECT_EQ(channel.ReadCommandBlock(ata::kRegCommandStatus), c.status);
        EXPECT_EQ(channel.ReadControl(), c.status);
    }
}

TEST_F(ChannelTest, MasterAnswersRegisterReadsForMissingSlave)
{
    Attach(0);
    m_host.PollNotBusy();
    m_host.Select(1);
    m_channel.WriteCommandBlock(ata::kRegLbaMid, 0x5A);
    EXPECT_EQ(m_channel.ReadCommandBlock(ata::kRegLbaMid), 0x5A);
    // The device register still shows the slave selected: the master answers for it without
    // changing the selection.
    EXPECT_EQ(m_channel.ReadCommandBlock(ata::kRegDevice), ata::kDeviceDev);
}

TEST_F(ChannelTest, CommandGoesOnlyToSelectedDevice)
{
    Attach(0);
    DriveConfig slaveConfig;
    slaveConfig.model = "SLAVE";
    Attach(1, slaveConfig);
    m_host.PollNotBusy();
    // Device values 0xA0 and 0xB0 differ only in the DEV bit 0x10, which picks the slave here and
    // the master below.
    const test::HostResult slave = m_host.DataIn(Regs28(ata::kCmdIdentify, 0, 1, 1, 0xB0), false);
    // The model starts at word 27, bytes 54 and 55, and ATA strings put the first character of
    // each pair in the high byte. "SLAVE" thus arrives as 'L', 'S'. Both models begin with 'S', so
    // the second character tells the drives apart.
    ASSERT_EQ(slave.blocks, 1u);
    EXPECT_EQ(slave.data[54], 'L');  // word 27 high byte: first model character
    EXPECT_EQ(slave.data[55], 'S');
    const test::HostResult master = m_host.DataIn(Regs28(ata::kCmdIdentify, 0, 1, 1, 0xA0), false);
    ASSERT_EQ(master.blocks, 1u);
    EXPECT_EQ(master.data[55], 'S');
    EXPECT_EQ(master.data[54], 'I');
}

TEST_F(ChannelTest, SoftResetKeepsBusyThenPostsSignatureAndSelectsMaster)
{
    DriveConfig config;
    config.resetMicros = 5000;
    Attach(0, config);
    Attach(1, config);
    m_host.PollNotBusy();
    m_host.Select(1);
    // A value the signature does not contain, so reading 0x01 later proves that the reset replaced
    // it.
    m_channel.WriteCommandBlock(ata::kRegCount, 0x33);

    m_channel.WriteControl(ata::kDevCtlSrst);
    EXPECT_EQ(m_channel.ReadControl() & ata::kStatusBsy, ata::kStatusBsy);
    m_channel.WriteControl(0);
    // The reset time must count from the release of SRST, so the clock is read after the bit is
    // cleared, not when it was set.
    const uint64_t released = m_clock.NowMicros();
    EXPECT_EQ(m_channel.ReadControl() & ata::kStatusBsy, ata::kStatusBsy);
    EXPECT_EQ(m_host.PollNotBusy(), kReady);
    EXPECT_GE(m_clock.NowMicros() - released, 5000u);

    // A zero device register means the master is selected again, although the slave was before.
    // Count 1, LBA 1, 0, 0 is the ATA signature of a drive that is not a packet device.
    EXPECT_EQ(m_channel.ReadCommandBlock(ata::kRegDevice), 0x00);
    EXPECT_EQ(m_channel.ReadCommandBlock(ata::kRegCount), 0x01);
    EXPECT_EQ(m_channel.ReadCommandBlock(ata::kRegLbaLow), 0x01);
    EXPECT_EQ(m_channel.ReadCommandBlock(ata::kRegLbaMid), 0x00);
    EXPECT_EQ(m_channel.ReadCommandBlock(ata::kRegLbaHigh), 0x00);
}

// One control write that changes SRST and HOB together: the HOB bit holds
// through the reset, so the signature's HOB twins read until it clears.
TEST_F(ChannelTest, HobBitSetWithResetReadsSignatureTwins)
{
    Attach(0);
    m_host.PollNotBusy();
    m_channel.WriteControl(ata::kDevCtlSrst | ata::kDevCtlHob);
    // Releases SRST but keeps HOB, so the registers are read through the HOB bit once the drive is
    // ready.
    m_channel.WriteControl(ata::kDevCtlHob);
    m_host.PollNotBusy();
    EXPECT_EQ(m_channel.ReadCommandBlock(ata::kRegCount), 0x00);
    EXPECT_EQ(m_channel.ReadCommandBlock(ata::kRegLbaLow), 0x00);
    // Clearing HOB without another reset brings the signature itself, 0x01, into view.
    m_channel.WriteControl(0);
    EXPECT_EQ(m_channel.ReadCommandBlock(ata::kRegCount), 0x01);
    EXPECT_EQ(m_channel.ReadCommandBlock(ata::kRegLbaLow), 0x01);
}

TEST_F(ChannelTest, ResetEndsCommandInDataPhase)
{
    Attach(0);
    m_host.PollNotBusy();
    m_host.WriteTaskFile(Regs28(ata::kCmdReadSectors, 0, 4, 0, 0xE0), false);
    // DRQ proves that the first block is waiting. None of the four is read, so the reset meets the
    // command halfway.
    ASSERT_EQ(m_host.PollNotBusy() & ata::kStatusDrq, ata::kStatusDrq);
    m_channel.WriteControl(ata::kDevCtlSrst);
    m_channel.WriteControl(0);
    EXPECT_EQ(m_host.PollNotBusy(), kReady);
    // A command cut off by a reset never completes and is not counted.
    EXPECT_EQ(m_channel.CommandCount(), 0u);
}

// Each of these registers is two deep: a write pushes the former value into the HOB half. For an
// offset of 2, the writes 0x12 and 0x22 leave 0x12 behind the HOB bit and 0x22 in front.
TEST_F(ChannelTest, HobBitReadsPreviousContentUntilNextRegisterWrite)
{
    Attach(0);
    m_host.PollNotBusy();
    const uint16_t offsets[] = {ata::kRegCount, ata::kRegLbaLow, ata::kRegLbaMid, ata::kRegLbaHigh};
    for (uint16_t offset : offsets) {
        m_channel.WriteCommandBlock(offset, static_cast<uint8_t>(0x10 + offset));
        m_channel.WriteCommandBlock(offset, static_cast<uint8_t>(0x20 + offset));
    }
    m_channel.WriteControl(ata::kDevCtlHob);
    for (uint16_t offset : offsets) {
        EXPECT_EQ(m_channel.ReadCommandBlock(offset), 0x10 + offset) << offset;
    }
    // The write goes to a register outside the list on purpose: it clears HOB without disturbing
    // the values compared next.
    m_channel.WriteCommandBlock(ata::kRegFeatureError, 0);
    for (uint16_t offset : offsets) {
        EXPECT_EQ(m_channel.ReadCommandBlock(offset), 0x20 + offset) << offset;
    }
}

TEST_F(ChannelTest, StatusPollsLetCommandTimeRun)
{
    DriveConfig config;
    config.mediaRateMBps = 1;
    Attach(0, config);
    m_host.PollNotBusy();
    const uint64_t start = m_clock.NowMicros();
    // A count of 0 in a 28-bit command means 256 sectors, the longest such command: 256 * 512 =
    // 131072 microseconds at this rate.
    m_host.WriteTaskFile(Regs28(ata::kCmdReadVerify, 0, 0, 0, 0xE0), false);
    EXPECT_EQ(m_channel.ReadCommandBlock(ata::kRegCommandStatus) & ata::kStatusBsy, ata::kStatusBsy);
    // Starts at 1 for the status read just above.
    uint32_t polls = 1;
    while ((m_channel.ReadControl() & ata::kStatusBsy) != 0) {
        ++polls;
    }
    const uint64_t mediaMicros = 256 * ata::kSectorBytes;  // at 1 byte per microsecond
    EXPECT_GE(m_clock.NowMicros() - start, mediaMicros);
    // Each busy poll moves the clock on by kBusyPollMicros, which keeps long waits cheap to
    // simulate; the 20 extra polls allow for command overhead.
    EXPECT_LE(polls, mediaMicros / IdeChannel::kBusyPollMicros + 20);
}

// While busy, a device reads BSY alone however often it is polled, and
// takes no register write: the registers read back what it latched.
TEST_F(ChannelTest, BusyDeviceReadsBsyAloneAndTakesNoRegisterWrite)
{
    DriveConfig config;
    config.mediaRateMBps = 1;
    Attach(0, config);
    m_host.PollNotBusy();
    m_host.WriteTaskFile(Regs28(ata::kCmdReadVerify, 0, 0, 0x123456, 0xE0), false);
    m_channel.WriteCommandBlock(ata::kRegLbaMid, 0x77);
    // 0x34 is the middle byte of LBA 0x123456, so the 0x77 written while busy was dropped.
    EXPECT_EQ(m_channel.ReadCommandBlock(ata::kRegLbaMid), 0x34);
    uint8_t status = m_channel.ReadControl();
    uint32_t busyPolls = 0;
    // The limit of 1000 ends the loop if BSY never clears; the final status check then fails.
    for (; (status & ata::kStatusBsy) != 0 && busyPolls < 1000; status = m_channel.ReadControl()) {
        // Compares the whole byte, so DRDY or DSC showing beside BSY fails too.
        ASSERT_EQ(status, ata::kStatusBsy) << busyPolls;
        ++busyPolls;
    }
    EXPECT_GT(busyPolls, 100u);  // 256 sectors at 1 MB/s, 1 ms a poll
    EXPECT_EQ(status, kReady);
}

// A media command is busy for its own sector count, also right after one
// of another count: a scan's commands of one count meet shorter ones.
TEST_F(ChannelTest, EachReadVerifyIsBusyForItsOwnSectorCount)
{
    DriveConfig config;
    config.mediaRateMBps = 1;
    // With no command overhead and no seek, the media time is the whole busy time and can be
    // compared exactly.
    config.commandMicros = 0;
    Attach(0, config);
    std::vector<IdeCommandEvent> events;
    m_channel.SetCommandObserver([&events](const IdeCommandEvent& e) { events.push_back(e); });
    m_host.PollNotBusy();
    uint32_t lba = 0;  // each command starts where the last ended: no seek
    // Long to short, a repeat, and back to long: a busy time kept from the command before would
    // show at a change of count.
    for (const uint32_t sectors : {256u, 1u, 1u, 2u, 256u}) {
        // The cast turns 256 into 0, which the drive takes as 256 sectors.
        m_host.WriteTaskFile(Regs28(ata::kCmdReadVerify, 0, static_cast<uint8_t>(sectors), lba, 0xE0),
                             false);
        const uint64_t issued = m_clock.NowMicros();
        m_host.PollNotBusy();
        ASSERT_FALSE(events.empty());
        // At one byte per microsecond, 1 sector gives 512 and 256 sectors give 131072.
        EXPECT_EQ(events.back().virtualMicros - issued, uint64_t{sectors} * ata::kSectorBytes)
            << sectors;
        lba += sectors;
    }
    EXPECT_EQ(events.size(), 5u);
}

// The channel's accesses advance the clock by themselves: they tell its
// watcher at each mark too, also one installed after the channel was made,
// and a channel that is gone no longer counts.
TEST_F(ChannelTest, AccessesTellTheClocksWatcherAtEachOfItsMarks)
{
    Attach(0);
    m_host.PollNotBusy();
    { IdeChannel gone(m_clock); }
    const uint64_t start = m_clock.NowMicros();
    std::vector<uint64_t> told;
    // The watcher returns its next mark, 5 microseconds on; the second argument sets the first
    // one.
    m_clock.SetWatcher(
        [&](uint64_t nowMicros) {
            told.push_back(nowMicros - start);
            return nowMicros + 5;
        },
        start + 5);
    for (int access = 0; access < 6; ++access) {
        m_channel.ReadCommandBlock(ata::kRegLbaLow);
        m_channel.WriteCommandBlock(ata::kRegCount, 1);
    }
    m_channel.ReadControl();
    m_channel.ReadCommandBlock(ata::kRegCommandStatus);
    m_channel.ReadCommandBlock(ata::kRegCommandStatus);
    // Twelve accesses in the loop and three after it, at 1 microsecond each, make 15 microseconds:
    // marks at 5, 10 and 15. The second falls inside the loop and the last on the final status
    // read.
    EXPECT_EQ(told, (std::vector<uint64_t>{5, 10, 15}));
    // An empty function takes the watcher off.
    m_clock.SetWatcher({}, 0);
    m_channel.ReadControl();
    EXPECT_EQ(told.size(), 3u) << "a watcher removed is told nothing";
}

// A busy time that ran out while the clock moved on elsewhere (another
// channel, a BIOS call) ends at the channel's next access: the command is
// seen ending then, never at an earlier time no access of its host saw.
TEST_F(ChannelTest, ABusyTimeRunOutElsewhereEndsAtTheChannelsNextAccess)
{
    DriveConfig config;
    config.mediaRateMBps = 1;
    Attach(0, config);
    std::vector<IdeCommandEvent> events;
    m_channel.SetCommandObserver([&events](const IdeCommandEvent& e) { events.push_back(e); });
    m_host.PollNotBusy();
    m_host.WriteTaskFile(Regs28(ata::kCmdReadVerify, 0, 0, 0, 0xE0), false);
    const uint64_t mediaMicros = 256 * ata::kSectorBytes;  // at 1 byte per microsecond
    // Moves the clock well past the end of the command without touching the channel, so no event
    // may have come yet.
    m_clock.Advance(2 * mediaMicros);
    EXPECT_TRUE(events.empty());
    // The access takes its own time first, and the command is seen ending at that later moment.
    const uint64_t accessMicros = m_clock.NowMicros() + IdeChannel::kPortAccessMicros;
    // Any register will do, not just status: this plain read is enough to finish the command.
    EXPECT_EQ(m_channel.ReadCommandBlock(ata::kRegLbaLow), 0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].virtualMicros, accessMicros);
    EXPECT_EQ(m_channel.ReadControl(), kReady);
}

TEST_F(ChannelTest, HungDriveRunsOutSixtySecondsInBoundedPolls)
{
    DriveConfig config;
    // In order: kind, trigger, command number, opcode. The trigger is the opcode, so the number is
    // unused and the drive hangs on its first IDENTIFY.
    config.readinessFault = {ReadinessFaultKind::kBusyForever, FaultTrigger::kOpcode, 0,
                             ata::kCmdIdentify};
    Attach(0, config);
    m_host.PollNotBusy();
    m_host.WriteTaskFile(Regs28(ata::kCmdIdentify, 0, 1, 1, 0xA0), false);
    const uint64_t start = m_clock.NowMicros();
    uint32_t polls = 0;
    while (m_clock.NowMicros() - start < 60000000u) {
        ASSERT_EQ(m_channel.ReadControl() & ata::kStatusBsy, ata::kStatusBsy);
        // 60 virtual seconds in fewer than 100000 polls need over 600 microseconds a poll on
        // average, so busy polls must take longer steps than plain port accesses.
        ASSERT_LT(++polls, 100000u);
    }
    m_channel.WriteControl(ata::kDevCtlSrst);
    m_channel.WriteControl(0);
    // The poll is given a limit and returns with BSY still set; without one it could not end on a
    // hung drive.
    EXPECT_EQ(m_host.PollNotBusy(1000) & ata::kStatusBsy, ata::kStatusBsy) << "a hung drive stays hung";
}

// A fault with the status expected before any command and after the first.
struct ReadinessCase {
    ReadinessFault fault;
    uint8_t statusAfterReset;
    uint8_t statusAfterFirstCommand;
};

// Faults triggered by reset show as soon as the drive is attached; those set to command number 1
// leave it ready until its first command. A drive that is never ready reads 0 at first and then
// ERR alone, without DRDY.
TEST_F(ChannelTest, ReadinessFaultsShowInStatus)
{
    const ReadinessCase cases[] = {
        {{ReadinessFaultKind::kBusyForever, FaultTrigger::kReset, 0, 0},
         ata::kStatusBsy,
         ata::kStatusBsy},
        {{ReadinessFaultKind::kNeverReady, FaultTrigger::kReset, 0, 0}, 0x00, ata::kStatusErr},
        {{ReadinessFaultKind::kDeviceFault, FaultTrigger::kReset, 0, 0},
         kReady | ata::kStatusDf,
         kReady | ata::kStatusDf | ata::kStatusErr},
        {{ReadinessFaultKind::kNeverReady, FaultTrigger::kCommandNumber, 1, 0}, kReady, ata::kStatusErr},
        {{ReadinessFaultKind::kBusyForever, FaultTrigger::kCommandNumber, 1, 0},
         kReady,
         ata::kStatusBsy},
    };
    for (const ReadinessCase& c : cases) {
        VirtualClock clock;
        IdeChannel channel(clock);
        DriveConfig config;
        config.readinessFault = c.fault;
        SimDrive drive(config);
        channel.Attach(0, &drive);
        TestHost host(channel);
        // Packs the case into one number for the failure message: kind in the tens, trigger in the
        // units.
        SCOPED_TRACE(static_cast<int>(c.fault.kind) * 10 + static_cast<int>(c.fault.trigger));
        EXPECT_EQ(host.PollNotBusy(10000), c.statusAfterReset);
        // Set Features moves no data, so the status afterwards shows the fault alone, with no DRQ
        // phase in between.
        host.WriteTaskFile(Regs28(ata::kCmdSetFeatures, ata::kFeatureEnableLookAhead, 0, 1, 0xA0),
                           false);
        EXPECT_EQ(host.PollNotBusy(10000), c.statusAfterFirstCommand);
    }
}

TEST_F(ChannelTest, ObserverSeesEachCommandOnceWithItsOutcome)
{
    Attach(0);
    Attach(1);
    std::vector<IdeCommandEvent> events;
    m_channel.SetCommandObserver([&events](const IdeCommandEvent& e) { events.push_back(e); });
    m_host.PollNotBusy();
    // The device byte 0xB0 sends this command to the slave; the next one goes to the master, which
    // must abort it.
    m_host.DataIn(Regs28(ata::kCmdIdentify, 0, 1, 1, 0xB0), false);
    m_host.NonData(Regs28(0xC8, 0, 1, 0, 0xE0), false);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(m_channel.CommandCount(), 2u);
    EXPECT_EQ(events[0].device, 1);
    EXPECT_EQ(events[0].regs.command, ata::kCmdIdentify);
    EXPECT_EQ(events[0].status, kReady);
    EXPECT_EQ(events[0].error, 0);
    EXPECT_EQ(events[1].device, 0);
    EXPECT_EQ(events[1].regs.command, 0xC8);
    // An aborted command is reported like a successful one, once, with ERR in the status and ABRT
    // in the error register. It also counts towards the command count.
    EXPECT_EQ(events[1].status, kReady | ata::kStatusErr);
    EXPECT_EQ(events[1].error, ata::kErrorAbrt);
    EXPECT_FALSE(events[1].hung);
}

TEST_F(ChannelTest, DrqLeftAssertedAfterLastBlock)
{
    DriveConfig config;
    config.drqStuckOpcodes = {ata::kCmdIdentify};
    Attach(0, config);
    m_host.PollNotBusy();
    m_host.WriteTaskFile(Regs28(ata::kCmdIdentify, 0, 1, 1, 0xA0), false);
    ASSERT_EQ(m_host.PollNotBusy() & ata::kStatusDrq, ata::kStatusDrq);
    uint32_t block[::ata::kDwordsPerSector];
    // Takes the one block IDENTIFY delivers. DRQ would normally drop with its last dword, but this
    // opcode is listed as stuck.
    m_channel.ReadDataDwords(block, ::ata::kDwordsPerSector);
    EXPECT_EQ(m_host.PollNotBusy(), kReady | ata::kStatusDrq);
}

TEST_F(ChannelTest, DataCommandWithoutDrqEndsWithoutError)
{
    DriveConfig config;
    config.noDrqOpcodes = {ata::kCmdReadSectors};
    Attach(0, config);
    m_host.PollNotBusy();
    // Asks for four sectors, but the drive never raises DRQ and ends with a good status. Only the
    // block count of 0 tells the host that no data came.
    const test::HostResult result = m_host.DataIn(Regs28(ata::kCmdReadSectors, 0, 4, 0, 0xE0), false);
    EXPECT_EQ(result.blocks, 0u);
    EXPECT_EQ(result.status, kReady);
}

}  // namespace
}  // namespace sim
