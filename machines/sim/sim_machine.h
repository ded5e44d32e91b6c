// The simulated PC: a port bus with PCI configuration mechanism #1 and the
// IDE channels of the described controllers at the ports they decode, the
// BIOS services on a virtual clock, and a heap that can be told to fail.
//
// Ports: 0xCF8 takes the configuration address as a doubleword (and reads it
// back); 0xCFC..0xCFF read bytes, words or the doubleword of the selected
// register; configuration space is read only. A channel's command block
// takes 8 ports from its base, its control port one. Where two controllers
// decode the same ports the one listed first answers. Every other port reads
// all ones and ignores writes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "machines/sim/bios_clock.h"
#include "machines/sim/bus_timing.h"
#include "machines/sim/ide_channel.h"
#include "machines/sim/machine_description.h"
#include "machines/sim/pci_bus.h"
#include "machines/sim/sim_drive.h"
#include "machines/sim/virtual_clock.h"
#include "platform/platform.h"

namespace sim {

// Where a drive sits: its controller's place in the description, channel
// (0 primary, 1 secondary) and position (0 master, 1 slave).
struct DrivePlace {
    int controller = 0;
    int channel = 0;
    int position = 0;

    std::string Name() const { return PositionName(controller, channel, position); }
};

class SimMachine : public platform::Machine {
public:
    using CommandObserver = std::function<void(const DrivePlace&, const IdeCommandEvent&)>;

    explicit SimMachine(const MachineDescription& description);
    // The channels hold the clock and call back into the machine.
    SimMachine(const SimMachine&) = delete;
    SimMachine& operator=(const SimMachine&) = delete;

    // The byte accesses and the tick read are nearly all a host makes: they
    // are inline (below), so that the machine's own wider accesses and a
    // program that calls the simulated PC directly need no call for them.
    uint8_t InByte(uint16_t port) override;
    uint16_t InWord(uint16_t port) override;
    uint32_t InDword(uint16_t port) override;
    void OutByte(uint16_t port, uint8_t value) override;
    void OutWord(uint16_t port, uint16_t value) override;
    void OutDword(uint16_t port, uint32_t value) override;
    void InsDwords(uint16_t port, uint32_t* dest, uint32_t count) override;
    void OutsDwords(uint16_t port, const uint32_t* src, uint32_t count) override;

    uint32_t BiosTicks() override;
    platform::RtcDateBcd ReadRtcDate() override;
    platform::RtcTimeBcd ReadRtcTime() override;
    platform::PciFindResult PciFindClass(uint32_t classCode, uint16_t index) override;

    uint8_t GetVideoMode() override;
    void SetVideoMode(uint8_t mode) override;
    uint8_t WindowsCheck() override;
    platform::DosVersion GetDosVersion() override;

    int64_t CalendarTime() override;
    void* Allocate(std::size_t bytes) override;
    void Release(void* block) override;

    VirtualClock& Clock() { return m_clock; }
    // ATA commands the drives have executed, all channels together; the
    // count itself, for a reader that looks after every key poll.
    uint64_t CommandCount() const { return m_commandsEnded; }
    const uint64_t& CommandCounter() const { return m_commandsEnded; }
    // Without an observer, a command's end tells no one and costs no call.
    void SetCommandObserver(CommandObserver observer);

    struct Drive {
        DrivePlace place;
        SimDrive* drive;
    };
    // Every drive, in description order.
    const std::vector<Drive>& Drives() const { return m_drives; }
    SimDrive* DriveAt(const DrivePlace& place) const;
    // Puts a device the machine does not own (a pass-through drive) at an
    // empty position of the description; false when the place does not exist
    // or holds a drive. The device must outlive the machine.
    bool AttachDevice(const DrivePlace& place, AtaDevice* device);

