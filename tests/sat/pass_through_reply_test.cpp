// The task file a pass-through's answer leaves: returned registers, ABRT for
// a refusal, a hung drive for a timeout, data delivered only on success.
#include <gtest/gtest.h>

#include <cerrno>

#include "machines/sat/pass_through_reply.h"
#include "machines/sim/ide_command_protocol.h"
#include "tests/sat/fake_transport.h"

namespace {

// WRITE BUFFER to the master: one block out.
const sim::AtaCmdRegs kWriteBuffer{0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0xA0, 0xE8, 0};
// READ VERIFY EXT from LBA 0x0123'4567'89AB, 16 sectors.
const sim::AtaCmdRegs kVerifyExt{0, 0, 0, 16, 0x67, 0xAB, 0x45, 0x89, 0x01, 0x23, 0xE0, 0x42, 0};

// Pins down how InterpretReply turns one command and one reply into registers, a hang flag and a
// count of valid data bytes. Each test pairs a command from CommandOf with a reply built by Reply,
// by CheckCondition or from sense bytes written out by hand, so no transport runs and no state
// passes between tests. The command matters as much as the reply: registers that the sense doesn't
// return are expected to keep their written values, which is why the commands carry distinct bytes
// in their LBA registers.
sim::AtaCommand CommandOf(const sim::AtaCmdRegs& regs)
{
    return sim::AtaCommand{regs, sim::CommandTransfer(regs)};
}

// An empty sense, the default, stands for an answer that brought no registers back. The residual
// isn't a parameter and keeps its default, so tests that need one set it on the reply afterwards.
sat::PassThroughReply Reply(int callError, uint8_t scsiStatus, uint16_t host, uint16_t driver,
                            std::vector<uint8_t> sense = {})
{
    sat::PassThroughReply reply;
    reply.callError = callError;
    reply.scsiStatus = scsiStatus;
    reply.hostStatus = host;
    reply.driverStatus = driver;
    reply.sense = std::move(sense);
    return reply;
}

TEST(PassThroughReply, RefusalsReadAsAbortedWithTheWrittenRegisters)
{
    // These registers claim success with status 0x50 and count 0. In the last row they must lose
    // to sense key 0x05: had they been used, the checks below would see 0x50 and 0 instead of 0x51
    // and 1.
    const sim::AtaRetRegs withRegs{0, 0, 0, 1, 0, 0, 0, 0, 0xA0, 0x00, 0x50, 0};
    const struct {
        const char* name;
        sat::PassThroughReply reply;
    } cases[] = {
        {"the call failed", Reply(EINVAL, 0, 0, 0)},
        {"no permission", Reply(EPERM, 0, 0, 0)},
        {"check condition without sense", Reply(0, 0x02, 0, 0x08)},
        {"transport error without sense", Reply(0, 0x00, 0x07, 0)},
        {"illegal request: invalid field in CDB",
         Reply(0, 0x02, 0, 0x08, {0x70, 0, 0x05, 0, 0, 0, 0, 0x0A, 0, 0, 0, 0, 0x24, 0x00})},
        {"invalid opcode, even with a status descriptor",
         Reply(0, 0x02, 0, 0x08, sat_test::DescriptorSense(withRegs, false, 0x05, 0x20, 0x00))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const sat::PassThroughOutcome outcome =
            sat::InterpretReply(CommandOf(kWriteBuffer), 512, c.reply);
        EXPECT_FALSE(outcome.completion.hangs);
        // 0x51 is the ready status 0x50 with ERR (0x01) added, and error 0x04 is the ABRT bit.
        EXPECT_EQ(outcome.completion.regs.status, 0x51);
        EXPECT_EQ(outcome.completion.regs.error, 0x04);
        // Count 1, LBA low 1 and device 0xA0 are what kWriteBuffer wrote; a refused command leaves
        // them in place.
        EXPECT_EQ(outcome.completion.regs.count, 1);
        EXPECT_EQ(outcome.completion.regs.lbaLow, 1);
        EXPECT_EQ(outcome.completion.regs.device, 0xA0);
        EXPECT_EQ(outcome.dataBytes, 0u);
    }
}

TEST(PassThroughReply, TimeoutsLeaveTheDriveBusy)
{
    // Status 0xD0 is 0x50 with BSY (0x80) set. The row that uses it has no host timeout and no
    // driver timeout, so the hang must be recognised from the registers alone.
    const sim::AtaRetRegs busy{0, 0, 0, 0, 0, 0, 0, 0, 0xA0, 0x00, 0xD0, 0};
    const struct {
        const char* name;
        sat::PassThroughReply reply;
    } cases[] = {
        {"host timed out", Reply(0, 0x00, 0x03, 0)},
        {"driver timed out", Reply(0, 0x00, 0x00, 0x06)},
        {"registers still show BSY",
         sat_test::CheckCondition(sat_test::DescriptorSense(busy, false, 0x0B, 0, 0))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(sat::InterpretReply(CommandOf(kVerifyExt), 0, c.reply).completion.hangs);
    }
}

TEST(PassThroughReply, ReturnedRegistersAreTheTaskFile)
{
    // UNC at LBA 0x0123'4567'89B0, descriptor format.
    const sim::AtaRetRegs returned{0x00, 0x0B, 0x67, 0xB0, 0x45, 0x89, 0x01, 0x23, 0x40, 0x40, 0x51, 0};
    const sat::PassThroughReply reply =
        sat_test::CheckCondition(sat_test::DescriptorSense(returned, true, 0x03, 0x11, 0x04));
    sim::AtaCmdRegs toSlave = kVerifyExt;
    // 0xE0 with DEV (0x10) added addresses the slave. The sense returns device 0x40 without that
    // bit, so the completion has to put it back: 0x40 | 0x10 = 0x50.
    toSlave.device = 0xF0;
    const sim::AtaCompletion completion = sat::InterpretReply(CommandOf(toSlave), 0, reply).completion;
    EXPECT_FALSE(completion.hangs);
    EXPECT_FALSE(completion.drqAfterLastBlock);
    EXPECT_EQ(completion.regs.status, 0x51);
    EXPECT_EQ(completion.regs.error, 0x40);
    // The returned 0x0B replaces the 16 sectors the command asked for.
    EXPECT_EQ(completion.regs.count, 0x0B);
    EXPECT_EQ(completion.regs.lbaLow, 0xB0);
    EXPECT_EQ(completion.regs.lbaLowHob, 0x67);
    EXPECT_EQ(completion.regs.lbaMidHob, 0x45);
    EXPECT_EQ(completion.regs.lbaHighHob, 0x01);
    EXPECT_EQ(completion.regs.lbaHigh, 0x23);
    // The drive sits at the slave position of its channel.
    EXPECT_EQ(completion.regs.device, 0x50);
}

TEST(PassThroughReply, FixedFormatUpperBytesComeFromTheCommand)
{
    // Error at LBA ...89B0 of the command's range; only "upper bytes non-zero" comes back.
    const std::vector<uint8_t> sense{0xF0, 0,    0x03, 0x40, 0x51, 0xE0, 0x0B,
                                     0x0A, 0xA0, 0xB0, 0x89, 0x23, 0x11, 0x04};
    // Bytes 3 to 6 hold error 0x40, status 0x51, device 0xE0 and count 0x0B; bytes 9 to 11 hold
    // the low LBA bytes B0, 89 and 23. The format has no room for the upper ones.
    const sim::AtaCompletion completion =
        sat::InterpretReply(CommandOf(kVerifyExt), 0, sat_test::CheckCondition(sense)).completion;
    EXPECT_EQ(completion.regs.lbaLow, 0xB0);
    // 0x67 here and 0x45 and 0x01 below are the upper LBA bytes of kVerifyExt. Joined with the
    // returned low bytes they give 0x0123'4567'89B0, five sectors past the start at ...89AB.
    EXPECT_EQ(completion.regs.lbaLowHob, 0x67);
    EXPECT_EQ(completion.regs.lbaMidHob, 0x45);
    EXPECT_EQ(completion.regs.lbaHighHob, 0x01);
    EXPECT_EQ(completion.regs.countHob, 0x00);
}

TEST(PassThroughReply, RegistersCutOffByTheSenseKeepWhatWasWritten)
{
    // SMART READ LOG aborted, in Linux 6.1's fixed-format sense.
    const sim::AtaCmdRegs readLog{0, 0xD5, 0, 2, 0, 0x9E, 0, 0x4F, 0, 0xC2, 0x00, 0xB0, 0};
    const std::vector<uint8_t> sense{0x70, 0x00, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x04,
                                     0x41, 0xA0, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x9E};
    const sat::PassThroughOutcome outcome =
        sat::InterpretReply(CommandOf(readLog), 1024, sat_test::CheckCondition(sense));
    // Status and error come from bytes 9 and 8. Bytes 4 and 3, where the previous test's sense
    // keeps them, are zero here, so the two fixed layouts must be told apart.
    EXPECT_EQ(outcome.completion.regs.status, 0x41);
    EXPECT_EQ(outcome.completion.regs.error, 0x04);
    // The command wrote device 0x00, so 0xA0 can only come from the sense.
    EXPECT_EQ(outcome.completion.regs.device, 0xA0);
    EXPECT_EQ(outcome.completion.regs.lbaLow, 0x9E);
    // The 18 sense bytes end with LBA low. Mid and high therefore keep the 0x4F and 0xC2 that the
    // command wrote, rather than reading as zero.
    EXPECT_EQ(outcome.completion.regs.lbaMid, 0x4F);
    EXPECT_EQ(outcome.completion.regs.lbaHigh, 0xC2);
    EXPECT_EQ(outcome.dataBytes, 0u);
}

TEST(PassThroughReply, DataCountsOnlyWhenTheCommandSucceeded)
{
    const sim::AtaCmdRegs readTwo{0, 0, 0, 2, 0, 0x10, 0, 0, 0, 0, 0xE0, 0x20, 0};
    const sim::AtaRetRegs good{0, 2, 0, 0x10, 0, 0, 0, 0, 0xE0, 0x00, 0x50, 0};
    // The read starts at LBA 0x10 and fails at 0x11, its second sector, with UNC (0x40) in the
    // error register.
    const sim::AtaRetRegs bad{0, 1, 0, 0x11, 0, 0, 0, 0, 0xE0, 0x40, 0x51, 0};

    sat::PassThroughReply whole = sat_test::CheckCondition(sat_test::DescriptorSense(good, false));
    // SCSI status 0x02 with RECOVERED ERROR is only the carrier for the registers; their status
    // 0x50 makes this a success, and all 1024 bytes count.
    EXPECT_EQ(sat::InterpretReply(CommandOf(readTwo), 1024, whole).dataBytes, 1024u);

    sat::PassThroughReply shortRead = whole;
    shortRead.residual = 512;
    // The residual is taken off the transfer size: 1024 - 512 = 512.
    EXPECT_EQ(sat::InterpretReply(CommandOf(readTwo), 1024, shortRead).dataBytes, 512u);

    sat::PassThroughReply failed =
        sat_test::CheckCondition(sat_test::DescriptorSense(bad, false, 0x03, 0x11, 0x04));
    // No residual is reported and the first sector was readable, yet a failed command delivers
    // nothing.
    EXPECT_EQ(sat::InterpretReply(CommandOf(readTwo), 1024, failed).dataBytes, 0u);
}

TEST(PassThroughReply, GoodStatusWithoutSenseIsSuccess)
{
    const sat::PassThroughOutcome outcome =
        sat::InterpretReply(CommandOf(kVerifyExt), 0, Reply(0, 0x00, 0, 0));
    EXPECT_FALSE(outcome.completion.hangs);
    // A GOOD reply brings no registers, so status 0x50 and error 0x00 have to be supplied, while
    // the LBA bytes checked below are those of the command.
    EXPECT_EQ(outcome.completion.regs.status, 0x50);
    EXPECT_EQ(outcome.completion.regs.error, 0x00);
    EXPECT_EQ(outcome.completion.regs.lbaLowHob, 0x67);
    EXPECT_EQ(outcome.completion.regs.lbaLow, 0xAB);
}

TEST(PassThroughReply, DrqLeftSetAfterTheLastBlockIsKept)
{
    // Status 0x58 is 0x50 with DRQ (0x08): the drive still asks for data after the command's only
    // block.
    const sim::AtaRetRegs drq{0, 0, 0, 1, 0, 0, 0, 0, 0xA0, 0x00, 0x58, 0};
    const sim::AtaCompletion completion =
        sat::InterpretReply(CommandOf(kWriteBuffer), 512,
                            sat_test::CheckCondition(sat_test::DescriptorSense(drq, false)))
            .completion;
    EXPECT_TRUE(completion.drqAfterLastBlock);
}

}  // namespace
