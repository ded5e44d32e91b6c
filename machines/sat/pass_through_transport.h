// The one system call behind a pass-through device: a SCSI command with its
// data and sense buffer, answered with the SCSI status, the host and driver
// status of the kernel and the sense bytes. Kept narrow so that building the
// command and reading its answer are tested without a device.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace sat {

inline constexpr std::size_t kCdbBytes = 16;
using Cdb = std::array<uint8_t, kCdbBytes>;

enum class DataDirection : uint8_t { kNone, kFromDevice, kToDevice };

struct PassThroughRequest {
    Cdb cdb{};
    DataDirection direction = DataDirection::kNone;
    uint32_t timeoutMs = 0;
};

struct PassThroughReply {
    // errno of a call the kernel refused outright; 0 when the command ran.
    int callError = 0;
    uint8_t scsiStatus = 0;
    uint16_t hostStatus = 0;
    uint16_t driverStatus = 0;
    // Bytes of the data buffer that were not transferred.
    uint32_t residual = 0;
    std::vector<uint8_t> sense;
};

class PassThroughTransport {
public:
    virtual ~PassThroughTransport() = default;

    // data: the bytes to send (to device) or the buffer to fill (from
    // device), its size the transfer length; empty for no data.
    virtual PassThroughReply Execute(const PassThroughRequest& request, std::vector<uint8_t>& data) = 0;
};

}  // namespace sat
