// Result codes: stage code in the high byte, detail code in the low byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/run_state.h"

namespace resultcode {

// Stage codes.
inline constexpr uint8_t kQuickPassed = 0xA0;
inline constexpr uint8_t kQuickFailed = 0xA1;
inline constexpr uint8_t kCompPassed = 0xB0;
inline constexpr uint8_t kCompFailed = 0xB1;
inline constexpr uint8_t kQuickRestored = 0xD0;
inline constexpr uint8_t kQuickRestoreFailed = 0xD1;
inline constexpr uint8_t kQuickWarning = 0xD2;
inline constexpr uint8_t kCompRestored = 0xE0;
inline constexpr uint8_t kCompRestoreFailed = 0xE1;
inline constexpr uint8_t kCompWarning = 0xE2;

// Detail codes.
inline constexpr uint8_t kPassed = 0;
inline constexpr uint8_t kTooManyBadBlocks = 1;
inline constexpr uint8_t kToleratedBadBlocks = 2;
inline constexpr uint8_t kBufferMismatch = 3;
inline constexpr uint8_t kDeviceTimeout = 4;
inline constexpr uint8_t kHardwareError = 5;
inline constexpr uint8_t kPreSmartFailed = 6;
inline constexpr uint8_t kPostSmartFailed = 7;
inline constexpr uint8_t kBufferTestFailed = 8;
inline constexpr uint8_t kBadBlocksRestored = 16;
inline constexpr uint8_t kRestoreFailed = 17;
inline constexpr uint8_t kSmartBelowThreshold = 49;
inline constexpr uint8_t kSaveRecordFailed = 152;
inline constexpr uint8_t kOtherFailure = 153;

// Four hexadecimal digits, the two suffix characters and the terminator.
inline constexpr std::size_t kCodeTextSize = 7;

// The code as the list shows it: "%X" of the result code, then the two
// suffix characters, a zero one as a blank.
void FormatCode(const DriveRecord& entry, char (&text)[kCodeTextSize]);

}  // namespace resultcode
