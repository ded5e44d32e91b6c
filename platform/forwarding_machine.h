// A machine that hands every service to another one: the base of machines
// that watch, record or alter a few services on the way and pass the rest.
#pragma once

#include "platform/platform.h"

namespace platform {

// Each override makes the same call on the target and hands back its answer, so a derived class
// overrides just the services it changes and reaches the rest through Target(). The target is
// itself a Machine, so forwarding machines can be stacked.
class ForwardingMachine : public Machine {
public:
    explicit ForwardingMachine(Machine& target) : m_target(target) {}

    // Each width is forwarded as it came: overriding InByte alone does not catch InWord or
    // InDword.
    uint8_t InByte(uint16_t port) override { return m_target.InByte(port); }
    uint16_t InWord(uint16_t port) override { return m_target.InWord(port); }
    uint32_t InDword(uint16_t port) override { return m_target.InDword(port); }
    void OutByte(uint16_t port, uint8_t value) override { m_target.OutByte(port, value); }
    void OutWord(uint16_t port, uint16_t value) override { m_target.OutWord(port, value); }
    void OutDword(uint16_t port, uint32_t value) override { m_target.OutDword(port, value); }
    // A block reaches the target as one call, so a derived class that watches InDword does not see
    // these doublewords.
    void InsDwords(uint16_t port, uint32_t* dest, uint32_t count) override
    {
        m_target.InsDwords(port, dest, count);
    }
    void OutsDwords(uint16_t port, const uint32_t* src, uint32_t count) override
    {
        m_target.OutsDwords(port, src, count);
    }

    uint32_t BiosTicks() override { return m_target.BiosTicks(); }
    RtcDateBcd ReadRtcDate() override { return m_target.ReadRtcDate(); }
    RtcTimeBcd ReadRtcTime() override { return m_target.ReadRtcTime(); }
    PciFindResult PciFindClass(uint32_t classCode, uint16_t index) override
    {
        return m_target.PciFindClass(classCode, index);
    }

    uint8_t GetVideoMode() override { return m_target.GetVideoMode(); }
    void SetVideoMode(uint8_t mode) override { m_target.SetVideoMode(mode); }
    uint8_t WindowsCheck() override { return m_target.WindowsCheck(); }
    DosVersion GetDosVersion() override { return m_target.GetDosVersion(); }
    int64_t CalendarTime() override { return m_target.CalendarTime(); }
    // The block belongs to the target's heap, so Release must give the same pointer back to that
    // target.
    void* Allocate(std::size_t bytes) override { return m_target.Allocate(bytes); }
    void Release(void* block) override { m_target.Release(block); }

protected:
    Machine& Target() { return m_target; }

private:
    // Referenced, not owned: the target must outlive this object.
    Machine& m_target;
};

}  // namespace platform
