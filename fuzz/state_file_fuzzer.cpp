// State-file text of any content, read into the drives of the default
// machine: it is taken or refused with a message, and what was taken can be
// written back.
#include "machines/sim/builtin_machines.h"
#include "machines/sim/drive_state_file.h"
#include "machines/sim/machine_description.h"
#include "machines/sim/sim_machine.h"

namespace {

const sim::MachineDescription& DefaultMachine()
{
    static const sim::MachineDescription machine =
        sim::ParseMachineDescription(sim::FindBuiltinMachine("default")->json).machine;
    return machine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    sim::SimMachine machine(DefaultMachine());
    const std::string error =
        sim::ParseDriveStates(machine, std::string_view(reinterpret_cast<const char*>(data), size));
    if (error.empty()) {
        sim::DriveStatesToJson(machine).dump();
    }
    return 0;
}
