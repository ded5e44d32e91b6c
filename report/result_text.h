// The texts of a result as every output outside the screen writes them: the
// code with its check characters, the code alone, a clock stamp.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace report {

// "A10152": the code as the screen shows it, no byte that is not printable.
std::string CodeText(uint16_t resultCode, const char (&suffix)[2]);

// "A101".
std::string ResultCodeText(uint16_t resultCode);

// "2004-06-01T10:00:22" from the real-time clock's packed BCD; separator
// stands between the date and the time.
std::string ClockText(const platform::RtcDateBcd& date, const platform::RtcTimeBcd& time,
                      char separator = 'T');

// "6.80".
std::string VersionText(uint8_t major, uint8_t minor);

// Hours, minutes and seconds as seconds.
uint32_t Seconds(uint8_t hours, uint8_t minutes, uint8_t seconds);

}  // namespace report
