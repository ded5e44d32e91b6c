// ATA PASS-THROUGH (16): one ATA command with its whole task file, asking
// for the output registers back in every case.
#pragma once

#include "machines/sat/pass_through_transport.h"
#include "machines/sim/ata_device.h"

namespace sat {

inline constexpr uint8_t kOpAtaPassThrough16 = 0x85;

// Protocol field (byte 1, bits 4-1).
inline constexpr uint8_t kProtocolNonData = 3;
inline constexpr uint8_t kProtocolPioIn = 4;
inline constexpr uint8_t kProtocolPioOut = 5;
inline constexpr uint8_t kExtendBit = 0x01;

// Byte 2.
inline constexpr uint8_t kCheckCondition = 0x20;  // CK_COND
inline constexpr uint8_t kDirectionIn = 0x08;     // T_DIR
inline constexpr uint8_t kLengthInBlocks = 0x04;  // BYT_BLOK
inline constexpr uint8_t kLengthInCount = 0x02;   // T_LENGTH: the count field

// The device byte goes out without DEV: behind a SCSI/ATA translation the
// drive is alone on its link, whatever position it has on the channel.
Cdb BuildAtaPassThrough16(const sim::AtaCommand& command);

DataDirection TransferDirection(const sim::AtaTransfer& transfer);

}  // namespace sat
