// What a simulated PC consists of: its PCI mass-storage controllers with
// their channels and drives, the clock's start, the DOS version, the video
// mode, the Windows check's answer and heap failure. Read from JSON (see
// docs/machine-format.md).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machines/sim/bios_clock.h"
#include "machines/sim/drive_config.h"
#include "machines/sim/pci_function.h"
#include "platform/platform.h"

namespace sim {

// Which ports a controller's channels answer at.
enum class ChannelDecode : uint8_t {
    // IDE controllers (subclass 0x01) by programming interface: bit 0 clear
    // puts the primary channel, bit 2 clear the secondary at the legacy
    // ports; every other controller decodes its BARs.
    kAuto,
    kLegacy,
    kBars,
};

inline constexpr int kPrimaryChannel = 0;
inline constexpr int kSecondaryChannel = 1;
inline constexpr int kMasterPosition = 0;
inline constexpr int kSlavePosition = 1;

struct ChannelDescription {
    // Master, slave.
    std::array<std::optional<DriveConfig>, 2> drives;
};

struct ControllerDescription {
    std::string kind;
    PciFunction pci;
    ChannelDecode decode = ChannelDecode::kAuto;
    std::array<ChannelDescription, 2> channels;
};

struct MachineDescription {
    // One line: what the machine is for.
    std::string summary;
    std::vector<ControllerDescription> controllers;
    ClockStart clock;
    platform::DosVersion dosVersion{6, 22};
    uint8_t videoMode = 3;
    uint8_t windowsAnswer = 0x00;
    // 1-based number of the allocation that fails; 0: none does.
    uint64_t failAllocation = 0;
};

struct DescriptionParse {
    MachineDescription machine;
    // Empty on success, else the message, naming the field.
    std::string error;
};

DescriptionParse ParseMachineDescription(std::string_view json);

struct ChannelPorts {
    uint16_t commandBase = 0;
    uint16_t controlPort = 0;
};

// The ports a controller's channel decodes; nothing when a BAR-decoded
// channel's BARs read 0 or map memory.
std::optional<ChannelPorts> DecodedPorts(const ControllerDescription& controller, int channel);

// "c0.primary.master": the controller's place in the description, channel
// and position.
std::string PositionName(int controller, int channel, int position);

}  // namespace sim
