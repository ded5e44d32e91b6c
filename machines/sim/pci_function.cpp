/*
 * Composes each configuration doubleword from the function's fields and one constant; a register
 * with nothing behind it reads 0.
 */
#include "machines/sim/pci_function.h"

namespace sim {

namespace {

// I/O space enabled; status: medium DEVSEL timing.
constexpr uint32_t kCommandStatus = 0x02000001;

}  // namespace

uint16_t PciFunction::BusDevFn() const
{
    // Bus 0, device 31, function 1 gives 31 * 8 + 1 = 0xF9.
    return static_cast<uint16_t>(bus << 8 | (device & 0x1F) << 3 | (function & 0x07));
}

uint32_t PciFunction::ReadConfigDword(uint8_t reg) const
{
    const uint8_t aligned = reg & 0xFC;
    if (aligned == kPciRegVendorDevice) {
        return static_cast<uint32_t>(deviceId) << 16 | vendorId;
    }
    if (aligned == kPciRegCommandStatus) {
        return kCommandStatus;
    }
    if (aligned == kPciRegRevisionClass) {
        return (classCode & 0xFFFFFF) << 8 | revision;
    }
    if (aligned >= kPciRegBar0 && aligned < kPciRegBar0 + 4 * kPciBarCount) {
        // Register 0x14 gives index 1. Register 0x20 is already past the four BARs and reads 0.
        return bars[(aligned - kPciRegBar0) / 4];
    }
    return 0;
}

}  // namespace sim
