/*
 * Works out from sysfs and the mount and swap tables which whole disk a device node stands for and
 * what uses it. IdentifyDisk turns the node's numbers into a resolved sysfs directory and takes
 * the kernel name from there, or explains in an error text why the node is not accepted.
 * DiskAndPartitions expands such a name into the list that FindMountedUses compares with the table
 * sources and FindHolders walks for holders. Nothing is cached between calls, and a directory or
 * table that cannot be opened yields no entries instead of an error.
 */
#include "machines/sat/disk_safety.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace sat {
namespace {

namespace fs = std::filesystem;

constexpr const char* kScsiGenericClass = "scsi_generic";
constexpr const char* kScsiBus = "scsi";
// Stacks deeper than this (dm over dm over ...) are not followed further.
constexpr int kMaxStackDepth = 8;
constexpr char kOctalEscape = '\\';
constexpr std::size_t kOctalDigits = 3;

// Major 8, minor 0 gives "8:0", the form of the link names in /sys/dev/block and /sys/dev/char.
std::string NumberName(const DeviceNode& node)
{
    return std::to_string(node.major) + ":" + std::to_string(node.minor);
}

std::optional<fs::path> Resolved(const fs::path& link)
{
    std::error_code error;
    fs::path target = fs::canonical(link, error);
    if (error) {
        return std::nullopt;
    }
    return target;
}

bool Exists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(path, error);
}

bool HasScsiDevice(const fs::path& sysDir)
{
    // The link of a SCSI device ends in /sys/bus/scsi, so the last part of the resolved path names
    // the bus.
    const std::optional<fs::path> subsystem = Resolved(sysDir / "device/subsystem");
    return subsystem && subsystem->filename() == kScsiBus;
}

// The disks at the bottom of a stacked device (device mapper, md), each
// partition given as its disk.
void CollectBaseDisks(const fs::path& sysDir, std::vector<std::string>& disks, int depth)
{
    std::error_code error;
    bool stacked = false;
    // At the limit the slaves are not read, so the device reached there is itself taken as a base
    // disk.
    if (depth < kMaxStackDepth) {
        for (const fs::directory_entry& slave : fs::directory_iterator(sysDir / "slaves", error)) {
            if (const std::optional<fs::path> target = Resolved(slave.path())) {
                stacked = true;
                CollectBaseDisks(*target, disks, depth + 1);
            }
        }
    }
    // Depth 0 is the device asked about. It is never listed, so an empty result tells NotScsiDisk
    // that nothing is stacked.
    if (stacked || depth == 0) {
        return;
    }
    // The sysfs directory of a partition lies inside that of its disk: .../sda/sda2 gives sda.
    const fs::path disk = Exists(sysDir / "partition") ? sysDir.parent_path() : sysDir;
    // Two partitions of one disk can both be slaves of a set; the disk is named once.
    if (std::ranges::find(disks, disk.filename().string()) == disks.end()) {
        disks.push_back(disk.filename().string());
    }
}

// SG_IO on a stacked device reaches a disk below it whose other partitions
// were never looked at; a loop, NVMe or virtio disk has no translation.
std::string NotScsiDisk(const DeviceNode& node, const fs::path& sysDir)
{
    std::vector<std::string> disks;
    CollectBaseDisks(sysDir, disks, 0);
    std::sort(disks.begin(), disks.end());
    std::string text = node.path + ": is not a disk with a SCSI device behind it";
    if (disks.empty()) {
        return text + " (SATA and USB disks have one; loop, NVMe and virtual disks do not)";
    }
    std::string names;
    for (const std::string& disk : disks) {
        names += (names.empty() ? "/dev/" : ", /dev/") + disk;
    }
    return text + " but a device stacked on " + names + "; give a whole disk itself";
}

DiskIdentity BlockDisk(const DeviceNode& node, const SystemPaths& paths)
{
    const std::optional<fs::path> sysDir =
        Resolved(fs::path(paths.sysRoot) / "dev/block" / NumberName(node));
    if (!sysDir) {
        return {"", node.path + ": the kernel does not list this block device"};
    }
    // Tested before the SCSI check so that a partition gets the message that names its disk.
    if (Exists(*sysDir / "partition")) {
        const std::string disk = sysDir->parent_path().filename().string();
        return {"", node.path + ": is a partition, not a whole disk; give the disk itself (/dev/" +
                        disk + ")"};
    }
    if (!HasScsiDevice(*sysDir)) {
        return {"", NotScsiDisk(node, *sysDir)};
    }
    return {sysDir->filename().string(), ""};
}

DiskIdentity GenericDisk(const DeviceNode& node, const SystemPaths& paths)
{
    const std::optional<fs::path> sysDir =
        Resolved(fs::path(paths.sysRoot) / "dev/char" / NumberName(node));
    // The resolved directory of an sg node ends in scsi_generic/sg0, so its parent's name tells it
    // from other character devices.
    if (!sysDir || sysDir->parent_path().filename() != kScsiGenericClass) {
        return {"", node.path +
                        ": is neither a disk's block device nor a SCSI generic (sg) node; give a "
                        "whole disk (/dev/sda, /dev/disk/by-id/...) or its sg node (/dev/sg0)"};
    }
    std::error_code error;
    const fs::directory_iterator disks(*sysDir / "device/block", error);
    // The end iterator must not be dereferenced. No block directory, or an empty one, means a
    // usable node without a disk name, hence both fields empty.
    if (error || disks == fs::directory_iterator()) {
        return {"", ""};
    }
    return {disks->path().filename().string(), ""};
}

