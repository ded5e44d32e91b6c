// The QUICK TEST's forecast of how long a COMPREHENSIVE TEST will take.
#pragma once

#include <cstdint>

namespace diag {

// Whole minutes, from the drive's size in megabytes and the seconds that the
// outer-area scan of 150 MB took: rounded half up, plus one. A negative
// duration (a clock set back) counts as none; the result saturates at the
// largest 16-bit value.
uint16_t EstimateComprehensiveMinutes(uint32_t capacityMegabytes, int32_t outerScanSeconds);

}  // namespace diag
