// The names a shelf run gives disks: the stable /dev/disk/by-id name of the
// disk behind any path (a by-path link, /dev/sdX, its sg node), and the whole
// disks of the system. Reads only /dev and /sys, whose places are given so
// that tests can build their own.
#pragma once

#include <string>
#include <vector>

namespace sat {

struct NamePaths {
    std::string devRoot = "/dev";
    std::string sysRoot = "/sys";
};

// The by-id link's name ("ata-KORVANE_KD50080AT_KV0A1B2C3D") that leads to
// the same disk as path, ATA names first; path itself when none does.
std::string StableName(const std::string& path, const NamePaths& paths);

// "/dev/sda" for each block device with hardware behind it (a "device" link
// in /sys/block), in name order; loop, RAM, md and device-mapper disks have none.
std::vector<std::string> WholeDisks(const NamePaths& paths);

}  // namespace sat
