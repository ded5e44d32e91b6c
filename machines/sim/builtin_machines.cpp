/*
 * Finds a built-in machine by comparing names exactly, case included; the first match wins.
 */
#include "machines/sim/builtin_machines.h"

namespace sim {

const BuiltinMachine* FindBuiltinMachine(std::string_view name)
{
    for (const BuiltinMachine& machine : BuiltinMachines()) {
        if (machine.name == name) {
            return &machine;
        }
    }
    return nullptr;
}

}  // namespace sim
