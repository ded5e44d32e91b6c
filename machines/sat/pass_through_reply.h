// What a drive behind a pass-through leaves in its task file, read from the
// kernel's answer to one ATA PASS-THROUGH.
//
// - Output registers in the sense data: they are the task file (BSY still
//   set there means the drive never finished: the channel stays busy).
// - The call timed out: the channel stays busy, so the host's own timeout
//   ends the wait as it would on a hung drive.
// - Refused by the kernel or the bridge (the call failed, the command was
//   rejected, or no registers came back with an error): ABRT, the input
//   registers left as they were written.
// - Good status without sense (a bridge that ignores CK_COND): the command
//   succeeded; the registers keep what was written.
#pragma once

#include <cstddef>

#include "machines/sat/pass_through_transport.h"
#include "machines/sim/ata_device.h"

namespace sat {

inline constexpr uint8_t kScsiStatusGood = 0x00;
inline constexpr uint8_t kScsiStatusCheckCondition = 0x02;
// host_status DID_TIME_OUT and driver_status DRIVER_TIMEOUT / DRIVER_SENSE.
inline constexpr uint16_t kHostTimedOut = 0x03;
inline constexpr uint16_t kDriverStatusMask = 0x0F;
inline constexpr uint16_t kDriverTimedOut = 0x06;
inline constexpr uint16_t kDriverSense = 0x08;

struct PassThroughOutcome {
    sim::AtaCompletion completion;
    // Leading bytes of a data-in buffer that the drive delivered.
    std::size_t dataBytes = 0;
};

// A data-in command that the kernel completed in full (no transport error,
// no ERR, no residual) is complete on the channel, DRQ clear, whatever
// status the translation returned.
PassThroughOutcome InterpretReply(const sim::AtaCommand& command, std::size_t requestedBytes,
                                  const PassThroughReply& reply);

// Whether the channel shows the command ended as a good one ends: not busy,
// ERR clear, no DRQ after the last block, every data-in byte delivered.
bool EndedCleanly(const PassThroughOutcome& outcome, std::size_t requestedBytes);

}  // namespace sat
