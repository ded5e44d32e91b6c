#include "machines/sim/machine_source.h"

#include <fstream>
#include <sstream>

#include "machines/sim/builtin_machines.h"

namespace sim {

DescriptionParse LoadMachineSource(const std::string& nameOrFile)
{
    std::string json;
    if (const BuiltinMachine* builtin = FindBuiltinMachine(nameOrFile)) {
        json = builtin->json;
    } else {
        std::ifstream file(nameOrFile, std::ios::binary);
        if (!file) {
            DescriptionParse failed;
            failed.error = "no built-in machine and no readable file named " + nameOrFile;
            return failed;
        }
        std::stringstream text;
        text << file.rdbuf();
        json = text.str();
    }
    DescriptionParse parse = ParseMachineDescription(json);
    if (!parse.error.empty()) {
        parse.error = nameOrFile + ": " + parse.error;
    }
    return parse;
}

}  // namespace sim
