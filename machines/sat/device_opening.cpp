/*
 * Takes a device path through the checks that come before any test, and returns either an open
 * transport or a message for the user. OpenDevice stats the path, maps it to a disk, tries to hold
 * that disk, opens the node, compares the descriptor with the earlier stat and then sends IDENTIFY
 * DEVICE. A failed step fills the error and ends the sequence. SafetyRefusal judges the mounted
 * uses and the RAID or LVM holders, which the user's options can waive.
 */
#include "machines/sat/device_opening.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "machines/sat/ata_pass_through_cdb.h"
#include "machines/sat/pass_through_reply.h"
#include "machines/sat/reply_description.h"
#include "machines/sat/sat_device.h"
#include "machines/sat/sg_io_transport.h"
#include "machines/sim/ide_command_protocol.h"

namespace sat {
namespace {

// IDENTIFY word 0 bit 15: set by ATAPI devices.
constexpr uint8_t kIdentifyAtapiBit = 0x80;
// IDENTIFY words arrive low byte first, so bit 15 of word 0 is bit 7 of byte 1.
constexpr std::size_t kIdentifyWord0High = 1;

std::string Joined(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items) {
        text += (text.empty() ? "" : ", ") + item;
    }
    return text;
}

bool IsPermissionError(int error) { return error == EACCES || error == EPERM; }

std::string NoPermission(const std::string& path)
{
    return path +
           ": permission denied (hdvx-sat needs root, or read and write access to the device "
           "and the right to send ATA PASS-THROUGH)";
}

sim::AtaCommand IdentifyCommand()
{
    sim::AtaCmdRegs regs;
    regs.count = 1;
    regs.lbaLow = 1;
    regs.device = sim::ata::kDeviceDefault;
    regs.command = sim::ata::kCmdIdentify;
    return sim::AtaCommand{regs, sim::CommandTransfer(regs)};
}

struct StatResult {
    DeviceNode node;
    std::string error;
};

StatResult StatNode(const std::string& path)
{
    StatResult result;
    result.node.path = path;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        const int error = errno;
        result.error = IsPermissionError(error) ? NoPermission(path)
                       : error == ENOENT        ? path + ": no such device"
                                                : path + ": " + std::strerror(error);
        return result;
    }
    result.node.kind = S_ISBLK(info.st_mode)   ? NodeKind::kBlock
                       : S_ISCHR(info.st_mode) ? NodeKind::kCharacter
                                               : NodeKind::kOther;
    // st_rdev is the number of the device the node stands for, where st_dev would be that of the
    // file system the node lies on. IsCheckedNode later compares the opened descriptor with these
    // values.
    result.node.major = major(info.st_rdev);
    result.node.minor = minor(info.st_rdev);
    return result;
}

// Empty when the disk is held, or when what holds it is a use the user
// accepted; else the refusal.
std::string HoldOrAccept(const std::string& path, const std::string& disk, const SatOptions& options,
                         const SystemPaths& paths, DiskHold& hold)
{
    HoldAttempt attempt = HoldDisk(disk, paths);
    if (attempt.hold.Holds()) {
        // The hold is handed over before the uses are checked, so the disk stays held during that
        // search. A refusal then leaves it with the caller until the OpenedDevice goes.
        hold = std::move(attempt.hold);
        return SafetyRefusal(path, disk, options, paths);
    }
    // Not busy means the hold failed for another reason, such as missing rights or no usable node,
    // and no option waives that.
    if (!attempt.busy) {
        return IsPermissionError(attempt.openError) ? NoPermission(path) : path + ": " + attempt.error;
    }
    return SafetyRefusal(path, disk, options, paths, true);
}

}  // namespace

