// A launcher's last step: HDVX runs with the arguments meant for it, "HDVX"
// as its program name.
#pragma once

#include <string>
#include <vector>

#include "app/program_entry.h"

inline int RunHdvx(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "HDVX");
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    return HdvxMain(static_cast<int>(arguments.size()), argv.data());
}
