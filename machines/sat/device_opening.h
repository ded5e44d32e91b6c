// Everything hdvx-sat checks about a DEVICE before HDVX starts: that it is a
// whole disk or its SCSI generic node, that the system is not using it (or
// the user accepted that risk), that it can be opened for pass-through, and
// that an ATA drive answers IDENTIFY DEVICE through the translation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "machines/sat/disk_hold.h"
#include "machines/sat/disk_safety.h"
#include "machines/sat/pass_through_transport.h"
#include "machines/sat/sat_options.h"

namespace sat {

// The refusal, when the disk carries a mounted file system or swap, or is
// part of a RAID or LVM set, and the matching option was not given; else
// empty. heldElsewhere: the kernel refused to let the disk be held, so something uses
// it even when nothing here names the use.
std::string SafetyRefusal(const std::string& path, const std::string& disk, const SatOptions& options,
                          const SystemPaths& paths, bool heldElsewhere = false);

enum class ProbeResult : uint8_t { kAtaDrive, kNotAta, kNoPermission };

struct ProbeAnswer {
    ProbeResult result = ProbeResult::kNotAta;
    // What came back, in words, when it is no ATA drive.
    std::string returned;
};

// IDENTIFY DEVICE through the pass-through, read as HDVX's channel reads it:
// an ATA drive ends it cleanly, delivers its block, and the block names an
// ATA (not ATAPI) device.
ProbeAnswer ProbeIdentify(PassThroughTransport& transport);

struct OpenedDevice {
    std::unique_ptr<PassThroughTransport> transport;
    // The whole disk, held while this lives; holds nothing for an sg node
    // without a disk, or when the user accepted a disk in use.
    DiskHold hold;
    // Empty on success, else the message for the user.
    std::string error;
};

// Every check of one DEVICE, in the order that leaves no gap: the node is
// identified, its disk held, its uses named when it cannot be held, and the
// descriptor opened for pass-through must be the node that was checked.
OpenedDevice OpenDevice(const std::string& path, const SatOptions& options, const SystemPaths& paths);

}  // namespace sat
