// The bad-block list's size and the sense values of the drive's
// error-information sector that decide a failure's class.
#pragma once

#include <cstdint>

namespace diag {

// Entries of the bad-block list; keeping the last one ends the test.
inline constexpr uint8_t kBadBlockListSize = 10;

// SCSI sense conventions of the error-information sector.
inline constexpr uint8_t kSenseKeyMediumError = 3;
inline constexpr uint8_t kSenseKeyHardwareError = 4;
inline constexpr uint8_t kSenseCodeNotReady = 0x04;
inline constexpr uint8_t kSenseCodeUnrecoveredRead = 0x11;

}  // namespace diag
