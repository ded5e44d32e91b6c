// PCI configuration mechanism #1 (address port 0xCF8, data ports
// 0xCFC..0xCFF) and the PCI BIOS find-class service over a list of functions.
#pragma once

#include <cstdint>
#include <vector>

#include "machines/sim/pci_function.h"
#include "platform/platform.h"

namespace sim {

inline constexpr uint16_t kPciConfigAddress = 0xCF8;
inline constexpr uint16_t kPciConfigData = 0xCFC;
inline constexpr uint8_t kPciFound = 0x00;
inline constexpr uint8_t kPciDeviceNotFound = 0x86;

class PciBus {
public:
    explicit PciBus(std::vector<PciFunction> functions);

    static bool IsDataPort(uint16_t port) { return port >= kPciConfigData && port < kPciConfigData + 4; }

    void WriteAddress(uint32_t value) { m_address = value; }
    uint32_t ReadAddress() const { return m_address; }
    // One byte of the selected doubleword: data port 0xCFC + n gives byte n.
    // Without the enable bit, or with no function at the address, 0xFF.
    uint8_t ReadDataByte(uint16_t port) const;

    // The index-th function, in bus/device/function order, whose class code
    // is exactly classCode.
    platform::PciFindResult FindClass(uint32_t classCode, uint16_t index) const;

private:
    const PciFunction* Selected() const;

    std::vector<PciFunction> m_functions;
    uint32_t m_address = 0;
};

}  // namespace sim
