// The IDENTIFY DEVICE sector of a simulated drive.
#pragma once

#include <cstdint>

#include "machines/sim/drive_config.h"

namespace sim {

struct IdentifyFeatures {
    bool readLookAhead = true;
    bool writeCache = true;
};

// Fills 512 bytes.
void BuildIdentifyData(const DriveConfig& config, IdentifyFeatures features, uint8_t* sector);

}  // namespace sim
