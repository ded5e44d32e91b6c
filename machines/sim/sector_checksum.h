// The checksum byte that closes IDENTIFY DEVICE data and the SMART sectors.
#pragma once

#include <cstdint>

namespace sim {

// Sets the last of the sector's 512 bytes so that all of them sum to 0.
void PutSectorChecksum(uint8_t* sector);

}  // namespace sim
