// Which results of the SMART checks fail their phase of a test sequence.
// Every other result, a failed attribute reading included, counts as passed.
#pragma once

#include <cstdint>

#include "smart/smart_results.h"

namespace diag {

inline constexpr uint8_t kSmartCheckFailed = 0;

constexpr bool PreSmartFailed(uint8_t result)
{
    return result == kSmartCheckFailed || result == smart::kThresholdExceeded;
}

constexpr bool PostSmartFailed(uint8_t result)
{
    return PreSmartFailed(result) || result == smart::kAttributeAtThreshold;
}

}  // namespace diag
