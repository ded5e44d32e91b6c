// Refuses direct port access to an ATA controller that a kernel driver
// drives: two programs issuing commands on one channel corrupt each other's
// commands, and the drive's data with them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace linuxpc {

struct GuardPaths {
    std::string ioports = "/proc/ioports";
    std::string pciDevices = "/sys/bus/pci/devices";
};

struct DriverClaim {
    std::string driver;
    // The PCI device the driver is bound to; empty for a driver that claimed
    // the ports without one.
    std::string device;
    uint32_t first = 0;
    uint32_t last = 0;
};

// The ports HDVX may touch are the legacy channels' (0x1F0-0x1F7, 0x3F6,
// 0x170-0x177, 0x376) and those of every PCI mass-storage controller. They
// are free while /proc/ioports lists them under a PCI device alone; a
// driver that takes them shows as a range nested under the device (or, for
// legacy drivers, as a range of its own).
struct GuardVerdict {
    std::optional<DriverClaim> claim;
    // Set when the table of claimed ports could not be read.
    std::string unreadable;
};

GuardVerdict CheckPortsFree(const GuardPaths& paths);

// Whether the PCI device (its address under pciDevices) is a mass-storage
// controller, by its class code.
bool IsMassStorage(const GuardPaths& paths, const std::string& device);

// The driver bound to the device, from its sysfs link; empty when none is.
std::string BoundDriver(const GuardPaths& paths, const std::string& device);

// What the user is told when the verdict forbids starting; empty when it
// allows it.
std::string RefusalText(const GuardVerdict& verdict);

}  // namespace linuxpc
