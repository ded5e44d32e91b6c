// Port accesses as the system makes them: a machine that forwards every
// service to another and notes the port accesses on the way, and a replay
// of such a record through the platform layer with nothing between the
// accesses. The benchmarks set the replay beside HDVX as its floor.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/forwarding_machine.h"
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

class RecordingMachine : public platform::ForwardingMachine {
public:
    explicit RecordingMachine(platform::Machine& target) : ForwardingMachine(target) {}

    const std::vector<PortAccess>& Accesses() const { return m_accesses; }

    uint8_t InByte(uint16_t port) override;
    uint16_t InWord(uint16_t port) override;
    uint32_t InDword(uint16_t port) override;
    void OutByte(uint16_t port, uint8_t value) override;
    void OutWord(uint16_t port, uint16_t value) override;
    void OutDword(uint16_t port, uint32_t value) override;
    void InsDwords(uint16_t port, uint32_t* dest, uint32_t count) override;
    void OutsDwords(uint16_t port, const uint32_t* src, uint32_t count) override;

private:
    void Note(PortAccess::Kind kind, uint16_t port, uint32_t value)
    {
        m_accesses.push_back({kind, port, value});
    }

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
