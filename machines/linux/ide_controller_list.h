// The IDE controllers of this PC as Linux lists them in sysfs: where a
// report says which machine hdvx ran on.
#pragma once

#include <string>
#include <vector>

namespace linuxpc {

struct IdeController {
    // The PCI address as Linux names it, e.g. "0000:00:01.1".
    std::string address;
    // "0x8086" and "0x7010", as sysfs writes them.
    std::string vendorId;
    std::string deviceId;
};

// The functions of PCI class 0x0101 (IDE) under pciDevices
// (/sys/bus/pci/devices), sorted by address; none when sysfs is missing.
std::vector<IdeController> ListIdeControllers(const std::string& pciDevices);

}  // namespace linuxpc
