// The SMART READ DATA and READ ATTRIBUTE THRESHOLDS sectors of a simulated
// drive: revision word, 30 entries of 12 bytes from offset 2, checksum in the
// last byte.
#pragma once

#include <cstdint>

#include "machines/sim/drive_config.h"

namespace sim {

inline constexpr int kSmartEntries = 30;

// Each fills 512 bytes; entries past the 30th of the config are left out.
void BuildSmartDataSector(const DriveConfig& config, uint8_t* sector);
void BuildSmartThresholdSector(const DriveConfig& config, uint8_t* sector);

}  // namespace sim