bool IsOctalEscape(const std::string& field, std::size_t at)
{
    // All three digits must lie inside the field: "\040" has size 4 and passes at 0 (3 < 4), "\04"
    // has size 3 and does not.
    if (at + kOctalDigits >= field.size()) {
        return false;
    }
    for (std::size_t i = 1; i <= kOctalDigits; ++i) {
        if (field[at + i] < '0' || field[at + i] > '7') {
            return false;
        }
    }
    return true;
}

// Mount tables write blanks and tabs in paths as octal escapes (\040).
std::string Unescaped(const std::string& field)
{
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == kOctalEscape && IsOctalEscape(field, i)) {
            // For "\040" the digits 040 in base 8 give 32, a blank. The index moves on by three
            // here and by one more in the loop header, past the last digit.
            text += static_cast<char>(std::stoi(field.substr(i + 1, kOctalDigits), nullptr, 8));
            i += kOctalDigits;
        } else {
            text += field[i];
        }
    }
    return text;
}

// The kernel name of a device path: the last part once symbolic links
// (/dev/disk/by-uuid/...) are followed.
std::string KernelName(const std::string& source)
{
    const std::optional<fs::path> target = Resolved(source);
    // A source that does not resolve is still compared by the last part of its name.
    return (target ? *target : fs::path(source)).filename().string();
}

bool OnDisk(const std::string& source, const std::vector<std::string>& names)
{
    // The source of a virtual file system is free text, so a tmpfs called "sda1" must not match;
    // the prefix rules it out.
    return source.starts_with("/dev/") && std::ranges::find(names, KernelName(source)) != names.end();
}

std::vector<std::vector<std::string>> FieldLines(const std::string& file)
{
    std::vector<std::vector<std::string>> lines;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::vector<std::string> fields;
        std::string word;
        while (words >> word) {
            // Split first and unescaped afterwards, so that an escaped blank in a path does not
            // break the field in two.
            fields.push_back(Unescaped(word));
        }
        // Each line returned has at least one field; FindMountedUses relies on this when it reads
        // the first field of a swap line.
        if (!fields.empty()) {
            lines.push_back(std::move(fields));
        }
    }
    return lines;
}

}  // namespace

DiskIdentity IdentifyDisk(const DeviceNode& node, const SystemPaths& paths)
{
    switch (node.kind) {
    case NodeKind::kBlock:
        return BlockDisk(node, paths);
    case NodeKind::kCharacter:
        return GenericDisk(node, paths);
    case NodeKind::kOther:
        break;
    }
    return {"",
            node.path + ": is not a device (give a whole disk such as /dev/sda, or its /dev/sg node)"};
}

std::vector<std::string> DiskAndPartitions(const std::string& disk, const SystemPaths& paths)
{
    std::vector<std::string> names{disk};
    std::error_code error;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(fs::path(paths.sysRoot) / "block" / disk, error)) {
        // Subdirectories such as queue or holders have no "partition" entry and are passed over.
        if (Exists(entry.path() / "partition")) {
            names.push_back(entry.path().filename().string());
        }
    }
    // The disk stays first; only the partitions behind it are sorted.
    std::sort(names.begin() + 1, names.end());
    return names;
}

std::vector<std::string> FindMountedUses(const std::string& disk, const SystemPaths& paths)
{
    const std::vector<std::string> names = DiskAndPartitions(disk, paths);
    std::vector<std::string> uses;
    for (const std::vector<std::string>& fields : FieldLines(paths.mounts)) {
        if (fields.size() >= 2 && OnDisk(fields[0], names)) {
            uses.push_back(fields[0] + " on " + fields[1]);
        }
    }
    for (const std::vector<std::string>& fields : FieldLines(paths.swaps)) {
        // The heading line of the swap table drops out here, since its first word does not begin
        // with /dev/.
        if (OnDisk(fields[0], names)) {
            uses.push_back(fields[0] + " as swap");
        }
    }
    return uses;
}

std::vector<std::string> FindHolders(const std::string& disk, const SystemPaths& paths)
{
    const fs::path diskDir = fs::path(paths.sysRoot) / "block" / disk;
    std::vector<std::string> holders;
    for (const std::string& name : DiskAndPartitions(disk, paths)) {
        // The holders of a partition are listed under the disk's directory:
        // block/sda/sda1/holders.
        const fs::path dir = name == disk ? diskDir / "holders" : diskDir / name / "holders";
        std::error_code error;
        std::vector<std::string> found;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
            found.push_back(name + " in " + entry.path().filename().string());
        }
        std::sort(found.begin(), found.end());
        holders.insert(holders.end(), found.begin(), found.end());
    }
    return holders;
}

}  // namespace sat
