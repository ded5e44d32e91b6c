// A pass-through device behind the simulated PC's IDE channel, driven at the
// register level as a host drives a drive: one pass-through per command with
// the task file as written, data through the data port, the returned
// registers (HOB included) as the task file, a refusal as ABRT, a timeout as
// BSY until a software reset.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ata/ata_regs.h"
#include "machines/sat/ata_pass_through_cdb.h"
#include "machines/sat/pass_through_reply.h"
#include "machines/sat/sat_device.h"
#include "machines/sim/ide_channel.h"
#include "machines/sim/virtual_clock.h"
#include "tests/sat/fake_transport.h"

namespace {

// Drives an IdeChannel register by register with a SatDevice attached, and compares what a host
// reads there with what reached the fake transport. A test attaches the device, prepares the reply
// and then writes the task file, whose command byte starts the command. Data-in and non-data
// commands run their pass-through during that write, so the reply has to be in place before it; a
// data-out command waits until its block has gone through the data port. Status moves between the
// four values below as blocks are drained, commands fail or the drive hangs.
constexpr uint8_t kStatusReady = 0x50;
constexpr uint8_t kStatusDrq = 0x58;
constexpr uint8_t kStatusAbort = 0x51;
constexpr uint8_t kStatusBusy = 0x80;

// GoogleTest builds a new fixture for each test, so recorded requests start empty and a reply set
// in one test can't leak into another.
class Channel : public ::testing::Test {
protected:
    Channel() : channel(clock), device(transport) {}

    // Left to each test so that it can choose master (0) or slave (1); it must come before the
    // first register write.
    void AttachAt(int position) { channel.Attach(position, &device); }

    // The device byte goes first because it selects the drive, and the command byte last because
    // it starts the command with whatever the other registers hold by then. The parameter device
    // hides the fixture's member of that name.
    void Write28(uint8_t device, uint8_t feature, uint8_t count, uint8_t low, uint8_t mid, uint8_t high,
                 uint8_t command)
    {
        channel.WriteCommandBlock(ata::kRegDevice, device);
        channel.WriteCommandBlock(ata::kRegFeatureError, feature);
        channel.WriteCommandBlock(ata::kRegCount, count);
        channel.WriteCommandBlock(ata::kRegLbaLow, low);
        channel.WriteCommandBlock(ata::kRegLbaMid, mid);
        channel.WriteCommandBlock(ata::kRegLbaHigh, high);
        channel.WriteCommandBlock(ata::kRegCommandStatus, command);
    }

    uint8_t Status() { return channel.ReadCommandBlock(ata::kRegCommandStatus); }

    void Returns(const sim::AtaRetRegs& regs, bool extend = false)
    {
        // The sense key stays RECOVERED ERROR whatever status regs holds, so a test that returns
        // an error relies on the registers alone to show it.
        transport.reply = sat_test::CheckCondition(sat_test::DescriptorSense(regs, extend));
    }

