// Machine-description text of any content: the parse ends with a machine or
// an error message, and a machine it accepts can be built.
#include <string_view>

#include "machines/sim/machine_description.h"
#include "machines/sim/sim_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const sim::DescriptionParse parse =
        sim::ParseMachineDescription(std::string_view(reinterpret_cast<const char*>(data), size));
    if (parse.error.empty()) {
        const sim::SimMachine machine(parse.machine);
    }
    return 0;
}
