// The ATA PASS-THROUGH (16) command built from a task file: protocol,
// extend bit, CK_COND and transfer-length flags, every register in its byte.
#include <gtest/gtest.h>

#include "machines/sat/ata_pass_through_cdb.h"
#include "machines/sim/ide_command_protocol.h"

namespace {

// The transfer is worked out from the registers, so a case states only the task file and cannot
// contradict it with a protocol or direction of its own.
sim::AtaCommand CommandOf(const sim::AtaCmdRegs& regs)
{
    return sim::AtaCommand{regs, sim::CommandTransfer(regs)};
}

struct CdbCase {
    const char* name;
    sim::AtaCmdRegs regs;
    sat::Cdb expected;
    sat::DataDirection direction;
};

TEST(AtaPassThroughCdb, CarriesTheWholeTaskFile)
{
    // Byte 0 is the operation code 0x85. Byte 1 holds the protocol shifted left by one, with
    // extend in bit 0: PIO in is 4, giving 0x08, or 0x09 with extend. Byte 2 is 0x20 (CK_COND) for
    // non-data; PIO out adds 0x06 for a length in blocks taken from the count, giving 0x26, and
    // PIO in adds the direction bit 0x08 as well, giving 0x2E. The registers follow in the order
    // of the task file. For the slave, device 0xB0 loses bit 0x10 and goes out as 0xA0.
    const CdbCase cases[] = {
        // featureHob feature countHob count lbaLowHob lbaLow lbaMidHob lbaMid lbaHighHob lbaHigh device
        // command
        {"IDENTIFY to the slave: PIO in, DEV cleared",
         {0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0xB0, 0xEC, 0},
         {0x85, 0x08, 0x2E, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0xA0, 0xEC, 0},
         sat::DataDirection::kFromDevice},
        {"SMART RETURN STATUS: non-data",
         {0, 0xDA, 0, 0, 0, 0, 0, 0x4F, 0, 0xC2, 0xA0, 0xB0, 0},
         {0x85, 0x06, 0x20, 0, 0xDA, 0, 0, 0, 0, 0, 0x4F, 0, 0xC2, 0xA0, 0xB0, 0},
         sat::DataDirection::kNone},
        {"READ VERIFY EXT: extend bit and every HOB byte",
         {0x11, 0x22, 0x01, 0x00, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xE0, 0x42, 0},
         {0x85, 0x07, 0x20, 0x11, 0x22, 0x01, 0x00, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xE0, 0x42, 0},
         sat::DataDirection::kNone},
        {"WRITE SECTORS: PIO out, stale HOB bytes of a 28-bit command not sent",
         {0x77, 0, 0x77, 1, 0x77, 0x10, 0x77, 0x20, 0x77, 0x30, 0xE5, 0x30, 0},
         {0x85, 0x0A, 0x26, 0, 0, 0, 1, 0, 0x10, 0, 0x20, 0, 0x30, 0xE5, 0x30, 0},
         sat::DataDirection::kToDevice},
        {"SMART WRITE LOG: PIO out with its count",
         {0, 0xD6, 0, 2, 0, 0x9E, 0, 0x4F, 0, 0xC2, 0x00, 0xB0, 0},
         {0x85, 0x0A, 0x26, 0, 0xD6, 0, 2, 0, 0x9E, 0, 0x4F, 0, 0xC2, 0x00, 0xB0, 0},
         sat::DataDirection::kToDevice},
        {"READ SECTORS EXT: PIO in, extend",
         {0, 0, 0x00, 0x08, 0, 0x01, 0, 0, 0x01, 0, 0xE0, 0x24, 0},
         {0x85, 0x09, 0x2E, 0, 0, 0x00, 0x08, 0, 0x01, 0, 0, 0x01, 0, 0xE0, 0x24, 0},
         sat::DataDirection::kFromDevice},
    };
    for (const CdbCase& c : cases) {
        // The trace puts the case's name into a failure message, as all cases share the same two
        // checks.
        SCOPED_TRACE(c.name);
        const sim::AtaCommand command = CommandOf(c.regs);
        EXPECT_EQ(sat::BuildAtaPassThrough16(command), c.expected);
        // The direction is checked apart from the command bytes, because it is a separate result
        // computed from the transfer alone.
        EXPECT_EQ(sat::TransferDirection(command.transfer), c.direction);
    }
}

}  // namespace
