// Keeps kernel drivers off the PCI mass-storage controllers while hdvx drives
// their ports. Each controller that no driver drives gets a driver_override
// naming a driver that does not exist, so that none binds to it for the
// length of the run (neither on a module load nor through a driver's bind
// file); the old value is written back at exit and on the signals that end
// the process.
#pragma once

#include <string>

#include "machines/linux/driver_guard.h"

namespace linuxpc {

// What driver_override holds while hdvx runs.
inline constexpr const char* kHoldingOverride = "hdvx-holds-this-controller";

// Empty on success, else why a controller cannot be held (what was held is
// released again then). Installs the release at exit and on signals.
std::string HoldControllers(const GuardPaths& paths);

// Writes back every driver_override that HoldControllers replaced. Safe in a
// signal handler and when called again.
void ReleaseControllers();

}  // namespace linuxpc
