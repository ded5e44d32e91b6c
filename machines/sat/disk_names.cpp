/*
 * Names are matched by resolving links on both sides and comparing the real paths. StableName
 * resolves the given path, replaces an sg node by its block device, gathers the by-id links that
 * end at the same place and picks the best ranked one. WholeDisks is independent of that and lists
 * the sysfs block directory. A directory that cannot be opened counts as empty.
 */
#include "machines/sat/disk_names.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace sat {

namespace {

namespace fs = std::filesystem;

// An empty path stands for failure, which includes a link whose target does not exist.
fs::path Resolved(const fs::path& path)
{
    std::error_code error;
    const fs::path resolved = fs::canonical(path, error);
    return error ? fs::path() : resolved;
}

// An sg node names no block device; its disk is the block device behind it.
fs::path DiskOf(const fs::path& device, const NamePaths& paths)
{
    const std::string name = device.filename().string();
    if (!name.starts_with("sg")) {
        return device;
    }
    std::error_code error;
    const fs::path blocks =
        fs::path(paths.sysRoot) / "class" / "scsi_generic" / name / "device" / "block";
    for (const fs::directory_entry& entry : fs::directory_iterator(blocks, error)) {
        // Returns on the first entry; without one the sg node itself is kept.
        return Resolved(fs::path(paths.devRoot) / entry.path().filename());
    }
    return device;
}

// ATA names carry the model and serial; the others follow in this order.
int Rank(const std::string& name)
{
    constexpr std::array<std::string_view, 3> kPrefixes = {"ata-", "scsi-", "wwn-"};
    for (std::size_t i = 0; i < kPrefixes.size(); ++i) {
        if (name.starts_with(kPrefixes[i])) {
            return static_cast<int>(i);
        }
    }
    return static_cast<int>(kPrefixes.size());
}

}  // namespace

std::string StableName(const std::string& path, const NamePaths& paths)
{
    const fs::path disk = DiskOf(Resolved(path), paths);
    // A dangling by-id link also resolves to an empty path, so without this test it would match a
    // disk that could not be resolved.
    if (disk.empty()) {
        return path;
    }
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(fs::path(paths.devRoot) / "disk" / "by-id", error)) {
        if (Resolved(entry.path()) == disk) {
            names.push_back(entry.path().filename().string());
        }
    }
    if (names.empty()) {
        return path;
    }
    // "ata-" ranks 0, "wwn-" 2 and an unlisted prefix such as "usb-" 3; equal ranks fall back to
    // the name, so directory order has no influence.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return Rank(a) != Rank(b) ? Rank(a) < Rank(b) : a < b;
    });
    return names.front();
}

std::vector<std::string> WholeDisks(const NamePaths& paths)
{
    std::vector<std::string> disks;
    std::error_code error;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(fs::path(paths.sysRoot) / "block", error)) {
        std::error_code noDevice;
        if (fs::exists(entry.path() / "device", noDevice)) {
            disks.push_back((fs::path(paths.devRoot) / entry.path().filename()).string());
        }
    }
    std::sort(disks.begin(), disks.end());
    return disks;
}

}  // namespace sat
