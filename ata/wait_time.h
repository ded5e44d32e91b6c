// When a wait of CAta has run out.
#pragma once

#include <cstdint>

#include "ata/ata_regs.h"

namespace ata {

// The most ticks of the BIOS count that a wait of timeoutSec seconds lasts
// before it runs out; a limit of 0 never runs out. A wait sets it once and
// holds each pass's elapsed ticks against it, so the quotient
// elapsedTicks / 18.2 is never formed: the limit in whole ticks decides
// every 32-bit count as the quotient in double precision does.
constexpr uint32_t WaitTickLimit(uint16_t timeoutSec)
{
    return timeoutSec == 0 ? UINT32_MAX
                           : static_cast<uint32_t>(uint64_t{timeoutSec} * kTicksPerTenSeconds / 10);
}

// Whether more than timeoutSec seconds have passed in elapsedTicks ticks.
constexpr bool WaitTimedOut(uint16_t timeoutSec, uint32_t elapsedTicks)
{
    return elapsedTicks > WaitTickLimit(timeoutSec);
}

}  // namespace ata
