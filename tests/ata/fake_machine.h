// A register-level fake PC for the task-file and PCI tests: every port
// access, string transfer, find-class call and delay is recorded in order;
// port reads come from per-port scripts; the tick count steps on every read.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "platform/platform.h"

namespace fake {

enum class Op : uint8_t { In8, In16, In32, Out8, Out16, Out32, Ins, Outs, Find, Delay };

struct Access {
    Op op;
    uint16_t port;   // the class code's index for Find
    uint32_t value;  // value written, dwords moved, class code, milliseconds

    // A read is identified by its port alone; the value it gave is the script's.
    bool operator==(const Access& other) const;
};

Access In8(uint16_t port);
Access Out8(uint16_t port, uint8_t value);
Access Out32(uint16_t port, uint32_t value);
Access In16(uint16_t port);
Access In32(uint16_t port);
Access Delay(uint32_t milliseconds);

struct PciDevice {
    uint16_t busDevFn = 0;
    uint32_t classCode = 0;
    uint16_t vendor = 0;
    uint32_t bars[4] = {};
};

class Machine : public platform::Machine {
public:
    std::vector<Access> log;

    // Values a port gives, in order; afterwards its steady value.
    void Script(uint16_t port, std::vector<uint8_t> values);
    void Steady(uint16_t port, uint8_t value) { m_steady[port] = value; }
    // Value a port gives while HOB is set in the device control register.
    void Hob(uint16_t port, uint8_t value) { m_hob[port] = value; }
    void SetControlPort(uint16_t port) { m_controlPort = port; }

    void SetTicks(uint32_t ticks, uint32_t step);
    uint32_t Ticks() const { return m_ticks; }

    void AddPci(const PciDevice& device) { m_pci.push_back(device); }

    // Allocation number n (1-based) fails.
    void FailAllocation(int n) { m_failAllocation = n; }
    int LiveBlocks() const { return m_liveBlocks; }

    static constexpr size_t kWrittenLimit = 1 << 16;
    std::vector<uint32_t> written;  // dwords of string output, the first kWrittenLimit
    uint32_t nextDword = 0;         // string input gives 0, 1, 2, ...

    std::vector<Access> Writes() const;
    std::vector<Access> Below(uint16_t port) const;
    size_t Count(Op op) const;

    uint8_t InByte(uint16_t port) override;
    uint16_t InWord(uint16_t port) override;
    uint32_t InDword(uint16_t port) override;
    void OutByte(uint16_t port, uint8_t value) override;
    void OutWord(uint16_t port, uint16_t value) override;
    void OutDword(uint16_t port, uint32_t value) override;
    void InsDwords(uint16_t port, uint32_t* dest, uint32_t count) override;
    void OutsDwords(uint16_t port, const uint32_t* src, uint32_t count) override;
    uint32_t BiosTicks() override;
    platform::RtcDateBcd ReadRtcDate() override { return {}; }
    platform::RtcTimeBcd ReadRtcTime() override { return {}; }
    platform::PciFindResult PciFindClass(uint32_t classCode, uint16_t index) override;
    uint8_t GetVideoMode() override { return 3; }
    void SetVideoMode(uint8_t) override {}
    uint8_t WindowsCheck() override { return 0; }
    platform::DosVersion GetDosVersion() override { return {7, 10}; }
    int64_t CalendarTime() override { return 0; }
    void* Allocate(std::size_t bytes) override;
    void Release(void* block) override;

private:
    uint8_t ConfigByte(uint32_t offset) const;
    uint8_t ReadPort(uint16_t port);

    std::map<uint16_t, std::deque<uint8_t>> m_script;
    std::map<uint16_t, uint8_t> m_steady;
    std::map<uint16_t, uint8_t> m_hob;
    uint16_t m_controlPort = 0;
    bool m_hobSet = false;
    uint32_t m_ticks = 0;
    uint32_t m_tickStep = 0;
    std::vector<PciDevice> m_pci;
    uint32_t m_configAddress = 0;
    int m_allocations = 0;
    int m_failAllocation = 0;
    int m_liveBlocks = 0;
};

// Delays are recorded in the machine's log.
class Console : public platform::Console {
public:
    explicit Console(Machine& machine) : m_machine(machine) {}
    uint8_t* TextBuffer() override { return m_text; }
    void SetCursorPosition(int, int) override {}
    void SetCursorShape(int) override {}
    bool PeekKey(uint16_t&) override { return false; }
    uint16_t ReadKey() override { return 0; }
    void DelayMs(uint32_t milliseconds) override;
    void WriteStdout(const char*) override {}

private:
    Machine& m_machine;
    uint8_t m_text[platform::kTextBufferBytes] = {};
};

}  // namespace fake
