/*
 * Reads the sense data of an ATA PASS-THROUGH, giving the SCSI sense code and the drive's output
 * registers. Both parsers take the response code from byte 0 and branch on descriptor or fixed
 * format. The registers then come from a descriptor found by walking the list, or from fixed
 * offsets at one of two placements. Lengths are checked before bytes are read, so short sense is
 * accepted as input.
 */
#include "machines/sat/ata_status_return.h"

namespace sat {
namespace {

constexpr uint8_t kResponseCodeMask = 0x7F;
constexpr uint8_t kFixedValidBit = 0x80;
constexpr uint8_t kSenseKeyMask = 0x0F;

// Descriptor format: header, then descriptors of code, length, body.
constexpr std::size_t kDescriptorHeaderBytes = 8;
constexpr std::size_t kDescriptorAdditionalLength = 7;
constexpr std::size_t kDescriptorStatusReturnLength = 0x0C;

// Fixed format: information field (3-6), command-specific field (8-11),
// ASC and ASCQ (12, 13).
constexpr std::size_t kFixedRegisterBytes = 12;
constexpr std::size_t kFixedAsc = 12;
constexpr std::size_t kFixedAscq = 13;
constexpr std::size_t kFixedAscBytes = 14;
constexpr std::size_t kFixedError = 3;
constexpr std::size_t kFixedStatus = 4;
constexpr std::size_t kFixedDevice = 5;
constexpr std::size_t kFixedCount = 6;
constexpr std::size_t kFixedFlags = 8;
constexpr std::size_t kFixedLbaLow = 9;
constexpr std::size_t kFixedLbaMid = 10;
constexpr std::size_t kFixedLbaHigh = 11;
constexpr uint8_t kFixedExtend = 0x80;
constexpr uint8_t kFixedCountUpperNonZero = 0x40;
constexpr uint8_t kFixedLbaUpperNonZero = 0x20;

// Bit 7 is masked off because fixed format keeps its valid flag there: 0xF0 reads as 0x70. Empty
// sense gives 0, which matches neither format.
uint8_t ResponseCode(std::span<const uint8_t> sense)
{
    return sense.empty() ? 0 : static_cast<uint8_t>(sense[0] & kResponseCodeMask);
}

bool IsDescriptorFormat(uint8_t code)
{
    return code == kSenseDescriptorCurrent || code == kSenseDescriptorDeferred;
}

bool IsFixedFormat(uint8_t code) { return code == kSenseFixedCurrent || code == kSenseFixedDeferred; }

// The span starts at the descriptor's code byte and must hold at least 14 bytes, which
// FindStatusDescriptor ensures before the call. From offset 4 to 11 the upper byte of each
// register precedes its lower byte.
AtaStatusReturn FromDescriptor(std::span<const uint8_t> d)
{
    AtaStatusReturn ret;
    ret.extend = (d[2] & 0x01) != 0;
    ret.regs.error = d[3];
    ret.regs.countHob = d[4];
    ret.regs.count = d[5];
    ret.regs.lbaLowHob = d[6];
    ret.regs.lbaLow = d[7];
    ret.regs.lbaMidHob = d[8];
    ret.regs.lbaMid = d[9];
    ret.regs.lbaHighHob = d[10];
    ret.regs.lbaHigh = d[11];
    ret.regs.device = d[12];
    ret.regs.status = d[13];
    // Without the extend bit the upper bytes carry no result, so they are cleared and callers
    // cannot take them for part of an address or count.
    if (!ret.extend) {
        ret.regs.countHob = ret.regs.lbaLowHob = ret.regs.lbaMidHob = ret.regs.lbaHighHob = 0;
    }
    return ret;
}

std::optional<AtaStatusReturn> FindStatusDescriptor(std::span<const uint8_t> sense)
{
    if (sense.size() < kDescriptorHeaderBytes) {
        return std::nullopt;
    }
    // The additional length counts the bytes after the header: a value of 14 gives an end of 22.
    // If fewer bytes were received, the walk stops at those.
    std::size_t end = kDescriptorHeaderBytes + sense[kDescriptorAdditionalLength];
    if (end > sense.size()) {
        end = sense.size();
    }
    std::size_t at = kDescriptorHeaderBytes;
    while (at + 2 <= end) {
        // The length byte leaves out the code and itself, so a status return of 0x0C spans 14
        // bytes. Each step is therefore at least 2, and the walk ends even when a length is zero.
        const std::size_t length = 2 + std::size_t{sense[at + 1]};
        // A descriptor that is cut off is not read in part.
        if (at + length > end) {
            break;
        }
        if (sense[at] == kDescriptorAtaStatusReturn && sense[at + 1] >= kDescriptorStatusReturnLength) {
            return FromDescriptor(sense.subspan(at, length));
        }
        at += length;
    }
    return std::nullopt;
}

// Where the two fields of fixed-format sense hold the registers.
struct FixedLayout {
    std::size_t information;
    std::size_t commandSpecific;
};

constexpr FixedLayout kStandardLayout{0, 0};
// Older Linux kernels wrote both fields as if they began at byte 8.
constexpr FixedLayout kShiftedLayout{5, 8};

// Offsets past the end read as zero, and the known flags tell such a zero from a real one. With
// the shifted layout and 18 bytes of sense, LBA low at 9 + 8 = 17 is present, while mid at 18 and
// high at 19 are not.
AtaStatusReturn FixedFields(std::span<const uint8_t> sense, FixedLayout layout)
{
    const auto has = [&](std::size_t offset) { return offset < sense.size(); };
    const auto at = [&](std::size_t offset) { return has(offset) ? sense[offset] : uint8_t{0}; };
    const std::size_t info = layout.information;
    const std::size_t specific = layout.commandSpecific;
    AtaStatusReturn ret;
    ret.regs.error = at(kFixedError + info);
    ret.regs.status = at(kFixedStatus + info);
    ret.regs.device = at(kFixedDevice + info);
    ret.regs.count = at(kFixedCount + info);
    const uint8_t flags = at(kFixedFlags + specific);
    ret.extend = (flags & kFixedExtend) != 0;
    ret.countHobNonZero = (flags & kFixedCountUpperNonZero) != 0;
    ret.lbaHobNonZero = (flags & kFixedLbaUpperNonZero) != 0;
    ret.regs.lbaLow = at(kFixedLbaLow + specific);
    ret.regs.lbaMid = at(kFixedLbaMid + specific);
    ret.regs.lbaHigh = at(kFixedLbaHigh + specific);
    ret.lbaLowKnown = has(kFixedLbaLow + specific);
    ret.lbaMidKnown = has(kFixedLbaMid + specific);
    ret.lbaHighKnown = has(kFixedLbaHigh + specific);
    return ret;
}

// The registers are there when the sense says so (valid bit, or the
// pass-through information code) or when a status byte came back: a
// refusal of the translation layer leaves every field zero. A zero
// information field with a status byte where older kernels put it is
// their placement.
std::optional<AtaStatusReturn> FromFixed(std::span<const uint8_t> sense)
{
    // Twelve bytes cover the whole standard layout, up to offset 11, and also the shifted status
    // byte tested below.
    if (sense.size() < kFixedRegisterBytes) {
        return std::nullopt;
    }
    const bool valid = (sense[0] & kFixedValidBit) != 0;
    const bool information = sense.size() >= kFixedAscBytes && sense[kFixedAsc] == 0 &&
                             sense[kFixedAscq] == kAscqPassThroughInformation;
    if (valid || information || sense[kFixedStatus] != 0) {
        return FixedFields(sense, kStandardLayout);
    }
    const bool informationZero =
        sense[kFixedError] == 0 && sense[kFixedDevice] == 0 && sense[kFixedCount] == 0;
    // The shifted status is at 4 + 5 = 9. All standard fields must be zero first, so that a reply
    // in the standard placement is not read at the wrong offsets.
    if (informationZero && sense[kFixedStatus + kShiftedLayout.information] != 0) {
        return FixedFields(sense, kShiftedLayout);
    }
    return std::nullopt;
}

}  // namespace

std::optional<SenseCode> ParseSenseCode(std::span<const uint8_t> sense)
{
    const uint8_t code = ResponseCode(sense);
    if (IsDescriptorFormat(code) && sense.size() >= 4) {
        return SenseCode{static_cast<uint8_t>(sense[1] & kSenseKeyMask), sense[2], sense[3]};
    }
    if (IsFixedFormat(code) && sense.size() >= kFixedAscBytes) {
        return SenseCode{static_cast<uint8_t>(sense[2] & kSenseKeyMask), sense[kFixedAsc],
                         sense[kFixedAscq]};
    }
    // Sense too short for ASC and ASCQ still yields its key; both codes are then 0, which here
    // also stands for not received.
    if (IsFixedFormat(code) && sense.size() >= 3) {
        return SenseCode{static_cast<uint8_t>(sense[2] & kSenseKeyMask), 0, 0};
    }
    return std::nullopt;
}

std::optional<AtaStatusReturn> ParseAtaStatusReturn(std::span<const uint8_t> sense)
{
    const uint8_t code = ResponseCode(sense);
    if (IsDescriptorFormat(code)) {
        return FindStatusDescriptor(sense);
    }
    if (IsFixedFormat(code)) {
        return FromFixed(sense);
    }
    return std::nullopt;
}

}  // namespace sat
