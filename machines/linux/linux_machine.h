// A real PC under Linux: the I/O ports reached directly (the process must
// have been granted port access first), the BIOS services made from the
// kernel's clocks and the PCI configuration space, the heap from the C
// library.
#pragma once

#include <cstdint>

#include "machines/linux/bios_time.h"
#include "machines/linux/pci_class_finder.h"
#include "machines/linux/tick_counter.h"
#include "platform/platform.h"

namespace linuxpc {

class LinuxMachine final : public platform::Machine {
public:
    static constexpr uint8_t kTextMode = 3;

    LinuxMachine();

    uint8_t InByte(uint16_t port) override;
    uint16_t InWord(uint16_t port) override;
    uint32_t InDword(uint16_t port) override;
    void OutByte(uint16_t port, uint8_t value) override;
    void OutWord(uint16_t port, uint16_t value) override;
    void OutDword(uint16_t port, uint32_t value) override;
    void InsDwords(uint16_t port, uint32_t* dest, uint32_t count) override;
    void OutsDwords(uint16_t port, const uint32_t* src, uint32_t count) override;

    uint32_t BiosTicks() override { return m_ticks.Ticks(); }
    platform::RtcDateBcd ReadRtcDate() override { return LocalRtcDate(); }
    platform::RtcTimeBcd ReadRtcTime() override { return LocalRtcTime(); }
    platform::PciFindResult PciFindClass(uint32_t classCode, uint16_t index) override;

    // A console on a terminal has no BIOS video modes: it is always in the
    // 80 x 25 colour text mode. No Windows runs and no DOS.
    uint8_t GetVideoMode() override { return m_videoMode; }
    void SetVideoMode(uint8_t mode) override { m_videoMode = mode; }
    uint8_t WindowsCheck() override { return 0; }
    platform::DosVersion GetDosVersion() override { return {kDosMajor, kDosMinor}; }

    int64_t CalendarTime() override;
    void* Allocate(std::size_t bytes) override;
    void Release(void* block) override;

    // Port accesses so far: the work a console sees going on between key polls.
    const uint64_t& PortAccesses() const { return m_portAccesses; }
    // Whether a thread keeps the tick count (else each read reads the clock).
    bool TicksCounted() const { return m_ticks.Counting(); }

private:
    static constexpr uint8_t kDosMajor = 7;
    static constexpr uint8_t kDosMinor = 10;

    uint32_t ReadConfig(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg);

    TickCounter m_ticks;
    PciClassFinder m_pci;
    uint8_t m_videoMode = kTextMode;
    uint64_t m_portAccesses = 0;
};

}  // namespace linuxpc
