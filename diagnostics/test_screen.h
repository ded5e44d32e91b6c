// The layout of the test screen that the phases of the two test sequences
// paint their progress on.
#pragma once

#include <cstdint>

namespace diag {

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

}  // namespace diag
