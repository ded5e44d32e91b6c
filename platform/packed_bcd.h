// Packed BCD as the real-time clock gives it: the tens digit in the high
// nibble, the units digit in the low one. Shared by the machines that answer
// the BIOS clock services.
#pragma once

#include <cstdint>

namespace platform {

// value 0..99.
constexpr uint8_t ToPackedBcd(unsigned value)
{
    return static_cast<uint8_t>((value / 10) << 4 | value % 10);
}

}  // namespace platform
