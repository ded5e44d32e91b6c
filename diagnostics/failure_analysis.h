// Failure classes of a test phase and the sense values of the drive's
// error-information sector that decide them.
#pragma once

#include <cstdint>

namespace diag {

// m_failClass.
inline constexpr uint8_t kFailNone = 0;
inline constexpr uint8_t kFailTimeout = 2;
inline constexpr uint8_t kFailHardware = 3;
inline constexpr uint8_t kFailListFull = 4;
inline constexpr uint8_t kFailMismatch = 5;
inline constexpr uint8_t kFailErrorInfo = 6;
inline constexpr uint8_t kFailOther = 7;

// Entries of the bad-block list; keeping the last one ends the test.
inline constexpr uint8_t kBadBlockListSize = 10;

// SCSI sense conventions of the error-information sector.
inline constexpr uint8_t kSenseKeyMediumError = 3;
inline constexpr uint8_t kSenseKeyHardwareError = 4;
inline constexpr uint8_t kSenseCodeNotReady = 0x04;
inline constexpr uint8_t kSenseCodeUnrecoveredRead = 0x11;

}  // namespace diag
