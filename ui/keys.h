// Key codes of the PC BIOS keyboard service: a key word is the scan code in
// the high byte and the character code in the low byte.
#pragma once

#include <cstdint>

namespace keys {

// Character codes.
inline constexpr uint8_t kEnter = 13;
inline constexpr uint8_t kEsc = 27;
inline constexpr uint8_t kTab = 9;
inline constexpr uint8_t kSpace = 32;

// Scan codes.
inline constexpr uint8_t kScanLeft = 0x4B;
inline constexpr uint8_t kScanRight = 0x4D;
inline constexpr uint8_t kScanUp = 0x48;
inline constexpr uint8_t kScanDown = 0x50;
inline constexpr uint8_t kScanPgUp = 0x49;
inline constexpr uint8_t kScanPgDn = 0x51;
inline constexpr uint8_t kScanF1 = 0x3B;
inline constexpr uint8_t kScanF2 = 0x3C;
inline constexpr uint8_t kScanF3 = 0x3D;
inline constexpr uint8_t kScanF4 = 0x3E;
inline constexpr uint8_t kScanF8 = 0x42;
inline constexpr uint8_t kScanF10 = 0x44;

// Whole key words as the keyboard service delivers them.
inline constexpr uint16_t kWordEnter = 0x1C0D;
inline constexpr uint16_t kWordEsc = 0x011B;
inline constexpr uint16_t kWordTab = 0x0F09;
inline constexpr uint16_t kWordSpace = 0x3920;
inline constexpr uint16_t kWordLeft = 0x4B00;
inline constexpr uint16_t kWordRight = 0x4D00;
inline constexpr uint16_t kWordUp = 0x4800;
inline constexpr uint16_t kWordDown = 0x5000;
inline constexpr uint16_t kWordPgUp = 0x4900;
inline constexpr uint16_t kWordPgDn = 0x5100;
inline constexpr uint16_t kWordF1 = 0x3B00;
inline constexpr uint16_t kWordF2 = 0x3C00;
inline constexpr uint16_t kWordF3 = 0x3D00;
inline constexpr uint16_t kWordF4 = 0x3E00;
inline constexpr uint16_t kWordF8 = 0x4200;
inline constexpr uint16_t kWordF10 = 0x4400;

constexpr uint8_t CharOf(uint16_t keyWord) { return static_cast<uint8_t>(keyWord & 0xFF); }
constexpr uint8_t ScanOf(uint16_t keyWord) { return static_cast<uint8_t>(keyWord >> 8); }
constexpr bool IsF10(uint16_t keyWord) { return ScanOf(keyWord) == kScanF10 && CharOf(keyWord) == 0; }

}  // namespace keys