std::string SafetyRefusal(const std::string& path, const std::string& disk, const SatOptions& options,
                          const SystemPaths& paths, bool heldElsewhere)
{
    // Collected even when mounted uses are allowed, because the last test needs to know whether a
    // use explains the busy disk.
    const std::vector<std::string> uses = FindMountedUses(disk, paths);
    if (!options.allowMounted && !uses.empty()) {
        return path + ": in use by this system (" + Joined(uses) +
               "). HDVX writes to the drive; unmount first, or add " + kAllowMountedOption +
               " to risk the data on it";
    }
    const std::vector<std::string> holders = FindHolders(disk, paths);
    if (!options.allowMember && !holders.empty()) {
        return path + ": part of a RAID or LVM set (" + Joined(holders) +
               "). HDVX writes to the drive; stop the set first, or add " + kAllowMemberOption +
               " to risk the data on it";
    }
    // Applies only when neither search names a reason for the busy disk. If it belongs to a set
    // and the user allowed members, that set explains the hold and nothing is refused here.
    if (heldElsewhere && !options.allowMounted && uses.empty() && holders.empty()) {
        return path +
               ": in use: the kernel reports the disk held (a file system mounted in another mount "
               "namespace, swap, or a program that holds it). HDVX writes to the drive; release it "
               "first, or add " +
               std::string(kAllowMountedOption) + " to risk the data on it";
    }
    return "";
}

ProbeAnswer ProbeIdentify(PassThroughTransport& transport)
{
    const sim::AtaCommand command = IdentifyCommand();
    std::vector<uint8_t> data(sim::ata::kSectorBytes);
    PassThroughRequest request;
    request.cdb = BuildAtaPassThrough16(command);
    request.direction = TransferDirection(command.transfer);
    request.timeoutMs = kPassThroughTimeoutMs;
    const PassThroughReply reply = transport.Execute(request, data);
    // Tested before the reply is interpreted, so that missing rights are not reported as a missing
    // drive.
    if (IsPermissionError(reply.callError)) {
        return {ProbeResult::kNoPermission, ""};
    }
    // The buffer starts as zeros, and a zero word 0 would pass the ATAPI test below as an ATA
    // drive. Its contents therefore count only after the command ended cleanly.
    if (!EndedCleanly(InterpretReply(command, data.size(), reply), data.size())) {
        return {ProbeResult::kNotAta, DescribeReply(reply, data.size())};
    }
    if ((data[kIdentifyWord0High] & kIdentifyAtapiBit) != 0) {
        return {ProbeResult::kNotAta, "the identification of an ATAPI device"};
    }
    return {ProbeResult::kAtaDrive, ""};
}

OpenedDevice OpenDevice(const std::string& path, const SatOptions& options, const SystemPaths& paths)
{
    OpenedDevice opened;
    const StatResult stat = StatNode(path);
    if (!stat.error.empty()) {
        opened.error = stat.error;
        return opened;
    }
    const DiskIdentity identity = IdentifyDisk(stat.node, paths);
    if (!identity.error.empty()) {
        opened.error = identity.error;
        return opened;
    }
    // A node without a disk, such as an sg node of something else, skips both the hold and the
    // search for uses.
    if (!identity.disk.empty()) {
        // Done before the node is opened for pass-through, so that a free disk cannot be claimed
        // by a mount in between.
        opened.error = HoldOrAccept(path, identity.disk, options, paths, opened.hold);
        if (!opened.error.empty()) {
            return opened;
        }
    }
    const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        opened.error =
            IsPermissionError(error) ? NoPermission(path) : path + ": " + std::strerror(error);
        return opened;
    }
    auto transport = std::make_unique<SgIoTransport>(fd);
    // The path may lead to another device by now, so the open descriptor is compared with the
    // first stat instead of asking the path again. This must come before the probe, which already
    // sends a command.
    if (!IsCheckedNode(fd, stat.node)) {
        opened.error = path + ": was replaced by another device while it was checked";
        return opened;
    }
    const ProbeAnswer probe = ProbeIdentify(*transport);
    switch (probe.result) {
    case ProbeResult::kAtaDrive:
        // Only this case hands the transport to the caller; in the others it is destroyed on
        // return.
        opened.transport = std::move(transport);
        break;
    case ProbeResult::kNoPermission:
        opened.error = NoPermission(path);
        break;
    case ProbeResult::kNotAta:
        opened.error =
            path +
            ": no ATA drive answers IDENTIFY DEVICE through SCSI/ATA translation "
            "(ATA PASS-THROUGH), which returned " +
            probe.returned +
            "; SCSI, NVMe and ATAPI devices, and bridges that do not translate ATA, cannot be tested";
        break;
    }
    return opened;
}

}  // namespace sat
