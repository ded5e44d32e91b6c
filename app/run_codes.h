// The codes the run state keeps: the phase that ended a test, the class of
// its failure, and the clock stamp a moment of the run is written into.
#pragma once

#include <cstdint>

namespace run {

// m_phase: the phase that ended a test.
inline constexpr uint8_t kPhasePreSmart = 1;
inline constexpr uint8_t kPhaseBuffer = 2;
inline constexpr uint8_t kPhaseOuterScan = 3;
inline constexpr uint8_t kPhaseInnerScan = 4;
inline constexpr uint8_t kPhaseSeek = 5;
inline constexpr uint8_t kPhaseQuickPostSmart = 6;
inline constexpr uint8_t kPhaseAllScan = 7;
inline constexpr uint8_t kPhaseComprehensivePostSmart = 8;

// m_failClass.
inline constexpr uint8_t kFailNone = 0;
inline constexpr uint8_t kFailTimeout = 2;
inline constexpr uint8_t kFailHardware = 3;
inline constexpr uint8_t kFailListFull = 4;
inline constexpr uint8_t kFailMismatch = 5;
inline constexpr uint8_t kFailErrorInfo = 6;
inline constexpr uint8_t kFailOther = 7;

// StampClock's slots: the test's start and end, the record's writing.
inline constexpr uint8_t kSlotStart = 0;
inline constexpr uint8_t kSlotEnd = 1;
inline constexpr uint8_t kSlotRecord = 2;

}  // namespace run
