// The ATA output registers in the sense data of an ATA PASS-THROUGH: the
// ATA Status Return descriptor (code 0x09) of descriptor-format sense, or
// the information and command-specific fields of fixed-format sense (also
// at the offsets older Linux kernels wrote them to).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "machines/sim/ata_task_file.h"

namespace sat {

inline constexpr uint8_t kSenseFixedCurrent = 0x70;
inline constexpr uint8_t kSenseFixedDeferred = 0x71;
inline constexpr uint8_t kSenseDescriptorCurrent = 0x72;
inline constexpr uint8_t kSenseDescriptorDeferred = 0x73;
inline constexpr uint8_t kDescriptorAtaStatusReturn = 0x09;

inline constexpr uint8_t kSenseKeyRecoveredError = 0x01;
inline constexpr uint8_t kSenseKeyIllegalRequest = 0x05;
inline constexpr uint8_t kSenseKeyAbortedCommand = 0x0B;
// ASC/ASCQ 00/1D: ATA PASS-THROUGH INFORMATION AVAILABLE.
inline constexpr uint8_t kAscqPassThroughInformation = 0x1D;
// ASCs of a command the translation layer refused before the drive saw it.
inline constexpr uint8_t kAscInvalidOpcode = 0x20;
inline constexpr uint8_t kAscInvalidFieldInCdb = 0x24;

struct SenseCode {
    uint8_t key = 0;
    uint8_t asc = 0;
    uint8_t ascq = 0;
};

struct AtaStatusReturn {
    sim::AtaRetRegs regs;  // altStatus unused
    bool extend = false;
    // Fixed-format sense carries only whether the upper bytes were non-zero.
    bool countHobNonZero = false;
    bool lbaHobNonZero = false;
    // Older Linux kernels wrote the fixed-format registers further on, where
    // the sense length cuts off LBA mid and high.
    bool lbaLowKnown = true;
    bool lbaMidKnown = true;
    bool lbaHighKnown = true;
};

// Nothing for an empty or unknown response code.
std::optional<SenseCode> ParseSenseCode(std::span<const uint8_t> sense);

// Nothing when the sense holds no ATA registers.
std::optional<AtaStatusReturn> ParseAtaStatusReturn(std::span<const uint8_t> sense);

}  // namespace sat
