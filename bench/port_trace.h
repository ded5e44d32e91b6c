// Port accesses as the system makes them, and a replay of such a record
// through the platform layer with nothing between the accesses. The
// benchmarks set the replay beside HDVX as its floor.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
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

// The record with the settling loop put where the protocol counts it: after
// the status read that follows the selection of a device (0x00 or 0x10
// written to the device register, the port below the status register).
std::vector<PortAccess> WithSelectSettles(const std::vector<PortAccess>& accesses);

// One access as a line of text ("kind port value", decimal), and back.
std::string TraceLine(const PortAccess& access);
std::optional<PortAccess> ParseTraceLine(const std::string& line);

// Makes the accesses, in order, `times` times over through the installed
// machine; string transfers move a scratch buffer.
void Replay(const std::vector<PortAccess>& accesses, uint64_t times);

}  // namespace bench
