// What the simulated PC's bus and BIOS cost in virtual time. The IDE channels
// charge their own ports and the drives their command latencies.
#pragma once

#include <cstdint>

namespace sim {

// One access to a port outside the IDE channels (which charge their own).
inline constexpr uint64_t kPortAccessMicros = 1;
// One BIOS service call (tick count, clock, keyboard, PCI).
inline constexpr uint64_t kBiosCallMicros = 10;

}  // namespace sim
