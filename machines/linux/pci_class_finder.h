// The PCI BIOS find-class service, answered from configuration space: the
// functions of the wanted class in bus, device, function order, as a PCI BIOS
// walks them.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/platform.h"

namespace linuxpc {

inline constexpr uint8_t kPciSuccessful = 0x00;
inline constexpr uint8_t kPciDeviceNotFound = 0x86;

// A configuration doubleword (register a multiple of 4) of one function.
using ConfigReader = std::function<uint32_t(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg)>;

struct PciFunctionInfo {
    uint16_t busDevFn = 0;
    uint32_t classCode = 0;
};

// Every function present. Functions 1 to 7 count only on a device whose
// header type says it has several: single-function devices often answer the
// same data at every function number.
std::vector<PciFunctionInfo> EnumerateFunctions(const ConfigReader& read);

class PciClassFinder {
public:
    explicit PciClassFinder(ConfigReader read) : m_read(std::move(read)) {}

    // The index-th function of the class; configuration space is walked once,
    // at the first call.
    platform::PciFindResult Find(uint32_t classCode, uint16_t index);

private:
    ConfigReader m_read;
    std::vector<PciFunctionInfo> m_functions;
    bool m_walked = false;
};

}  // namespace linuxpc
