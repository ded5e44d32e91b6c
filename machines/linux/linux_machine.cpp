/*
 * Carries out the machine interface with real port instructions and the C library. The port
 * methods count their calls in m_portAccesses, and configuration reads go through the same
 * methods, so they count as well. A class search goes to m_pci, which calls back into ReadConfig
 * for the registers it needs.
 */
#include "machines/linux/linux_machine.h"

#include <sys/io.h>

#include <cstdlib>
#include <ctime>

namespace linuxpc {

namespace {

constexpr uint16_t kConfigAddressPort = 0xCF8;
constexpr uint16_t kConfigDataPort = 0xCFC;
constexpr uint32_t kConfigEnable = 0x80000000;
constexpr unsigned kBusShift = 16;
constexpr unsigned kDeviceShift = 11;
constexpr unsigned kFunctionShift = 8;
constexpr uint32_t kDwordRegisterMask = 0xFC;

}  // namespace

LinuxMachine::LinuxMachine()
    : m_pci([this](uint8_t bus, uint8_t device, uint8_t function, uint8_t reg) {
          return ReadConfig(bus, device, function, reg);
      })
{
}

uint8_t LinuxMachine::InByte(uint16_t port)
{
    ++m_portAccesses;
    return inb(port);
}

uint16_t LinuxMachine::InWord(uint16_t port)
{
    ++m_portAccesses;
    return inw(port);
}

uint32_t LinuxMachine::InDword(uint16_t port)
{
    ++m_portAccesses;
    return inl(port);
}

void LinuxMachine::OutByte(uint16_t port, uint8_t value)
{
    ++m_portAccesses;
    // The C library's output calls take the value first and the port second, the reverse of this
    // interface.
    outb(value, port);
}

void LinuxMachine::OutWord(uint16_t port, uint16_t value)
{
    ++m_portAccesses;
    outw(value, port);
}

void LinuxMachine::OutDword(uint16_t port, uint32_t value)
{
    ++m_portAccesses;
    outl(value, port);
}

void LinuxMachine::InsDwords(uint16_t port, uint32_t* dest, uint32_t count)
{
    // A block transfer counts as one access, whatever its count of dwords.
    ++m_portAccesses;
    insl(port, dest, count);
}

void LinuxMachine::OutsDwords(uint16_t port, const uint32_t* src, uint32_t count)
{
    ++m_portAccesses;
    outsl(port, src, count);
}

// Mechanism #1, as the BIOS itself reads configuration space.
uint32_t LinuxMachine::ReadConfig(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg)
{
    // The address must go out before the data port is read. Bus 0, device 1, function 1, register
    // 0x08 gives 0x80000000 | 0x800 | 0x100 | 0x08 = 0x80000908. The mask drops the two low bits,
    // so register 0x0A reads the whole dword at 0x08.
    OutDword(kConfigAddressPort, kConfigEnable | uint32_t{bus} << kBusShift |
                                     uint32_t{device} << kDeviceShift |
                                     uint32_t{function} << kFunctionShift | (reg & kDwordRegisterMask));
    return InDword(kConfigDataPort);
}

platform::PciFindResult LinuxMachine::PciFindClass(uint32_t classCode, uint16_t index)
{
    return m_pci.Find(classCode, index);
}

int64_t LinuxMachine::CalendarTime() { return static_cast<int64_t>(std::time(nullptr)); }

void* LinuxMachine::Allocate(std::size_t bytes) { return std::malloc(bytes); }

void LinuxMachine::Release(void* block) { std::free(block); }

}  // namespace linuxpc
