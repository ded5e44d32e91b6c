// The machine a --machine option names: a built-in machine, else a machine
// description file.
#pragma once

#include <string>

#include "machines/sim/machine_description.h"

namespace sim {

// The parsed machine; error names the option's value and what is wrong.
DescriptionParse LoadMachineSource(const std::string& nameOrFile);

}  // namespace sim
