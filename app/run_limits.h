// Buffer sizes and time limits of a run, the same in the interactive and the
// automatic flow.
#pragma once

#include <cstdint>

namespace runlimits {

inline constexpr uint32_t kReadBufferBytes = 65536;
inline constexpr uint32_t kWriteBufferBytes = 32768;

// A drive that does not answer within this is no drive during the survey;
// a test command gets the longer limit.
inline constexpr uint16_t kSurveyTimeoutSec = 2;
inline constexpr uint16_t kTestTimeoutSec = 60;

// A drive of more sectors is tested with 48-bit commands.
inline constexpr uint32_t kLargest28BitLba = 0x0FFFFFFF;

}  // namespace runlimits
