/*
 * Decides whether a kernel driver already uses the ports of an ATA controller, and words the
 * refusal if so. CheckPortsFree reads the port table, has it parsed into nested entries and passes
 * them to FindClaim, which combines each entry's name and its place in the nesting with what sysfs
 * says about the owning device. The first conflict ends the search, and RefusalText turns the
 * verdict into a message. IsMassStorage and BoundDriver look up a single device in sysfs and keep
 * no state.
 */
#include "machines/linux/driver_guard.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "machines/linux/io_port_table.h"

namespace linuxpc {

namespace {

struct PortRange {
    uint32_t first;
    uint32_t last;
};

constexpr PortRange kLegacyAtaPorts[] = {
    {0x1F0, 0x1F7},
    {0x3F6, 0x3F6},
    {0x170, 0x177},
    {0x376, 0x376},
};

constexpr uint32_t kMassStorageBaseClass = 0x01;
constexpr unsigned kBaseClassShift = 16;

// Ranges the kernel lists that no driver drives.
const char* const kNoDriverPrefixes[] = {"PCI Bus", "pnp ", "reserved"};

// Both ends are inclusive. An entry 03f0-03f5 does not overlap 0x3F6, since 0x3F6 <= 0x3F5 fails,
// while 03f0-03f6 does.
bool Overlaps(const IoPortEntry& entry, const PortRange& range)
{
    return entry.first <= range.last && range.first <= entry.last;
}

bool TouchesLegacyAtaPorts(const IoPortEntry& entry)
{
    for (const PortRange& range : kLegacyAtaPorts) {
        if (Overlaps(entry, range)) {
            return true;
        }
    }
    return false;
}

bool NamesDriver(const std::string& name)
{
    if (name.empty() || IsPciAddress(name)) {
        return false;
    }
    for (const char* prefix : kNoDriverPrefixes) {
        // A match at position 0 means that the name starts with the prefix, so "PCI Bus 0000:00"
        // is passed over.
        if (name.rfind(prefix, 0) == 0) {
            return false;
        }
    }
    return true;
}

std::filesystem::path DevicePath(const GuardPaths& paths, const std::string& device)
{
    return std::filesystem::path(paths.pciDevices) / device;
}

// The nearest enclosing range owned by a PCI device; empty at the top.
std::string OwningDevice(const std::vector<IoPortEntry>& entries, const IoPortEntry& entry)
{
    // The climb ends because the parser gives an entry only a parent that came before it, and -1
    // at the top.
    for (int at = entry.parent; at >= 0; at = entries[static_cast<std::size_t>(at)].parent) {
        const IoPortEntry& holder = entries[static_cast<std::size_t>(at)];
        if (IsPciAddress(holder.name)) {
            return holder.name;
        }
    }
    return {};
}

std::optional<DriverClaim> FindClaim(const GuardPaths& paths, const std::vector<IoPortEntry>& entries)
{
    for (const IoPortEntry& entry : entries) {
        if (!NamesDriver(entry.name)) {
            continue;
        }
        const std::string device = OwningDevice(entries, entry);
        const bool storage = !device.empty() && IsMassStorage(paths, device);
        // A range outside every storage controller still counts when it touches a legacy channel,
        // which catches drivers that claim those ports without a PCI device.
        if (!storage && !TouchesLegacyAtaPorts(entry)) {
            continue;
        }
        DriverClaim claim{entry.name, device, entry.first, entry.last};
        if (!device.empty()) {
            const std::string bound = BoundDriver(paths, device);
            if (!bound.empty()) {
                // The name in the port table is chosen by whoever claimed the range; the unbind
                // path in RefusalText needs the driver's sysfs name, so that one wins when there
                // is a link.
                claim.driver = bound;
            }
        }
        return claim;
    }
    return std::nullopt;
}

std::string Hex4(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04x", value);
    return text;
}

}  // namespace

bool IsMassStorage(const GuardPaths& paths, const std::string& device)
{
    std::ifstream file(DevicePath(paths, device) / "class");
    std::string text;
    if (!(file >> text)) {
        return false;
    }
    try {
        // The class file holds base class, subclass and interface, one byte each: 0x010180 >> 16
        // gives 0x01, a match. Text that is no number, or is too large, makes stoul throw and
        // counts as no match.
        return (std::stoul(text, nullptr, 16) >> kBaseClassShift) == kMassStorageBaseClass;
    } catch (const std::exception&) {
        return false;
    }
}

std::string BoundDriver(const GuardPaths& paths, const std::string& device)
{
    std::error_code error;
    const std::filesystem::path target =
        std::filesystem::read_symlink(DevicePath(paths, device) / "driver", error);
    // The link's last component is the driver's name. A missing link and a failed read both give
    // an empty string.
    return error ? std::string() : target.filename().string();
}

GuardVerdict CheckPortsFree(const GuardPaths& paths)
{
    std::ifstream file(paths.ioports);
    std::stringstream text;
    if (file) {
        text << file.rdbuf();
    }
    GuardVerdict verdict;
    // An empty table is treated like an unreadable one, so that missing information is not taken
    // for free ports.
    if (!file || text.str().empty()) {
        verdict.unreadable = paths.ioports;
        return verdict;
    }
    verdict.claim = FindClaim(paths, ParseIoPorts(text.str()));
    return verdict;
}

std::string RefusalText(const GuardVerdict& verdict)
{
    if (!verdict.unreadable.empty()) {
        return "cannot read " + verdict.unreadable +
               ", so it is unknown whether a kernel driver drives the ATA controllers; "
               "mount /proc and try again.";
    }
    if (!verdict.claim) {
        return {};
    }
    const DriverClaim& claim = *verdict.claim;
    const std::string ports = Hex4(claim.first) + "-" + Hex4(claim.last);
    // Without a device there is no address to write to an unbind file, so this text advises
    // unloading the driver instead.
    if (claim.device.empty()) {
        return "the kernel driver " + claim.driver + " drives the I/O ports " + ports +
               " of an ATA channel; two programs driving one channel corrupt each other's commands. "
               "Unload the driver (or boot without it) and start hdvx again.";
    }
    return "the kernel driver " + claim.driver + " is bound to the ATA controller " + claim.device +
           " (I/O ports " + ports +
           "); two programs driving one channel corrupt each other's commands. Unbind it first:\n"
           "  echo " +
           claim.device + " > /sys/bus/pci/drivers/" + claim.driver +
           "/unbind\n(or boot a system that does not load it) and start hdvx again.";
}

}  // namespace linuxpc
