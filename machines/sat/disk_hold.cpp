/*
 * Claims a whole disk by keeping an exclusive descriptor open, and checks that a descriptor
 * belongs to a node recorded earlier. HoldDisk takes the disk's number from sysfs, tries two paths
 * and accepts only a block node with that number, since a name under /dev proves nothing by
 * itself. DiskHold owns the descriptor, so the claim lasts until its last holder is destroyed or
 * assigned over.
 */
#include "machines/sat/disk_hold.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <utility>

namespace sat {

namespace {

struct DeviceNumber {
    unsigned major = 0;
    unsigned minor = 0;
};

std::optional<DeviceNumber> SysfsNumber(const std::string& disk, const SystemPaths& paths)
{
    std::ifstream file(paths.sysRoot + "/block/" + disk + "/dev");
    DeviceNumber number;
    char colon = 0;
    // The file holds text such as 8:16, read as major 8 and minor 16.
    if (!(file >> number.major >> colon >> number.minor) || colon != ':') {
        return std::nullopt;
    }
    return number;
}

bool IsBlockNumber(int fd, const DeviceNumber& number)
{
    struct stat info {};
    return fstat(fd, &info) == 0 && S_ISBLK(info.st_mode) && major(info.st_rdev) == number.major &&
           minor(info.st_rdev) == number.minor;
}

}  // namespace

DiskHold::~DiskHold()
{
    if (m_fd >= 0) {
        close(m_fd);
    }
}

// The source is left at -1, so the descriptor is closed once.
DiskHold::DiskHold(DiskHold&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

DiskHold& DiskHold::operator=(DiskHold&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0) {
            close(m_fd);
        }
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

HoldAttempt HoldDisk(const std::string& disk, const SystemPaths& paths)
{
    HoldAttempt attempt;
    const std::optional<DeviceNumber> number = SysfsNumber(disk, paths);
    if (!number) {
        attempt.error = disk + ": the kernel does not give the disk's device number";
        return attempt;
    }
    const std::string byNumber =
        "/dev/block/" + std::to_string(number->major) + ":" + std::to_string(number->minor);
    for (const std::string& node : {"/dev/" + disk, byNumber}) {
        // On a Linux block device O_EXCL without O_CREAT asks for an exclusive claim, which fails
        // with EBUSY while the system uses the disk.
        const int fd = open(node.c_str(), O_RDONLY | O_EXCL | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            attempt.openError = errno;
            // Busy is a final answer; after other errors the second path is still tried.
            if (attempt.openError == EBUSY) {
                attempt.busy = true;
                return attempt;
            }
            continue;
        }
        if (IsBlockNumber(fd, *number)) {
            attempt.hold = DiskHold(fd);
            return attempt;
        }
        close(fd);
    }
    attempt.error = disk + ": no device node of the disk (" + byNumber + ") to hold it by";
    return attempt;
}

bool IsCheckedNode(int fd, const DeviceNode& node)
{
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        return false;
    }
    // A node of any other kind never matches, even when its numbers agree.
    const bool sameKind = node.kind == NodeKind::kBlock       ? S_ISBLK(info.st_mode)
                          : node.kind == NodeKind::kCharacter ? S_ISCHR(info.st_mode)
                                                              : false;
    return sameKind && major(info.st_rdev) == node.major && minor(info.st_rdev) == node.minor;
}

}  // namespace sat
