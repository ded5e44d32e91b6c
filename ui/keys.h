// Key codes of the PC BIOS keyboard service: a key word is the scan code in
// the high byte and the character code in the low byte.
#pragma once

#include <cstdint>

#include "platform/key_words.h"

namespace keys {

// Character codes.
inline constexpr uint8_t kEnter = 13;
inline constexpr uint8_t kEsc = 27;
inline constexpr uint8_t kTab = 9;
inline constexpr uint8_t kSpace = 32;

// Scan codes and whole key words as the keyboard service delivers them.
using platform::kScanDown;
using platform::kScanF1;
using platform::kScanF10;
using platform::kScanF2;
using platform::kScanF3;
using platform::kScanF4;
using platform::kScanF8;
using platform::kScanLeft;
using platform::kScanPgDn;
using platform::kScanPgUp;
using platform::kScanRight;
using platform::kScanUp;
using platform::kWordDown;
using platform::kWordEnter;
using platform::kWordEsc;
using platform::kWordF1;
using platform::kWordF10;
using platform::kWordF2;
using platform::kWordF3;
using platform::kWordF4;
using platform::kWordF8;
using platform::kWordLeft;
using platform::kWordPgDn;
using platform::kWordPgUp;
using platform::kWordRight;
using platform::kWordSpace;
using platform::kWordTab;
using platform::kWordUp;

constexpr uint8_t CharOf(uint16_t keyWord) { return static_cast<uint8_t>(keyWord & 0xFF); }
constexpr uint8_t ScanOf(uint16_t keyWord) { return static_cast<uint8_t>(keyWord >> 8); }
constexpr bool IsF10(uint16_t keyWord) { return ScanOf(keyWord) == kScanF10 && CharOf(keyWord) == 0; }

}  // namespace keys
