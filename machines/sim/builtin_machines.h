// The machines embedded in hdvx-sim, chosen with --machine NAME.
#pragma once

#include <span>
#include <string_view>

namespace sim {

struct BuiltinMachine {
    std::string_view name;
    // A machine description (docs/machine-format.md).
    std::string_view json;
};

std::span<const BuiltinMachine> BuiltinMachines();
// Null when no built-in machine has the name.
const BuiltinMachine* FindBuiltinMachine(std::string_view name);

}  // namespace sim
