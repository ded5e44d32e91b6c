// What hdvx -h and --help print: HDVX's own command line, what the program
// needs of the machine, and what it writes to the drives.
#pragma once

#include <string>

namespace linuxpc {

std::string LinuxUsage();

}  // namespace linuxpc
