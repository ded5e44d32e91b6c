// The pace of a run and what the person at the terminal is told of it. The
// interactive program on a terminal runs at real time unless asked
// otherwise, so that a newcomer sees a test happen; key scripts, headless
// runs and the automatic mode run as fast as the host can unless asked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "machines/sim/launcher_options.h"

namespace sim {

// The default pace of the interactive program on a terminal: real time.
inline constexpr double kWatchableSpeed = 1;

// Virtual seconds per wall-clock second; none: as fast as the host runs.
// onTerminal: the run uses the terminal console.
std::optional<double> RunSpeed(const LauncherOptions& options, bool onTerminal);

// One line for beside the screen while the run lasts: that the PC is
// simulated, which machine it is and how fast its clock runs.
std::string ClockNoteLine(const std::string& machine, std::optional<double> speed);

// For standard error at exit: the same, the virtual time that passed and how
// to change the pace.
std::string ClockNoteAtExit(const std::string& machine, std::optional<double> speed,
                            uint64_t virtualMicros);

}  // namespace sim
