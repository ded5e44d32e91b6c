// When a wait of CAta has run out.
#pragma once

#include <cstdint>

#include "ata/ata_regs.h"

namespace ata {

// Whether more than timeoutSec seconds have passed in elapsedTicks ticks of
// the BIOS count; a limit of 0 never runs out. Every pass of a wait asks, so
// the quotient elapsedTicks / 18.2 is not formed: the limit is set against
// the ticks in whole numbers, which decides every 32-bit count as the
// quotient in double precision does.
constexpr bool WaitTimedOut(uint16_t timeoutSec, uint32_t elapsedTicks)
{
    return timeoutSec != 0 && uint64_t{timeoutSec} * kTicksPerTenSeconds < uint64_t{elapsedTicks} * 10;
}

}  // namespace ata
