/*
 * Packs an ATA register set into the SCSI command that carries it through a translation layer, and
 * gives the matching data direction for the transport. Protocol, flags and direction all follow
 * from the transfer's direction, so a request must take its command block and its direction from
 * the same transfer, else the two disagree about the data phase.
 */
#include "machines/sat/ata_pass_through_cdb.h"

namespace sat {
namespace {

// Byte offsets of the registers in the command.
enum CdbByte : std::size_t {
    kByteOpcode = 0,
    kByteProtocol = 1,
    kByteFlags = 2,
    kByteFeatureHob = 3,
    kByteFeature = 4,
    kByteCountHob = 5,
    kByteCount = 6,
    kByteLbaLowHob = 7,
    kByteLbaLow = 8,
    kByteLbaMidHob = 9,
    kByteLbaMid = 10,
    kByteLbaHighHob = 11,
    kByteLbaHigh = 12,
    kByteDevice = 13,
    kByteCommand = 14,
};

constexpr unsigned kProtocolShift = 1;

uint8_t ProtocolOf(sim::AtaDirection direction)
{
    switch (direction) {
    case sim::AtaDirection::kIn:
        return kProtocolPioIn;
    case sim::AtaDirection::kOut:
        return kProtocolPioOut;
    case sim::AtaDirection::kNone:
        break;
    }
    return kProtocolNonData;
}

// Data in gives 0x20 | 0x08 | 0x04 | 0x02 = 0x2E and data out 0x26, both with the length in blocks
// taken from the count field; without data only 0x20 remains.
uint8_t FlagsOf(sim::AtaDirection direction)
{
    switch (direction) {
    case sim::AtaDirection::kIn:
        return kCheckCondition | kDirectionIn | kLengthInBlocks | kLengthInCount;
    case sim::AtaDirection::kOut:
        return kCheckCondition | kLengthInBlocks | kLengthInCount;
    case sim::AtaDirection::kNone:
        break;
    }
    return kCheckCondition;
}

}  // namespace

Cdb BuildAtaPassThrough16(const sim::AtaCommand& command)
{
    const sim::AtaCmdRegs& regs = command.regs;
    const sim::AtaTransfer& transfer = command.transfer;
    const bool ext = transfer.ext;
    Cdb cdb{};
    cdb[kByteOpcode] = kOpAtaPassThrough16;
    // The protocol sits above the extend bit: PIO in gives 4 << 1 = 0x08, and 0x09 when extended.
    cdb[kByteProtocol] =
        static_cast<uint8_t>(ProtocolOf(transfer.direction) << kProtocolShift | (ext ? kExtendBit : 0));
    cdb[kByteFlags] = FlagsOf(transfer.direction);
    // The upper bytes go out as zero unless the command is extended, whatever the register set
    // holds.
    cdb[kByteFeatureHob] = ext ? regs.featureHob : 0;
    cdb[kByteFeature] = regs.feature;
    cdb[kByteCountHob] = ext ? regs.countHob : 0;
    cdb[kByteCount] = regs.count;
    cdb[kByteLbaLowHob] = ext ? regs.lbaLowHob : 0;
    cdb[kByteLbaLow] = regs.lbaLow;
    cdb[kByteLbaMidHob] = ext ? regs.lbaMidHob : 0;
    cdb[kByteLbaMid] = regs.lbaMid;
    cdb[kByteLbaHighHob] = ext ? regs.lbaHighHob : 0;
    cdb[kByteLbaHigh] = regs.lbaHigh;
    cdb[kByteDevice] = static_cast<uint8_t>(regs.device & ~sim::ata::kDeviceDev);
    cdb[kByteCommand] = regs.command;
    return cdb;
}

DataDirection TransferDirection(const sim::AtaTransfer& transfer)
{
    switch (transfer.direction) {
    case sim::AtaDirection::kIn:
        return DataDirection::kFromDevice;
    case sim::AtaDirection::kOut:
        return DataDirection::kToDevice;
    case sim::AtaDirection::kNone:
        break;
    }
    return DataDirection::kNone;
}

}  // namespace sat
