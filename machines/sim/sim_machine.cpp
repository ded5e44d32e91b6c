/*
 * Simulates the PC under a program: port I/O, PCI and BIOS calls, clock and heap. The constructor
 * builds channels and drives from the description and enters their ports in a table. A port access
 * is decoded to a channel register or to an unclaimed port, which reads as PCI configuration data
 * or 0xFF. Channels are given the machine's clock, which unclaimed accesses advance and the date
 * and time calls read.
 */
#include "machines/sim/sim_machine.h"

#include <cstdlib>
#include <functional>
#include <utility>

#include "machines/sim/ata_task_file.h"
#include "machines/sim/bus_timing.h"

namespace sim {

namespace {

constexpr uint8_t kUnclaimedByte = 0xFF;
constexpr uint32_t kPortCount = 0x10000;
constexpr std::size_t kChannelsPerController = kSecondaryChannel + 1;

std::vector<PciFunction> FunctionsOf(const MachineDescription& description)
{
    std::vector<PciFunction> functions;
    for (const ControllerDescription& controller : description.controllers) {
        functions.push_back(controller.pci);
    }
    return functions;
}

}  // namespace

SimMachine::SimMachine(const MachineDescription& description)
    : m_biosClock(description.clock),
      m_pci(FunctionsOf(description)),
      m_videoMode(description.videoMode),
      m_windowsAnswer(description.windowsAnswer),
      m_dosVersion(description.dosVersion),
      m_failAllocation(description.failAllocation)
{
    // Both tables must exist before AddController claims ports. Entry 0 of m_targets has no
    // channel and stands for an unclaimed port, so a zero in m_portTargets means that no channel
    // decodes the port.
    m_portTargets.assign(kPortCount, 0);
    m_targets.resize(1);
    for (std::size_t i = 0; i < description.controllers.size(); ++i) {
        AddController(static_cast<int>(i), description.controllers[i]);
    }
}

void SimMachine::AddController(int index, const ControllerDescription& controller)
{
    for (int channelIndex = kPrimaryChannel; channelIndex <= kSecondaryChannel; ++channelIndex) {
        auto channel = std::make_unique<IdeChannel>(m_clock, m_commandsEnded);
        const ChannelDescription& described = controller.channels[channelIndex];
        for (int position = kMasterPosition; position <= kSlavePosition; ++position) {
            if (described.drives[position]) {
                // m_ownedDrives owns the drive; the channel and m_drives get plain pointers, which
                // stay valid when the vector grows because the drive itself does not move.
                m_ownedDrives.push_back(std::make_unique<SimDrive>(*described.drives[position]));
                channel->Attach(position, m_ownedDrives.back().get());
                m_drives.push_back(
                    {DrivePlace{index, channelIndex, position}, m_ownedDrives.back().get()});
            }
        }
        if (const std::optional<ChannelPorts> ports = DecodedPorts(controller, channelIndex)) {
            DecodeChannelPorts(*ports, channel.get());
        }
        // A channel without decoded ports is added too, since controller * 2 + channel is the
        // index into m_channels.
        m_channels.push_back(std::move(channel));
    }
}

// Each controller adds its primary channel, then its secondary.
void SimMachine::SetCommandObserver(CommandObserver observer)
{
    // Stored before the channels are set up, because their wrappers call m_observer through this
    // when an event arrives. An empty observer gives each channel an empty function.
    m_observer = std::move(observer);
    for (std::size_t i = 0; i < m_channels.size(); ++i) {
        std::function<void(const IdeCommandEvent&)> channelObserver;
        if (m_observer) {
            // Index 3 is controller 1, channel 1.
            const int controller = static_cast<int>(i / kChannelsPerController);
            const int channelIndex = static_cast<int>(i % kChannelsPerController);
            channelObserver = [this, controller, channelIndex](const IdeCommandEvent& event) {
                m_observer(DrivePlace{controller, channelIndex, event.device}, event);
            };
        }
        m_channels[i]->SetCommandObserver(std::move(channelObserver));
    }
}

// A port that an earlier channel claimed stays with it, and a channel's
// command block goes before its own control port.
void SimMachine::DecodeChannelPorts(const ChannelPorts& ports, IdeChannel* channel)
{
    uint16_t claimed = 0;
    for (uint16_t offset = 0; offset < kCommandBlockPorts; ++offset) {
        claimed += Claim(uint32_t{ports.commandBase} + offset, {channel, offset});
    }
    claimed += Claim(ports.controlPort, {channel, kControlOffset});
    // Only a channel that won all its ports is marked whole, since Decode then answers from the
    // base and control port without the table. Claim appends on success only, so the last entries,
    // as many as were claimed, are exactly this channel's.
    if (claimed == kCommandBlockPorts + 1) {
        const WholeChannel whole{ports.commandBase, ports.controlPort, channel};
        for (auto target = m_targets.end() - claimed; target != m_targets.end(); ++target) {
            target->whole = whole;
        }
    }
}

// The port is 32 bits wide so that a block running past 0xFFFF is refused, not wrapped to port 0.
// Table indices must fit 16 bits, so the last one handed out is 65535.
bool SimMachine::Claim(uint32_t port, const PortTarget& target)
{
    if (port >= kPortCount || m_portTargets[port] != 0 || m_targets.size() > UINT16_MAX) {
        return false;
    }
    m_portTargets[port] = static_cast<uint16_t>(m_targets.size());
    m_targets.push_back({target, {}});
    return true;
}

inline SimMachine::PortTarget SimMachine::Decode(uint16_t port)
{
    // Unsigned subtraction lets one compare cover both ends: with base 0x1F0, port 0x170 gives
    // 0xFFFFFF80, far above the block.
    const uint32_t blockOffset = uint32_t{port} - m_lastWhole.commandBase;
    if (blockOffset < kCommandBlockPorts) [[likely]] {
        return {m_lastWhole.channel, static_cast<uint16_t>(blockOffset)};
    }
    if (port == m_lastWhole.controlPort) {
        return {m_lastWhole.channel, kControlOffset};
    }
    return DecodeByTable(port);
}

SimMachine::PortTarget SimMachine::DecodeByTable(uint16_t port)
{
    const ClaimedPort& claimed = m_targets[m_portTargets[port]];
    // Lets the next Decode skip the table. Unclaimed ports and partly claimed channels leave the
    // last whole channel in place.
    if (claimed.whole.channel != nullptr) {
        m_lastWhole = claimed.whole;
    }
    return claimed.target;
}

void SimMachine::ChargeBus(uint64_t accesses) { m_clock.Advance(accesses * kPortAccessMicros); }

uint8_t SimMachine::ReadUnclaimedByte(uint16_t port)
{
    return PciBus::IsDataPort(port) ? m_pci.ReadDataByte(port) : kUnclaimedByte;
}

uint8_t SimMachine::InByteByTable(uint16_t port)
{
    const PortTarget target = DecodeByTable(port);
    if (target.channel != nullptr) {
        return target.offset == kControlOffset ? target.channel->ReadControl()
                                               : target.channel->ReadCommandBlock(target.offset);
    }
    ChargeBus(1);
    return ReadUnclaimedByte(port);
}

// Only the data register is read 16 bits wide. Another channel register fills the low byte and the
// high byte is 0xFF, so 0x50 becomes 0xFF50. An unclaimed word is charged as one access though it
// is made of two byte reads, and port 0xFFFF takes its high byte from port 0.
uint16_t SimMachine::InWord(uint16_t port)
{
    const PortTarget target = Decode(port);
    if (target.channel != nullptr && target.offset == ata::kRegData) {
        return target.channel->ReadData16();
    }
    if (target.channel != nullptr) {
        return static_cast<uint16_t>(0xFF00 | InByte(port));
    }
    ChargeBus(1);
    return static_cast<uint16_t>(ReadUnclaimedByte(static_cast<uint16_t>(port + 1)) << 8 |
                                 ReadUnclaimedByte(port));
}

uint32_t SimMachine::InDword(uint16_t port)
{
    const PortTarget target = Decode(port);
    if (target.channel != nullptr && target.offset == ata::kRegData) {
        return target.channel->ReadData32();
    }
    if (target.channel != nullptr) {
        return 0xFFFFFF00u | InByte(port);
    }
    ChargeBus(1);
    // The PCI address register is returned as a whole dword, so it is tested before the read is
    // split into bytes.
    if (port == kPciConfigAddress) {
        return m_pci.ReadAddress();
    }
    uint32_t value = 0;
    for (uint16_t i = 0; i < 4; ++i) {
        value |= static_cast<uint32_t>(ReadUnclaimedByte(static_cast<uint16_t>(port + i))) << (8 * i);
    }
    return value;
}

// A write to an unclaimed port is dropped but still costs bus time.
void SimMachine::OutByteByTable(uint16_t port, uint8_t value)
{
    const PortTarget target = DecodeByTable(port);
    if (target.channel == nullptr) {
        ChargeBus(1);
    } else if (target.offset == kControlOffset) {
        target.channel->WriteControl(value);
    } else {
        target.channel->WriteCommandBlock(target.offset, value);
    }
}

void SimMachine::OutWord(uint16_t port, uint16_t value)
{
    const PortTarget target = Decode(port);
    if (target.channel != nullptr && target.offset == ata::kRegData) {
        target.channel->WriteData16(value);
    } else {
        OutByte(port, static_cast<uint8_t>(value));
    }
}

void SimMachine::OutDword(uint16_t port, uint32_t value)
{
    const PortTarget target = Decode(port);
    if (target.channel != nullptr && target.offset == ata::kRegData) {
        target.channel->WriteData32(value);
    } else if (target.channel != nullptr) {
        OutByte(port, static_cast<uint8_t>(value));
    } else {
        ChargeBus(1);
        // The one unclaimed port where a dword write has an effect: it selects what later PCI data
        // reads return.
        if (port == kPciConfigAddress) {
            m_pci.WriteAddress(value);
        }
    }
}

void SimMachine::InsDwords(uint16_t port, uint32_t* dest, uint32_t count)
{
    // The port is decoded once and the channel fills the whole block in one call. Elsewhere the
    // same port is read count times; it does not advance, as with the string instructions.
    const PortTarget target = Decode(port);
    if (target.channel != nullptr && target.offset == ata::kRegData) {
        target.channel->ReadDataDwords(dest, count);
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        dest[i] = InDword(port);
    }
}

void SimMachine::OutsDwords(uint16_t port, const uint32_t* src, uint32_t count)
{
    const PortTarget target = Decode(port);
    if (target.channel != nullptr && target.offset == ata::kRegData) {
        target.channel->WriteDataDwords(src, count);
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        OutDword(port, src[i]);
    }
}

platform::RtcDateBcd SimMachine::ReadRtcDate()
{
    // Charged before the clock is read, so the answer includes the cost of the call itself.
    ChargeBiosCall();
    return m_biosClock.RtcDate(m_clock.NowMicros());
}

platform::RtcTimeBcd SimMachine::ReadRtcTime()
{
    ChargeBiosCall();
    return m_biosClock.RtcTime(m_clock.NowMicros());
}

platform::PciFindResult SimMachine::PciFindClass(uint32_t classCode, uint16_t index)
{
    ChargeBiosCall();
    return m_pci.FindClass(classCode, index);
}

uint8_t SimMachine::GetVideoMode()
{
    ChargeBiosCall();
    return m_videoMode;
}

void SimMachine::SetVideoMode(uint8_t mode)
{
    ChargeBiosCall();
    m_videoMode = mode;
    // Keeps each mode set, in order, repeats included.
    m_videoModesSet.push_back(mode);
}

uint8_t SimMachine::WindowsCheck()
{
    ChargeBiosCall();
    return m_windowsAnswer;
}

platform::DosVersion SimMachine::GetDosVersion() { return m_dosVersion; }

int64_t SimMachine::CalendarTime() { return m_biosClock.CalendarTime(m_clock.NowMicros()); }

void* SimMachine::Allocate(std::size_t bytes)
{
    // Fails one chosen call: with m_failAllocation 3 and the count starting at zero, the third
    // call returns null and the fourth goes on as usual. A failed call is not counted as a live
    // block.
    if (++m_allocations == m_failAllocation) {
        return nullptr;
    }
    // A request for 0 bytes still asks for one, so null means failure and nothing else.
    void* block = std::malloc(bytes == 0 ? 1 : bytes);
    if (block != nullptr) {
        ++m_liveBlocks;
    }
    return block;
}

// Takes blocks from Allocate only, or m_liveBlocks no longer matches what is held; null is ignored
// and not counted.
void SimMachine::Release(void* block)
{
    if (block != nullptr) {
        std::free(block);
        --m_liveBlocks;
    }
}

// Finds only drives built from the description; a device added by AttachDevice is not in m_drives,
// so its place gives null.
SimDrive* SimMachine::DriveAt(const DrivePlace& place) const
{
    for (const Drive& drive : m_drives) {
        if (drive.place.controller == place.controller && drive.place.channel == place.channel &&
            drive.place.position == place.position) {
            return drive.drive;
        }
    }
    return nullptr;
}

bool SimMachine::AttachDevice(const DrivePlace& place, AtaDevice* device)
{
    // Controller 1, channel 1 gives index 3. A negative controller wraps to a huge index, but the
    // tests below refuse it before the index is used, and HasDevice is asked last, once the index
    // is known to be in range.
    const std::size_t channelIndex = static_cast<std::size_t>(place.controller) * 2 + place.channel;
    if (place.controller < 0 || place.channel < kPrimaryChannel || place.channel > kSecondaryChannel ||
        place.position < kMasterPosition || place.position > kSlavePosition ||
        channelIndex >= m_channels.size() || m_channels[channelIndex]->HasDevice(place.position)) {
        return false;
    }
    // The machine does not take ownership, so the caller must keep the device alive while the
    // channel can use it.
    m_channels[channelIndex]->Attach(place.position, device);
    return true;
}

}  // namespace sim
