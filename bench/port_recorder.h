// A machine that forwards every service to another and notes the port
// accesses on the way.
#pragma once

#include <vector>

#include "bench/port_trace.h"
#include "platform/forwarding_machine.h"

namespace bench {

// Overrides the port services only; the rest is left to ForwardingMachine. The record grows by one
// entry per call, a string transfer included, and is not cleared during the object's life.
class RecordingMachine : public platform::ForwardingMachine {
public:
    explicit RecordingMachine(platform::Machine& target) : ForwardingMachine(target) {}

    // Refers to the live record: a further access may reallocate it, so copy it to keep entries
    // beyond that or beyond this object.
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

}  // namespace bench
