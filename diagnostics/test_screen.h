// Phase codes of the two test sequences and the layout of the test screen
// that the phases paint their progress on.
#pragma once

#include <cstdint>

namespace diag {

// m_phase: the phase that ended a test.
inline constexpr uint8_t kPhasePreSmart = 1;
inline constexpr uint8_t kPhaseBuffer = 2;
inline constexpr uint8_t kPhaseOuterScan = 3;
inline constexpr uint8_t kPhaseInnerScan = 4;
inline constexpr uint8_t kPhaseSeek = 5;
inline constexpr uint8_t kPhaseQuickPostSmart = 6;
inline constexpr uint8_t kPhaseAllScan = 7;
inline constexpr uint8_t kPhaseComprehensivePostSmart = 8;

// Rows of the phase progress bar; the percentages sit on the row below.
inline constexpr uint8_t kQuickBarRow = 19;
inline constexpr uint8_t kComprehensiveBarRow = 18;

// First progress column of each phase's share of the bar, ten cells each
// in the QUICK TEST, fifty for the all-area scan.
inline constexpr uint8_t kBufferFirstColumn = 15;
inline constexpr uint8_t kOuterFirstColumn = 25;
inline constexpr uint8_t kInnerFirstColumn = 35;
inline constexpr uint8_t kSeekFirstColumn = 45;
inline constexpr uint8_t kReadFirstColumn = 55;
inline constexpr uint8_t kAllAreaFirstColumn = 15;
inline constexpr uint8_t kCellsPerQuickPhase = 10;
inline constexpr uint8_t kCellsOfAllArea = 50;

// Clock-stamp slots.
inline constexpr uint8_t kSlotStart = 0;
inline constexpr uint8_t kSlotEnd = 1;
inline constexpr uint8_t kSlotRecord = 2;

}  // namespace diag
