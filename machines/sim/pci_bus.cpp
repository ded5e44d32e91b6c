/*
 * Answers configuration reads and class searches from a fixed list of functions. A read takes two
 * steps: the address written last selects a function and a doubleword, then the data port picks
 * one byte of it.
 */
#include "machines/sim/pci_bus.h"

#include <algorithm>
#include <utility>

namespace sim {

namespace {

constexpr uint32_t kConfigEnable = 0x80000000;

}  // namespace

PciBus::PciBus(std::vector<PciFunction> functions) : m_functions(std::move(functions)) {}

const PciFunction* PciBus::Selected() const
{
    if ((m_address & kConfigEnable) == 0) {
        return nullptr;
    }
    // Address 0x80000800 shifts to 0x800008; the cast drops the enable bit and leaves 0x0008,
    // device 1 function 0, in the layout of BusDevFn.
    const uint16_t busDevFn = static_cast<uint16_t>(m_address >> 8);
    for (const PciFunction& function : m_functions) {
        if (function.BusDevFn() == busDevFn) {
            return &function;
        }
    }
    return nullptr;
}

uint8_t PciBus::ReadDataByte(uint16_t port) const
{
    const PciFunction* function = Selected();
    if (function == nullptr) {
        return 0xFF;
    }
    const uint8_t reg = static_cast<uint8_t>(m_address & 0xFC);
    // Port 0xCFE shifts by 16 and so gives byte 2. The port must satisfy IsDataPort, or the shift
    // leaves the doubleword.
    const unsigned shift = 8 * (port - kPciConfigData);
    return static_cast<uint8_t>(function->ReadConfigDword(reg) >> shift);
}

platform::PciFindResult PciBus::FindClass(uint32_t classCode, uint16_t index) const
{
    std::vector<const PciFunction*> matches;
    for (const PciFunction& function : m_functions) {
        if (function.classCode == (classCode & 0xFFFFFF)) {
            matches.push_back(&function);
        }
    }
    std::sort(matches.begin(), matches.end(),
              [](const PciFunction* a, const PciFunction* b) { return a->BusDevFn() < b->BusDevFn(); });
    if (index >= matches.size()) {
        return {kPciDeviceNotFound, 0};
    }
    return {kPciFound, matches[index]->BusDevFn()};
}

}  // namespace sim
