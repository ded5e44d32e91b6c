// The kernel's table of claimed I/O port ranges, /proc/ioports: one range a
// line, nested by two blanks of indent under the range that holds it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace linuxpc {

struct IoPortEntry {
    int depth = 0;
    uint32_t first = 0;
    uint32_t last = 0;
    std::string name;
    // Index of the holding entry; -1 at the top.
    int parent = -1;
};

// Lines that do not read as a range are skipped.
std::vector<IoPortEntry> ParseIoPorts(const std::string& text);

// Names of the form 0000:00:01.1: the PCI device that owns a range.
bool IsPciAddress(const std::string& name);

}  // namespace linuxpc
