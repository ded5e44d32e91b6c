// What a DEVICE argument is and whether the system is using it: the whole
// disk behind a block device or SCSI generic node, its partitions, mounted
// file systems and active swap on them, and the RAID or LVM sets that hold
// them. Reads only /proc and /sys, whose places are given so that tests can
// build their own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sat {

struct SystemPaths {
    std::string mounts = "/proc/self/mounts";
    std::string swaps = "/proc/swaps";
    std::string sysRoot = "/sys";
};

enum class NodeKind : uint8_t { kBlock, kCharacter, kOther };

// A device file as stat() describes it.
struct DeviceNode {
    std::string path;
    NodeKind kind = NodeKind::kOther;
    unsigned major = 0;
    unsigned minor = 0;
};

struct DiskIdentity {
    // Kernel name of the whole disk ("sda"); empty for a SCSI generic node
    // without a disk driver bound (nothing can be mounted on it then).
    std::string disk;
    // Empty when the node is usable; else why not.
    std::string error;
};

DiskIdentity IdentifyDisk(const DeviceNode& node, const SystemPaths& paths);

// The disk and its partitions, as kernel names.
std::vector<std::string> DiskAndPartitions(const std::string& disk, const SystemPaths& paths);

// "/dev/sda1 on /home" for each mounted file system and "/dev/sda2 as swap"
// for each active swap area on the disk or one of its partitions.
std::vector<std::string> FindMountedUses(const std::string& disk, const SystemPaths& paths);

// "sda1 in dm-0" for each holder (md RAID, LVM / device mapper) of the disk
// or one of its partitions.
std::vector<std::string> FindHolders(const std::string& disk, const SystemPaths& paths);

}  // namespace sat
