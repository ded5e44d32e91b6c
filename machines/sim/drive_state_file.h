// The --state file: what each drive of the machine keeps from one run to the
// next (its SMART log pages, the sectors written to it, the bad sectors that
// remain), as JSON keyed by the drive's place:
//   {"drives": {"c0.primary.master": {"serial": "...",
//     "logPages": {"0xA0": "<hex>"}, "rewrittenSectors": {"<lba>": "<hex>"},
//     "badSectors": [{"lba": N, "error": N, "senseKey": N, "senseCode": N,
//                     "staysBadAfterRewrite": false}]}}}
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "machines/sim/sim_machine.h"

namespace sim {

nlohmann::json DriveStatesToJson(const SimMachine& machine);
// Throws DescriptionError naming the field when the state does not fit the
// machine (a place without a drive, another drive's serial number).
void DriveStatesFromJson(SimMachine& machine, const nlohmann::json& state);

// The state as text; empty on success, else the message naming the field.
std::string ParseDriveStates(SimMachine& machine, std::string_view text);
// Empty on success, else the message. A file that does not exist is no error.
std::string LoadDriveStates(SimMachine& machine, const std::string& path);
std::string SaveDriveStates(const SimMachine& machine, const std::string& path);

}  // namespace sim
