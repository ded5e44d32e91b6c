// The kernel's answer to one ATA PASS-THROUGH of any content: statuses,
// residual and sense bytes, for a command of any registers.
#include <cstdlib>

#include "fuzz/fuzz_pc.h"
#include "machines/sat/pass_through_reply.h"
#include "machines/sim/ide_command_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    fuzz::ByteFeed feed(data, size);
    sim::AtaCommand command;
    for (uint8_t* reg : {&command.regs.feature, &command.regs.featureHob, &command.regs.count,
                         &command.regs.countHob, &command.regs.lbaLow, &command.regs.lbaLowHob,
                         &command.regs.lbaMid, &command.regs.lbaMidHob, &command.regs.lbaHigh,
                         &command.regs.lbaHighHob, &command.regs.device, &command.regs.command}) {
        *reg = feed.Byte();
    }
    // Derived from the registers just filled, so the transfer agrees with the command instead of
    // being random by itself.
    command.transfer = sim::CommandTransfer(command.regs);
    // A multiple of 4 from 0 to 262140 bytes; a pair forming 0x0080 asks for 128 * 4 = 512.
    const std::size_t requested = static_cast<std::size_t>(feed.Byte() << 8 | feed.Byte()) * 4;

    sat::PassThroughReply reply;
    // Only a first byte divisible by 8 draws a call error, so 224 of its 256 values leave the call
    // successful and let the statuses and sense bytes matter.
    reply.callError = feed.Byte() % 8 == 0 ? feed.Byte() : 0;
    reply.scsiStatus = feed.Byte();
    reply.hostStatus = static_cast<uint16_t>(feed.Byte() << 8 | feed.Byte());
    reply.driverStatus = static_cast<uint16_t>(feed.Byte() << 8 | feed.Byte());
    reply.residual = static_cast<uint32_t>(feed.Byte()) << 24 |
                     static_cast<uint32_t>(feed.Byte()) << 16 | static_cast<uint32_t>(feed.Byte()) << 8 |
                     feed.Byte();
    reply.sense.assign(feed.Rest(), feed.Rest() + feed.RestSize());

    const sat::PassThroughOutcome outcome = sat::InterpretReply(command, requested, reply);
    // The residual spans all 32-bit values and may exceed the request; a plain subtraction would
    // wrap and show up here.
    if (outcome.dataBytes > requested) {
        std::abort();
    }
    return 0;
}
