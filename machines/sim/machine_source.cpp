/*
 * Resolves a machine name or file name to a parsed description. Built-in names are looked up
 * first, so a file with the same name as a built-in machine is not read, and both sources pass
 * through the same JSON parser.
 */
#include "machines/sim/machine_source.h"

#include <utility>

#include "launch/input_file.h"
#include "machines/sim/builtin_machines.h"

namespace sim {

DescriptionParse LoadMachineSource(const std::string& nameOrFile)
{
    std::string json;
    if (const BuiltinMachine* builtin = FindBuiltinMachine(nameOrFile)) {
        json = builtin->json;
    } else {
        launch::InputFile file = launch::ReadInputFile(nameOrFile);
        if (!file.error.empty() || file.missing) {
            DescriptionParse failed;
            failed.error = file.missing ? nameOrFile + ": no built-in machine and no file of that name"
                                        : file.error;
            return failed;
        }
        json = std::move(file.text);
    }
    DescriptionParse parse = ParseMachineDescription(json);
    // Parser messages name only the field, so the option's value is put in front; a read error
    // returned above stays as it is.
    if (!parse.error.empty()) {
        parse.error = nameOrFile + ": " + parse.error;
    }
    return parse;
}

}  // namespace sim
