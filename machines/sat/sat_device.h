// A drive reached through the kernel's SCSI/ATA translation, standing
// behind a channel position like a simulated drive: every command goes out
// with its whole task file and data as one ATA PASS-THROUGH (16), and the
// registers that come back are its completion.
//
// Reset does not reach the drive: the kernel owns the link and restores its
// own settings after a reset of its making, so a software reset only posts
// the power-on signature of a ready drive, as the protocol expects.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "machines/sat/pass_through_transport.h"
#include "machines/sim/ata_device.h"

namespace sat {

// Long enough for any command a drive answers within the host's longest wait
// (60 seconds); a command still running then counts as hung.
inline constexpr uint32_t kPassThroughTimeoutMs = 60000;

class SatDevice : public sim::AtaDevice {
public:
    // The transport must outlive the device.
    explicit SatDevice(PassThroughTransport& transport);

    sim::AtaCompletion Reset() override;
    std::optional<sim::AtaCompletion> Start(const sim::AtaCommand& command) override;
    sim::AtaCompletion Complete(const sim::AtaCommand& command, std::vector<uint8_t>& data) override;

private:
    PassThroughTransport& m_transport;
};

}  // namespace sat
