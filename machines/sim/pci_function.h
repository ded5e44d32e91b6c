// The configuration space of one PCI function (a mass-storage controller),
// type 0 header, read only.
#pragma once

#include <array>
#include <cstdint>

namespace sim {

inline constexpr uint8_t kPciRegVendorDevice = 0x00;
inline constexpr uint8_t kPciRegCommandStatus = 0x04;
inline constexpr uint8_t kPciRegRevisionClass = 0x08;
inline constexpr uint8_t kPciRegHeader = 0x0C;
inline constexpr uint8_t kPciRegBar0 = 0x10;
inline constexpr uint8_t kPciBarCount = 4;
// Bit 0 of a base address register: the BAR maps I/O space.
inline constexpr uint32_t kPciBarIoSpace = 0x1;

struct PciFunction {
    uint8_t bus = 0;
    uint8_t device = 0;
    uint8_t function = 0;
    uint16_t vendorId = 0;
    uint16_t deviceId = 0;
    uint8_t revision = 0;
    // Base class, subclass and programming interface in bits 23..0.
    uint32_t classCode = 0;
    // BAR0..BAR3 as they read, I/O bit included.
    std::array<uint32_t, kPciBarCount> bars = {};

    // Bus in the high byte, device * 8 + function in the low byte.
    uint16_t BusDevFn() const;
    // The doubleword at a register (the low two bits are ignored).
    uint32_t ReadConfigDword(uint8_t reg) const;
};

}  // namespace sim
