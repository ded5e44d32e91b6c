// One drive of a machine description: the JSON form of DriveConfig (see
// docs/machine-format.md). Fields left out keep DriveConfig's defaults.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "machines/sim/drive_config.h"

namespace sim {

// Throws DescriptionError naming the field.
DriveConfig ReadDriveConfig(const nlohmann::json& drive, const std::string& path);
// An unreadable sector of a drive of sectorCount sectors; its lba is required.
SectorFault ReadSectorFault(const nlohmann::json& value, const std::string& path, uint64_t sectorCount);
// The bytes of one SMART log page: at most 255 sectors, as a log address holds.
std::vector<uint8_t> ReadLogPage(const nlohmann::json& value, const std::string& path);

}  // namespace sim
