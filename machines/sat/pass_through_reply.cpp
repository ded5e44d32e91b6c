/*
 * Translates the kernel's answer to one pass-through into the task file and byte count that the
 * simulated channel shows. CompletionOf settles how the command ended: aborted, hung, with
 * returned registers, or plainly good. InterpretReply then derives the delivered bytes from that
 * completion and the residual, and last of all clears DRQ on a read that arrived whole, so its
 * steps depend on each other in this order. EndedCleanly judges the finished outcome. The
 * functions share no state and work only on their arguments.
 */
#include "machines/sat/pass_through_reply.h"

#include <optional>

#include "machines/sat/ata_status_return.h"

namespace sat {
namespace {

constexpr uint8_t kReadyStatus = sim::ata::kStatusDrdy | sim::ata::kStatusDsc;

bool TimedOut(const PassThroughReply& reply)
{
    return reply.hostStatus == kHostTimedOut ||
           (reply.driverStatus & kDriverStatusMask) == kDriverTimedOut;
}

bool RefusedByTranslation(const PassThroughReply& reply)
{
    const std::optional<SenseCode> code = ParseSenseCode(reply.sense);
    // Other additional codes under ILLEGAL REQUEST are not taken as a refusal here; CompletionOf
    // goes on to look for registers in them.
    return code && code->key == kSenseKeyIllegalRequest &&
           (code->asc == kAscInvalidOpcode || code->asc == kAscInvalidFieldInCdb);
}

bool TransportFailed(const PassThroughReply& reply)
{
    const uint16_t driver = reply.driverStatus & kDriverStatusMask;
    // DRIVER_SENSE only says that sense data came along, so it is no failure by itself.
    return reply.hostStatus != 0 || (driver != 0 && driver != kDriverSense);
}

// The written registers, as a drive leaves the ones it does not change.
sim::AtaRetRegs EchoOf(const sim::AtaCommand& command)
{
    // Error and status are not echoed; the callers set what they need.
    const sim::AtaCmdRegs& in = command.regs;
    sim::AtaRetRegs regs;
    regs.count = in.count;
    regs.lbaLow = in.lbaLow;
    regs.lbaMid = in.lbaMid;
    regs.lbaHigh = in.lbaHigh;
    // Only an extended command has upper bytes to echo.
    if (command.transfer.ext) {
        regs.countHob = in.countHob;
        regs.lbaLowHob = in.lbaLowHob;
        regs.lbaMidHob = in.lbaMidHob;
        regs.lbaHighHob = in.lbaHighHob;
    }
    regs.device = in.device;
    return regs;
}

sim::AtaCompletion Aborted(const sim::AtaCommand& command)
{
    sim::AtaCompletion completion;
    completion.regs = EchoOf(command);
    completion.regs.error = sim::ata::kErrorAbrt;
    completion.regs.status = kReadyStatus | sim::ata::kStatusErr;
    return completion;
}

sim::AtaCompletion Hung()
{
    sim::AtaCompletion completion;
    completion.hangs = true;
    return completion;
}

// Fixed-format sense tells only whether the upper bytes were non-zero; the
// command's own upper bytes stand in for them then, which is right for
// every error inside a range that does not cross a 2^24-sector boundary.
void FillUpperBytes(const sim::AtaCommand& command, const AtaStatusReturn& ret, sim::AtaRetRegs& regs)
{
    if (ret.countHobNonZero) {
        regs.countHob = command.regs.countHob;
    }
    if (ret.lbaHobNonZero) {
        regs.lbaLowHob = command.regs.lbaLowHob;
        regs.lbaMidHob = command.regs.lbaMidHob;
        regs.lbaHighHob = command.regs.lbaHighHob;
    }
}

void FillCutOffBytes(const sim::AtaCommand& command, const AtaStatusReturn& ret, sim::AtaRetRegs& regs)
{
    // A byte that the sense data did not carry takes the value the command wrote.
    if (!ret.lbaLowKnown) {
        regs.lbaLow = command.regs.lbaLow;
    }
    if (!ret.lbaMidKnown) {
        regs.lbaMid = command.regs.lbaMid;
    }
    if (!ret.lbaHighKnown) {
        regs.lbaHigh = command.regs.lbaHigh;
    }
}

sim::AtaCompletion Returned(const sim::AtaCommand& command, const AtaStatusReturn& ret)
{
    sim::AtaCompletion completion;
    completion.regs = ret.regs;
    if (command.transfer.ext) {
        FillUpperBytes(command, ret, completion.regs);
    } else {
        // A command that is not extended has no upper bytes, so whatever the sense data reported
        // there is dropped.
        completion.regs.countHob = completion.regs.lbaLowHob = 0;
        completion.regs.lbaMidHob = completion.regs.lbaHighHob = 0;
    }
    FillCutOffBytes(command, ret, completion.regs);
    // The DEV bit comes from the command and the other bits from the drive, so the register keeps
    // naming the position that the host selected, whatever the translation put there.
    completion.regs.device = static_cast<uint8_t>((ret.regs.device & ~sim::ata::kDeviceDev) |
                                                  (command.regs.device & sim::ata::kDeviceDev));
    completion.drqAfterLastBlock = (ret.regs.status & sim::ata::kStatusDrq) != 0;
    return completion;
}

sim::AtaCompletion Succeeded(const sim::AtaCommand& command)
{
    sim::AtaCompletion completion;
    completion.regs = EchoOf(command);
    completion.regs.status = kReadyStatus;
    return completion;
}

std::size_t DeliveredBytes(const sim::AtaCompletion& completion, std::size_t requestedBytes,
                           const PassThroughReply& reply)
{
    // The residual test also keeps the unsigned subtraction from wrapping. Of 512 bytes, residual
    // 0 leaves 512, residual 128 leaves 384, and residual 512 or more leaves 0.
    if (completion.hangs || (completion.regs.status & sim::ata::kStatusErr) != 0 ||
        reply.residual >= requestedBytes) {
        return 0;
    }
    return requestedBytes - reply.residual;
}

// The first match wins, so the order matters. A failed call has no answer to read, and a timeout
// outweighs any sense data. Returned registers are looked for before the transport and SCSI
// status, because they can arrive with CHECK CONDITION and would otherwise be lost to an abort.
sim::AtaCompletion CompletionOf(const sim::AtaCommand& command, const PassThroughReply& reply)
{
    if (reply.callError != 0) {
        return Aborted(command);
    }
    if (TimedOut(reply)) {
        return Hung();
    }
    if (RefusedByTranslation(reply)) {
        return Aborted(command);
    }
    if (const std::optional<AtaStatusReturn> ret = ParseAtaStatusReturn(reply.sense)) {
        // With BSY set the other registers are not used; the command counts as hung.
        return (ret->regs.status & sim::ata::kStatusBsy) != 0 ? Hung() : Returned(command, *ret);
    }
    if (TransportFailed(reply) || reply.scsiStatus != kScsiStatusGood) {
        return Aborted(command);
    }
    return Succeeded(command);
}

// An AHCI host takes the final status of a PIO data-in command from the PIO
// Setup frame that came before the last block, so DRQ may still be set in
// it although the kernel moved every byte: such a command is over. Every
// byte counts as delivered only without ERR and without a residual.
bool DataInMovedInFull(const sim::AtaCommand& command, std::size_t requestedBytes,
                       const PassThroughOutcome& outcome, const PassThroughReply& reply)
{
    // Equal byte counts already imply no hang, no ERR and a residual of 0, since DeliveredBytes
    // returns 0 or less than the request otherwise.
    return command.transfer.direction == sim::AtaDirection::kIn && requestedBytes > 0 &&
           outcome.dataBytes == requestedBytes && !TransportFailed(reply);
}

}  // namespace

PassThroughOutcome InterpretReply(const sim::AtaCommand& command, std::size_t requestedBytes,
                                  const PassThroughReply& reply)
{
    PassThroughOutcome outcome;
    outcome.completion = CompletionOf(command, reply);
    outcome.dataBytes = DeliveredBytes(outcome.completion, requestedBytes, reply);
    if (DataInMovedInFull(command, requestedBytes, outcome, reply)) {
        // The flag and the status bit tell the same fact, so both are cleared together;
        // EndedCleanly reads the flag, not the bit.
        outcome.completion.drqAfterLastBlock = false;
        outcome.completion.regs.status &= static_cast<uint8_t>(~sim::ata::kStatusDrq);
    }
    return outcome;
}

bool EndedCleanly(const PassThroughOutcome& outcome, std::size_t requestedBytes)
{
    const sim::AtaCompletion& completion = outcome.completion;
    return !completion.hangs && !completion.drqAfterLastBlock &&
           (completion.regs.status & sim::ata::kStatusErr) == 0 && outcome.dataBytes == requestedBytes;
}

}  // namespace sat
