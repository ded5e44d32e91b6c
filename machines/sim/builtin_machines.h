// The machines embedded in hdvx-sim, chosen with --machine NAME: the files
// machines/sim/builtin/NN-name.json, compiled in at build time.
#pragma once

#include <span>
#include <string_view>

namespace sim {

struct BuiltinMachine {
    std::string_view name;
    // A machine description (docs/machine-format.md).
    std::string_view json;
};

// In the order of the files' numbers.
std::span<const BuiltinMachine> BuiltinMachines();
// Null when no built-in machine has the name.
const BuiltinMachine* FindBuiltinMachine(std::string_view name);

}  // namespace sim
