/*
 * Answers port, PCI, timer and memory calls from tables a test fills beforehand. Port calls are
 * logged before they are resolved, so the log keeps the order of the caller. Register writes
 * change only two things that later reads depend on: the latched PCI configuration address and the
 * HOB flag. Find-class calls and configuration reads use the same device list, so a device that is
 * found can also be read. Time moves only when the tick count is read.
 */
#include "fake_machine.h"

#include <cstdlib>

#include "ata/ata_regs.h"

namespace fake {

bool Access::operator==(const Access& other) const
{
    if (op != other.op || port != other.port) return false;
    const bool read = op == Op::In8 || op == Op::In16 || op == Op::In32;
    return read || value == other.value;
}

Access In8(uint16_t port) { return {Op::In8, port, 0}; }
Access Out8(uint16_t port, uint8_t value) { return {Op::Out8, port, value}; }
Access Out32(uint16_t port, uint32_t value) { return {Op::Out32, port, value}; }
Access In16(uint16_t port) { return {Op::In16, port, 0}; }
Access In32(uint16_t port) { return {Op::In32, port, 0}; }
Access Delay(uint32_t milliseconds) { return {Op::Delay, 0, milliseconds}; }

// Replaces whatever is left of an earlier script for the port.
void Machine::Script(uint16_t port, std::vector<uint8_t> values)
{
    m_script[port].assign(values.begin(), values.end());
}

void Machine::SetTicks(uint32_t ticks, uint32_t step)
{
    m_ticks = ticks;
    m_tickStep = step;
}

// Byte writes only; word, dword and string output are left out.
std::vector<Access> Machine::Writes() const
{
    std::vector<Access> writes;
    for (const Access& a : log) {
        if (a.op == Op::Out8) writes.push_back(a);
    }
    return writes;
}

std::vector<Access> Machine::Below(uint16_t port) const
{
    std::vector<Access> found;
    for (const Access& a : log) {
        // Find keeps its index in the port field and Delay a 0, so both would pass for accesses to
        // low ports.
        if (a.op != Op::Find && a.op != Op::Delay && a.port < port) found.push_back(a);
    }
    return found;
}

size_t Machine::Count(Op op) const
{
    size_t n = 0;
    for (const Access& a : log) n += a.op == op;
    return n;
}

// HOB values come first while the flag is set and are not used up. Then the script gives one value
// per read, then the steady value. A port with none of these reads 0xFF, like an empty bus.
uint8_t Machine::ReadPort(uint16_t port)
{
    if (m_hobSet && m_hob.count(port)) return m_hob[port];
    auto script = m_script.find(port);
    if (script != m_script.end() && !script->second.empty()) {
        const uint8_t value = script->second.front();
        script->second.pop_front();
        return value;
    }
    auto steady = m_steady.find(port);
    return steady != m_steady.end() ? steady->second : 0xFF;
}

uint8_t Machine::ConfigByte(uint32_t offset) const
{
    // The cast drops the enable bit: 0x80010810 shifted down by 8 is 0x800108, which leaves
    // 0x0108.
    const uint16_t busDevFn = static_cast<uint16_t>(m_configAddress >> 8);
    for (const PciDevice& d : m_pci) {
        if (d.busDevFn != busDevFn) continue;
        if (offset < 2) return static_cast<uint8_t>(d.vendor >> (8 * offset));
        if (offset >= 0x09 && offset <= 0x0B) {
            // Low byte first: 0x01018A reads as 0x8A at 0x09, then 0x01 at 0x0A and 0x0B.
            return static_cast<uint8_t>(d.classCode >> (8 * (offset - 0x09)));
        }
        if (offset >= 0x10 && offset < 0x20) {
            const uint32_t bar = d.bars[(offset - 0x10) / 4];
            return static_cast<uint8_t>(bar >> (8 * (offset % 4)));
        }
        return 0;
    }
    // No such device: all ones, as on a real PCI bus.
    return 0xFF;
}

uint8_t Machine::InByte(uint16_t port)
{
    log.push_back({Op::In8, port, 0});
    if (port >= ata::kPciConfigData && port < ata::kPciConfigData + 4) {
        // The latched address picks the dword and the port picks the byte in it: 0xCFE with
        // register 0x10 reads 0x12.
        return ConfigByte((m_configAddress & 0xFC) + (port - ata::kPciConfigData));
    }
    return ReadPort(port);
}

// Scripts are not consulted: the port must be one of the configuration data ports.
uint16_t Machine::InWord(uint16_t port)
{
    log.push_back({Op::In16, port, 0});
    const uint32_t offset = (m_configAddress & 0xFC) + (port - ata::kPciConfigData);
    return static_cast<uint16_t>(ConfigByte(offset) | ConfigByte(offset + 1) << 8);
}

uint32_t Machine::InDword(uint16_t port)
{
    log.push_back({Op::In32, port, 0});
    const uint32_t offset = (m_configAddress & 0xFC) + (port - ata::kPciConfigData);
    uint32_t value = 0;
    for (uint32_t i = 0; i < 4; ++i) value |= uint32_t{ConfigByte(offset + i)} << (8 * i);
    return value;
}

void Machine::OutByte(uint16_t port, uint8_t value)
{
    log.push_back({Op::Out8, port, value});
    // Every write to the control port sets the flag anew, so one without the HOB bit ends the HOB
    // view.
    if (port == m_controlPort) m_hobSet = (value & ata::kDevCtlHob) != 0;
}

void Machine::OutWord(uint16_t port, uint16_t value) { log.push_back({Op::Out16, port, value}); }

void Machine::OutDword(uint16_t port, uint32_t value)
{
    log.push_back({Op::Out32, port, value});
    if (port == ata::kPciConfigAddress) m_configAddress = value;
}

void Machine::InsDwords(uint16_t port, uint32_t* dest, uint32_t count)
{
    log.push_back({Op::Ins, port, count});
    // The counter runs on across calls, so each block read has its own content.
    for (uint32_t i = 0; i < count; ++i) dest[i] = nextDword++;
}

void Machine::OutsDwords(uint16_t port, const uint32_t* src, uint32_t count)
{
    log.push_back({Op::Outs, port, count});
    // Past the limit data is dropped, but the log still holds the full count.
    for (uint32_t i = 0; i < count && written.size() < kWrittenLimit; ++i) written.push_back(src[i]);
}

// Returns the count before stepping it and wraps at midnight, so a caller can see a later reading
// smaller than an earlier one.
uint32_t Machine::BiosTicks()
{
    const uint32_t now = m_ticks;
    m_ticks = (m_ticks + m_tickStep) % ata::kTicksPerDay;
    return now;
}

platform::PciFindResult Machine::PciFindClass(uint32_t classCode, uint16_t index)
{
    log.push_back({Op::Find, index, classCode});
    uint16_t seen = 0;
    for (const PciDevice& d : m_pci) {
        if (d.classCode != classCode) continue;
        // The index counts only devices with exactly this class code, in the order they were
        // added.
        if (seen++ == index) return {0x00, d.busDevFn};
    }
    return {0x86, 0};
}

void* Machine::Allocate(std::size_t bytes)
{
    // Failed attempts count too. The default of 0 never matches, since the first allocation is
    // number 1.
    if (++m_allocations == m_failAllocation) return nullptr;
    ++m_liveBlocks;
    return std::malloc(bytes);
}

// Lowers the count on every call, so LiveBlocks is right only when each block from Allocate is
// released once.
void Machine::Release(void* block)
{
    --m_liveBlocks;
    std::free(block);
}

// Only logged: there is no real pause and the tick count stays where it is.
void Console::DelayMs(uint32_t milliseconds) { m_machine.log.push_back(Delay(milliseconds)); }

}  // namespace fake
