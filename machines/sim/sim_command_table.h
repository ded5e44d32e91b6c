// The simulated drive's commands, one row per opcode: the data phase the
// channel runs for it, how the drive addresses it, the drive's admit check
// and its handler. The channel, the pass-through device and the drive model
// all read the same row, so an opcode's facts cannot disagree.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "machines/sim/ata_device.h"

namespace sim {

class SimDrive;

// How many 512-byte blocks the data phase moves.
enum class CountRule : uint8_t { kZero, kOne, kCountRegister, kBySmartSubcommand };

struct CommandRow {
    uint8_t opcode;
    AtaDirection direction;
    CountRule count;
    bool ext;     // 48-bit command: the HOB bytes belong to it
    bool oneLba;  // a media command that addresses one LBA whatever the count
    // The command's own refusals, after those every command shares
    // (AdmitMedia for a command that addresses sectors).
    std::optional<AtaCompletion> (SimDrive::*admit)(const AtaCommand&, const CommandRow&);
    AtaCompletion (SimDrive::*handler)(const AtaCommand&, std::vector<uint8_t>&);
};

// nullptr for an opcode the drive does not know.
const CommandRow* FindCommandRow(uint8_t opcode);

}  // namespace sim