    // The order matters: channel is constructed from clock and device from transport, so each must
    // follow what it is built on.
    sim::VirtualClock clock;
    sim::IdeChannel channel;
    sat_test::FakeTransport transport;
    sat::SatDevice device;
};

TEST_F(Channel, IdentifyComesThroughTheDataPort)
{
    AttachAt(0);
    transport.dataIn.resize(512);
    for (std::size_t i = 0; i < 512; ++i) {
        // The pattern repeats only after 256 bytes, so bytes that are swapped or shifted show up.
        transport.dataIn[i] = static_cast<uint8_t>(i * 7);
    }
    Returns({0, 1, 0, 1, 0, 0, 0, 0, 0xA0, 0x00, kStatusReady, 0});
    Write28(0xA0, 0, 1, 1, 0, 0, ata::kCmdIdentify);

    ASSERT_EQ(transport.requests.size(), 1u);
    EXPECT_EQ(transport.requests[0].direction, sat::DataDirection::kFromDevice);
    EXPECT_EQ(transport.requests[0].timeoutMs, sat::kPassThroughTimeoutMs);
    EXPECT_EQ(transport.sent[0].size(), 512u);
    EXPECT_EQ(transport.requests[0].cdb[14], ata::kCmdIdentify);
    EXPECT_EQ(Status(), kStatusDrq);
    std::vector<uint32_t> words(128);
    channel.ReadDataDwords(words.data(), 128);
    // Bytes 0 to 3 are 0x00, 0x07, 0x0E and 0x15; the data port is little-endian, so the first one
    // lands in the lowest bits.
    EXPECT_EQ(words[0], 0x150E0700u);
    EXPECT_EQ(words[127], static_cast<uint32_t>(uint8_t(508 * 7)) | uint32_t(uint8_t(509 * 7)) << 8 |
                              uint32_t(uint8_t(510 * 7)) << 16 | uint32_t(uint8_t(511 * 7)) << 24);
    // Reading 128 dwords drains all 512 bytes, and only then does DRQ drop.
    EXPECT_EQ(Status(), kStatusReady);
}

// An AHCI host's answer to a PIO data-in command that moved every byte:
// Linux 6.1's fixed-format sense with the PIO Setup frame's status 0x58. The
// block comes through and then the channel is ready, DRQ clear; with a
// residual the same status leaves DRQ set, as a drive that broke off would.
TEST_F(Channel, DataInMovedInFullEndsCleanWhateverStatusTheTranslationLeft)
{
    const std::vector<uint8_t> ahciSense{0x70,       0,    0x0B, 0,    0,    0, 0, 0x0A, 0x00,
                                         kStatusDrq, 0xA0, 0x01, 0x47, 0x00, 0, 0, 0x00, 0x01};
    AttachAt(0);
    transport.dataIn.assign(512, 0x5A);
    transport.reply = sat_test::CheckCondition(ahciSense);
    Write28(0xA0, 0, 1, 1, 0, 0, ata::kCmdIdentify);
    EXPECT_EQ(Status(), kStatusDrq);
    std::vector<uint32_t> words(128);
    channel.ReadDataDwords(words.data(), 128);
    EXPECT_EQ(words[127], 0x5A5A5A5Au);
    EXPECT_EQ(Status(), kStatusReady);

    // Only the residual changes; the sense with status 0x58 stays. All 512 bytes are now missing,
    // so DRQ can't be put down to a block that has been delivered.
    transport.reply.residual = 512;
    Write28(0xA0, 0, 1, 1, 0, 0, ata::kCmdIdentify);
    // The mask asks only that the bits of 0x58 are set. The error register below must stay 0x00,
    // since this is not an abort.
    EXPECT_EQ(Status() & kStatusDrq, kStatusDrq);
    EXPECT_EQ(channel.ReadCommandBlock(ata::kRegFeatureError), 0x00);
}

TEST_F(Channel, DataOutReachesThePassThroughWhole)
{
    AttachAt(0);
    Returns({0, 1, 0, 1, 0, 0, 0, 0, 0xA0, 0x00, kStatusReady, 0});
    Write28(0xA0, 0, 1, 1, 0, 0, ata::kCmdWriteBuffer);
    // The command write alone sends nothing: the pass-through needs the whole block, so the
    // channel first raises DRQ to collect it.
    EXPECT_TRUE(transport.requests.empty());
    EXPECT_EQ(Status(), kStatusDrq);
    std::vector<uint32_t> block(128);
    for (uint32_t i = 0; i < 128; ++i) {
        block[i] = 0xA5000000u | i;
    }
    channel.WriteDataDwords(block.data(), 128);

    ASSERT_EQ(transport.requests.size(), 1u);
    EXPECT_EQ(transport.requests[0].direction, sat::DataDirection::kToDevice);
    ASSERT_EQ(transport.sent[0].size(), 512u);
    // Byte 4 is the low byte of dword 1, 0xA5000001, and byte 511 the top byte of dword 127, so
    // both ends of the block are checked for order.
    EXPECT_EQ(transport.sent[0][4], 1);
    EXPECT_EQ(transport.sent[0][511], 0xA5);
    EXPECT_EQ(Status(), kStatusReady);
}

TEST_F(Channel, RefusedCommandReadsAsAbort)
{
    AttachAt(0);
    transport.reply.callError = 22;
    Write28(0xA0, 0, 0, 0, 0x01, 0x80, ata::kCmdErrorInfo);
    EXPECT_EQ(Status(), kStatusAbort);
    EXPECT_EQ(channel.ReadCommandBlock(ata::kRegFeatureError), ata::kErrorAbrt);
    // The reply carries no registers, so the 0x01 and 0x80 written with the command must still be
    // there.
    EXPECT_EQ(channel.ReadCommandBlock(ata::kRegLbaMid), 0x01);
    EXPECT_EQ(channel.ReadCommandBlock(ata::kRegLbaHigh), 0x80);
}

TEST_F(Channel, ReturnedHobBytesReadBackThroughDeviceControl)
{
    AttachAt(0);
    Returns({0x00, 0x00, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xE0, 0x40, kStatusAbort, 0}, true);
    // Written once, because the device register has no upper byte, and first, because it selects
    // the drive.
    channel.WriteCommandBlock(ata::kRegDevice, 0xE0);
    for (uint16_t reg :
         {ata::kRegFeatureError, ata::kRegCount, ata::kRegLbaLow, ata::kRegLbaMid, ata::kRegLbaHigh}) {
        // A second write pushes the earlier value into the upper (HOB) byte, so each register ends
        // up with 0x01 above and 0x02 below.
        channel.WriteCommandBlock(reg, 0x01);
        channel.WriteCommandBlock(reg, 0x02);
    }
    channel.WriteCommandBlock(ata::kRegCommandStatus, ata::kCmdReadVerifyExt);
    ASSERT_EQ(transport.requests.size(), 1u);
    const sat::Cdb& cdb = transport.requests[0].cdb;
    // 0x07 is the non-data protocol 3 shifted left by one, with the EXTEND bit added. Bytes 5 and
    // 6 are the upper and lower count.
    EXPECT_EQ(cdb[1], 0x07);
    EXPECT_EQ(cdb[5], 0x01);
    EXPECT_EQ(cdb[6], 0x02);

    EXPECT_EQ(Status(), kStatusAbort);
    EXPECT_EQ(channel.ReadCommandBlock(ata::kRegLbaLow), 0x34);
    EXPECT_EQ(channel.ReadCommandBlock(ata::kRegLbaHigh), 0xBC);
    // With HOB set the same ports return the upper bytes: LBA low read 0x34 before and reads 0x12
    // now.
    channel.WriteControl(ata::kDevCtlHob);
    EXPECT_EQ(channel.ReadCommandBlock(ata::kRegLbaLow), 0x12);
    EXPECT_EQ(channel.ReadCommandBlock(ata::kRegLbaMid), 0x56);
    EXPECT_EQ(channel.ReadCommandBlock(ata::kRegLbaHigh), 0x9A);
}

TEST_F(Channel, TimedOutPassThroughStaysBusyUntilSoftwareReset)
{
    AttachAt(0);
    transport.reply.hostStatus = sat::kHostTimedOut;
    Write28(0xE0, 0, 0, 0, 0, 0, ata::kCmdReadVerify);
    for (int poll = 0; poll < 70000; ++poll) {
        // Polling alone must never end the hang; that is left to the host's own timeout and the
        // reset below.
        ASSERT_EQ(channel.ReadControl(), kStatusBusy);
    }
    // A software reset takes both writes, SRST set and then cleared.
    channel.WriteControl(ata::kDevCtlSrst);
    channel.WriteControl(ata::kDevCtlClear);
    EXPECT_EQ(Status(), kStatusReady);
    // Count 1, LBA low 1 and error 0x01 are the signature an ATA drive leaves after a reset, in
    // place of the zeros written with the command.
    EXPECT_EQ(channel.ReadCommandBlock(ata::kRegCount), 0x01);
    EXPECT_EQ(channel.ReadCommandBlock(ata::kRegLbaLow), 0x01);
    EXPECT_EQ(channel.ReadCommandBlock(ata::kRegFeatureError), 0x01);
    // The one request is the READ VERIFY that hung; the reset is played out in the channel and
    // sends no pass-through.
    EXPECT_EQ(transport.requests.size(), 1u);
}

TEST_F(Channel, SlavePositionSendsTheDeviceByteWithoutDev)
{
    AttachAt(1);
    Returns({0, 0, 0, 0, 0, 0x4F, 0, 0xC2, 0xA0, 0x00, kStatusReady, 0});
    Write28(0xB0, ata::kSmartReturnStatus, 0, 0, 0x4F, 0xC2, ata::kCmdSmart);
    ASSERT_EQ(transport.requests.size(), 1u);
    // The host wrote 0xB0, which is 0xA0 with DEV (0x10). The position belongs to the simulated
    // channel, so DEV is removed before the byte goes out.
    EXPECT_EQ(transport.requests[0].cdb[13], 0xA0);
    EXPECT_EQ(Status(), kStatusReady);
    // The reply holds device 0xA0, so DEV has to be put back for the host to see the drive it
    // selected.
    EXPECT_EQ(channel.ReadCommandBlock(ata::kRegDevice), 0xB0);
    EXPECT_EQ(channel.ReadCommandBlock(ata::kRegLbaMid), 0x4F);
}

}  // namespace