    // Every mode set, in order.
    const std::vector<uint8_t>& VideoModesSet() const { return m_videoModesSet; }
    uint64_t AllocationCount() const { return m_allocations; }
    // Blocks allocated and not yet released.
    uint64_t LiveBlocks() const { return m_liveBlocks; }

private:
    static constexpr uint32_t kNoPort = 0x10000;
    static constexpr uint16_t kCommandBlockPorts = 8;
    // A channel that answers at all nine of its ports, none of them taken by
    // an earlier one: while its ports are the ones in use, two comparisons
    // decode an access before the table is looked at.
    struct WholeChannel {
        uint32_t commandBase = kNoPort;
        uint32_t controlPort = kNoPort;
        IdeChannel* channel = nullptr;
    };
    struct PortTarget {
        IdeChannel* channel = nullptr;
        // Offset in the command block, or kControlOffset.
        uint16_t offset = 0;
    };
    struct ClaimedPort {
        PortTarget target;
        // The port's channel when it is whole.
        WholeChannel whole;
    };
    static constexpr uint16_t kControlOffset = 0xFFFF;

    void AddController(int index, const ControllerDescription& controller);
    void DecodeChannelPorts(const ChannelPorts& ports, IdeChannel* channel);
    bool Claim(uint32_t port, const PortTarget& target);
    PortTarget Decode(uint16_t port);
    PortTarget DecodeByTable(uint16_t port);
    // Kept out of line (also by link-time optimisation): inlined, they would
    // give the byte accesses a stack frame.
    [[gnu::noinline]] uint8_t InByteByTable(uint16_t port);
    [[gnu::noinline]] void OutByteByTable(uint16_t port, uint8_t value);
    void ChargeBus(uint64_t accesses);
    void ChargeBiosCall() { m_clock.AdvanceByCall(kBiosCallMicros); }
    uint8_t ReadUnclaimedByte(uint16_t port);

    VirtualClock m_clock;
    uint64_t m_commandsEnded = 0;
    BiosClock m_biosClock;
    PciBus m_pci;
    std::vector<std::unique_ptr<SimDrive>> m_ownedDrives;
    std::vector<std::unique_ptr<IdeChannel>> m_channels;
    // Every port's entry in m_targets, whose entry 0 is no channel: one
    // look-up per access, however many controllers there are.
    std::vector<uint16_t> m_portTargets;
    std::vector<ClaimedPort> m_targets;
    WholeChannel m_lastWhole;
    std::vector<Drive> m_drives;
    CommandObserver m_observer;
    uint8_t m_videoMode;
    std::vector<uint8_t> m_videoModesSet;
    uint8_t m_windowsAnswer;
    platform::DosVersion m_dosVersion;
    uint64_t m_failAllocation;
    uint64_t m_allocations = 0;
    uint64_t m_liveBlocks = 0;
};

// The channel in use is tried before anything else, and every other port is
// decoded out of line.
inline uint8_t SimMachine::InByte(uint16_t port)
{
    const uint32_t blockOffset = uint32_t{port} - m_lastWhole.commandBase;
    if (blockOffset < kCommandBlockPorts) [[likely]] {
        return m_lastWhole.channel->ReadCommandBlock(static_cast<uint16_t>(blockOffset), m_clock);
    }
    if (port == m_lastWhole.controlPort) {
        return m_lastWhole.channel->ReadControl(m_clock);
    }
    return InByteByTable(port);
}

inline void SimMachine::OutByte(uint16_t port, uint8_t value)
{
    const uint32_t blockOffset = uint32_t{port} - m_lastWhole.commandBase;
    if (blockOffset < kCommandBlockPorts) [[likely]] {
        m_lastWhole.channel->WriteCommandBlock(static_cast<uint16_t>(blockOffset), value, m_clock);
    } else if (port == m_lastWhole.controlPort) {
        m_lastWhole.channel->WriteControl(value);
    } else {
        OutByteByTable(port, value);
    }
}

inline uint32_t SimMachine::BiosTicks()
{
    ChargeBiosCall();
    return m_biosClock.Ticks(m_clock.NowMicros());
}

}  // namespace sim
