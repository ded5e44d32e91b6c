// The settling loop that follows device selection.
#pragma once

#include <cstdint>

#include "ata/ata_regs.h"

namespace ata {

// Counts an empty loop kSelectSettlePasses times; an empty asm statement
// keeps every pass without touching memory.
inline void CountSelectSettle()
{
    for (uint32_t pass = 0; pass < kSelectSettlePasses; ++pass) __asm__ __volatile__("");
}

}  // namespace ata
