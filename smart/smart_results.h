// Results of the SMART checks and step codes of ReadAttributes.
#pragma once

#include <cstdint>

namespace smart {

inline constexpr uint8_t kCheckPassed = 1;
inline constexpr uint8_t kThresholdExceeded = 3;
inline constexpr uint8_t kAttributeAtThreshold = 0x31;

inline constexpr uint8_t kAttributesRead = 0;
inline constexpr uint8_t kEnableFailed = 10;
inline constexpr uint8_t kReadDataFailed = 11;
inline constexpr uint8_t kReadThresholdsFailed = 12;
inline constexpr uint8_t kNoMemory = 20;

}  // namespace smart
