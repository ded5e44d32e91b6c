// Port accesses as the system makes them: a machine that forwards every
// service to another and notes the port accesses on the way, and a replay
// of such a record through the platform layer with nothing between the
// accesses. The benchmarks set the replay beside HDVX as its floor.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace bench {

// A port access, or the settling loop after device selection: the protocol
// fixes both, so the floor counts both.
struct PortAccess {
    enum Kind : uint8_t { kIn8, kIn16, kIn32, kOut8, kOut16, kOut32, kIns, kOuts, kSettle };
    Kind kind;
    uint16_t port;
    uint32_t value;  // value written, or doublewords moved

    bool operator==(const PortAccess&) const = default;
};

class RecordingMachine : public platform::Machine {
public:
    explicit RecordingMachine(platform::Machine& target) : m_target(target) {}

    const std::vector<PortAccess>& Accesses() const { return m_accesses; }

    uint8_t InByte(uint16_t port) override;
    uint16_t InWord(uint16_t port) override;
    uint32_t InDword(uint16_t port) override;
    void OutByte(uint16_t port, uint8_t value) override;
    void OutWord(uint16_t port, uint16_t value) override;
    void OutDword(uint16_t port, uint32_t value) override;
    void InsDwords(uint16_t port, uint32_t* dest, uint32_t count) override;
    void OutsDwords(uint16_t port, const uint32_t* src, uint32_t count) override;

    uint32_t BiosTicks() override { return m_target.BiosTicks(); }
    platform::RtcDateBcd ReadRtcDate() override { return m_target.ReadRtcDate(); }
    platform::RtcTimeBcd ReadRtcTime() override { return m_target.ReadRtcTime(); }
    platform::PciFindResult PciFindClass(uint32_t classCode, uint16_t index) override
    {
        return m_target.PciFindClass(classCode, index);
    }
    uint8_t GetVideoMode() override { return m_target.GetVideoMode(); }
    void SetVideoMode(uint8_t mode) override { m_target.SetVideoMode(mode); }
    uint8_t WindowsCheck() override { return m_target.WindowsCheck(); }
    platform::DosVersion GetDosVersion() override { return m_target.GetDosVersion(); }
    int64_t CalendarTime() override { return m_target.CalendarTime(); }
    void* Allocate(std::size_t bytes) override { return m_target.Allocate(bytes); }
    void Release(void* block) override { m_target.Release(block); }

private:
    void Note(PortAccess::Kind kind, uint16_t port, uint32_t value)
    {
        m_accesses.push_back({kind, port, value});
    }

    platform::Machine& m_target;
    std::vector<PortAccess> m_accesses;
};

// The record with the settling loop put where the protocol counts it: after
// the status read that follows the selection of a device (0x00 or 0x10
// written to the device register, the port below the status register).
std::vector<PortAccess> WithSelectSettles(const std::vector<PortAccess>& accesses);

// Makes the accesses, in order, `times` times over through the installed
// machine; string transfers move a scratch buffer.
void Replay(const std::vector<PortAccess>& accesses, uint64_t times);

}  // namespace bench
