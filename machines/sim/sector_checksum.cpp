/*
 * Adds up all bytes but the last, modulo 256, and stores the negated sum there: a sum of 0x01
 * gives 0xFF.
 */
#include "machines/sim/sector_checksum.h"

#include "machines/sim/ata_task_file.h"

namespace sim {

void PutSectorChecksum(uint8_t* sector)
{
    uint8_t sum = 0;
    for (uint32_t i = 0; i < ata::kSectorBytes - 1; ++i) {
        sum = static_cast<uint8_t>(sum + sector[i]);
    }
    sector[ata::kSectorBytes - 1] = static_cast<uint8_t>(-sum);
}

}  // namespace sim
