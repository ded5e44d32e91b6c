// The PCI controllers that hold the pass-through positions: positions 0-3 on
// a PIIX-style IDE controller at the legacy ports, every further four on an
// Intel IDE controller in native mode (programming interface 0x8F) whose
// BARs give each channel ports of its own.
#pragma once

#include <cstddef>

#include "machines/sim/machine_description.h"
#include "machines/sim/sim_machine.h"

namespace sat {

inline constexpr std::size_t kPositionsPerController = 4;

// Controllers without drives for deviceCount positions.
sim::MachineDescription SatBoard(std::size_t deviceCount);

// Where position n sits: controller n / 4, channel, master or slave.
sim::DrivePlace SatPlace(std::size_t position);

}  // namespace sat
