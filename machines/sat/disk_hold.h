// A whole disk held for the length of a run: its block device open with
// O_EXCL, so that while HDVX writes to the drive the kernel itself refuses
// to mount the disk or a partition of it, to add it to a RAID or LVM set,
// or to let another program hold it; and a disk that anything holds already
// (a mount in any mount namespace, swap, a set) cannot be held.
#pragma once

#include <string>

#include "machines/sat/disk_safety.h"

namespace sat {

class DiskHold {
public:
    DiskHold() = default;
    explicit DiskHold(int fd) : m_fd(fd) {}
    ~DiskHold();
    DiskHold(DiskHold&& other) noexcept;
    DiskHold& operator=(DiskHold&& other) noexcept;
    DiskHold(const DiskHold&) = delete;
    DiskHold& operator=(const DiskHold&) = delete;

    bool Holds() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

struct HoldAttempt {
    DiskHold hold;
    // Something holds the disk already.
    bool busy = false;
    // Neither held nor busy: why not, and the errno of the last open.
    std::string error;
    int openError = 0;
};

// Opens the block device of the disk (its kernel name) exclusively. The
// device number comes from /sys/block/DISK/dev; the node, /dev/DISK or else
// /dev/block/MAJOR:MINOR, counts only when the opened descriptor carries
// that number.
HoldAttempt HoldDisk(const std::string& disk, const SystemPaths& paths);

// Whether an open descriptor is the device node that was checked: of the
// same kind and number (the path may have been replaced in between).
bool IsCheckedNode(int fd, const DeviceNode& node);

}  // namespace sat
