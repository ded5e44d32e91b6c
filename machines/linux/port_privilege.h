// Direct access to every I/O port for this process (I/O privilege level 3).
#pragma once

#include <string>

namespace linuxpc {

// Empty when granted, else why not.
std::string RequestPortAccess();

}  // namespace linuxpc
