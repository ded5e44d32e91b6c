// Word indices of the IDENTIFY DEVICE data that CIdent reads.
#pragma once

#include <cstdint>

namespace ident {

inline constexpr uint32_t kIdCylinders = 1;
inline constexpr uint32_t kIdHeads = 3;
inline constexpr uint32_t kIdSectorsPerTrack = 6;
inline constexpr uint32_t kIdSerial = 10;
inline constexpr uint32_t kIdEccBytes = 22;
inline constexpr uint32_t kIdFirmware = 23;
inline constexpr uint32_t kIdModel = 27;
inline constexpr uint32_t kIdMaxMultiple = 47;
inline constexpr uint32_t kIdPioTiming = 51;
inline constexpr uint32_t kIdFieldValidity = 53;
inline constexpr uint32_t kIdCurrentCylinders = 54;
inline constexpr uint32_t kIdCurrentHeads = 55;
inline constexpr uint32_t kIdCurrentSectors = 56;
inline constexpr uint32_t kIdCurrentCapacity = 57;
inline constexpr uint32_t kIdMultipleSetting = 59;
inline constexpr uint32_t kIdLbaCapacity = 60;
inline constexpr uint32_t kIdMultiwordDma = 63;
inline constexpr uint32_t kIdPioModes = 64;
inline constexpr uint32_t kIdMinDmaCycle = 65;
inline constexpr uint32_t kIdRecDmaCycle = 66;
inline constexpr uint32_t kIdMinPioCycle = 67;
inline constexpr uint32_t kIdMinPioIordyCycle = 68;
inline constexpr uint32_t kIdMajorVersion = 80;
inline constexpr uint32_t kIdMinorVersion = 81;
inline constexpr uint32_t kIdCommandSet1 = 82;
inline constexpr uint32_t kIdCommandSet2 = 83;
inline constexpr uint32_t kIdCommandEnabled1 = 85;
inline constexpr uint32_t kIdCommandEnabled2 = 86;
inline constexpr uint32_t kIdUltraDma = 88;
inline constexpr uint32_t kIdLba48Capacity = 100;
// Words 100-103 hold the 48-bit sector count; these two its upper half.
inline constexpr uint32_t kIdLba48CapacityHigh = 102;
inline constexpr uint32_t kIdSecurityStatus = 128;
// The vendor byte is the low byte of this word.
inline constexpr uint32_t kIdVendorWord = 144;

// Word 83: the 48-bit address feature set is supported.
inline constexpr uint16_t kCommandSet2Lba48 = 0x0400;
// Word 128: the drive is security-locked.
inline constexpr uint16_t kSecurityLocked = 0x0004;

}  // namespace ident
