/*
 * Finds PCI functions by class code, as the BIOS service does, from configuration registers read
 * through a callback. The first Find walks all buses and keeps the list; later calls only search
 * it, so a device that appears after that walk is not seen.
 */
#include "machines/linux/pci_class_finder.h"

namespace linuxpc {

namespace {

constexpr int kBuses = 256;
constexpr int kDevicesPerBus = 32;
constexpr int kFunctionsPerDevice = 8;
constexpr uint8_t kRegVendorDevice = 0x00;
constexpr uint8_t kRegClassRevision = 0x08;
constexpr uint8_t kRegHeaderDword = 0x0C;
constexpr uint32_t kVendorMask = 0xFFFF;
constexpr uint32_t kNoVendor = 0xFFFF;
constexpr unsigned kHeaderTypeShift = 16;
constexpr uint32_t kMultiFunctionBit = 0x80;
constexpr unsigned kClassShift = 8;
constexpr uint32_t kClassMask = 0xFFFFFF;

bool Present(const ConfigReader& read, uint8_t bus, uint8_t device, uint8_t function)
{
    return (read(bus, device, function, kRegVendorDevice) & kVendorMask) != kNoVendor;
}

bool MultiFunction(const ConfigReader& read, uint8_t bus, uint8_t device)
{
    // The header type is the third byte of this dword, and its top bit says that functions beyond
    // 0 may exist.
    return ((read(bus, device, 0, kRegHeaderDword) >> kHeaderTypeShift) & kMultiFunctionBit) != 0;
}

uint16_t BusDevFn(int bus, int device, int function)
{
    // Bus 0, device 1, function 1 packs to 1 << 3 | 1 = 0x09.
    return static_cast<uint16_t>(bus << 8 | device << 3 | function);
}

}  // namespace

std::vector<PciFunctionInfo> EnumerateFunctions(const ConfigReader& read)
{
    std::vector<PciFunctionInfo> found;
    // The counters are int because a uint8_t could never reach 256 and the loop would not end.
    for (int bus = 0; bus < kBuses; ++bus) {
        for (int device = 0; device < kDevicesPerBus; ++device) {
            const auto b = static_cast<uint8_t>(bus);
            const auto d = static_cast<uint8_t>(device);
            if (!Present(read, b, d, 0)) {
                continue;
            }
            // Some single-function devices answer for all eight function numbers, so probing them
            // without this test could list one device several times.
            const int functions = MultiFunction(read, b, d) ? kFunctionsPerDevice : 1;
            for (int function = 0; function < functions; ++function) {
                const auto f = static_cast<uint8_t>(function);
                if (function != 0 && !Present(read, b, d, f)) {
                    continue;
                }
                const uint32_t classCode =
                    (read(b, d, f, kRegClassRevision) >> kClassShift) & kClassMask;
                found.push_back({BusDevFn(bus, device, function), classCode});
            }
        }
    }
    return found;
}

platform::PciFindResult PciClassFinder::Find(uint32_t classCode, uint16_t index)
{
    // A flag of its own, not an empty list, marks the walk as done, so a PC without any functions
    // is not walked again.
    if (!m_walked) {
        m_functions = EnumerateFunctions(m_read);
        m_walked = true;
    }
    uint16_t seen = 0;
    for (const PciFunctionInfo& function : m_functions) {
        if (function.classCode != (classCode & kClassMask)) {
            continue;
        }
        // The index counts matches from 0 in walk order, so index 1 passes over the first match
        // and returns the second.
        if (seen == index) {
            return {kPciSuccessful, function.busDevFn};
        }
        ++seen;
    }
    // The 0 here is also the address of bus 0, device 0, function 0, so only the status tells a
    // miss from a find.
    return {kPciDeviceNotFound, 0};
}

}  // namespace linuxpc
