/*
 * Writes a placeholder name into the driver_override file of each mass-storage PCI device that has
 * no driver, and puts the earlier contents back when the run ends. HoldControllers installs the
 * exit and signal hooks first, then walks the devices; HoldOne saves the old value in g_held
 * before it replaces the file. ReleaseControllers is the one way back, shared by a failed start, a
 * normal exit and the signal handler. g_heldCount ties them together: the slots below it are those
 * still to undo.
 */
#include "machines/linux/controller_hold.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace linuxpc {

namespace {

constexpr std::size_t kMaxHeld = 64;
constexpr std::size_t kPathBytes = 512;
constexpr std::size_t kValueBytes = 128;
// How sysfs shows a driver_override that is not set; a lone line break
// clears it again.
constexpr const char* kUnsetOverride = "(null)";
constexpr const char* kClearOverride = "\n";

constexpr int kReleaseSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                   SIGBUS, SIGFPE,  SIGILL, SIGABRT};
constexpr std::size_t kSignalCount = std::size(kReleaseSignals);

// Fixed storage, so that a signal handler can write the values back.
struct HeldOverride {
    char path[kPathBytes];
    char value[kValueBytes];
};

std::array<HeldOverride, kMaxHeld> g_held;
volatile sig_atomic_t g_heldCount = 0;
struct sigaction g_previous[kSignalCount];
bool g_releaseInstalled = false;

// Uses bare system calls because ReleaseOnSignal reaches this code, where a stream or an
// allocation could deadlock. A short write or a failed close counts as failure too.
bool WriteValue(const char* path, const char* value)
{
    const int fd = open(path, O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const std::size_t length = std::strlen(value);
    const bool written = write(fd, value, length) == static_cast<ssize_t>(length);
    return close(fd) == 0 && written;
}

void ReleaseOnSignal(int signalNumber)
{
    ReleaseControllers();
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        if (kReleaseSignals[i] == signalNumber) {
            // With the earlier disposition back in place, the raise below has the effect the
            // signal would have had without the hold.
            sigaction(signalNumber, &g_previous[i], nullptr);
        }
    }
    raise(signalNumber);
}

void InstallRelease()
{
    // A second pass would store ReleaseOnSignal itself in g_previous, and its raise would then
    // call it again without end.
    if (g_releaseInstalled) {
        return;
    }
    g_releaseInstalled = true;
    std::atexit(ReleaseControllers);
    struct sigaction action {};
    action.sa_handler = ReleaseOnSignal;
    sigemptyset(&action.sa_mask);
    // SA_NODEFER leaves the signal unblocked inside its own handler, so the raise there is
    // delivered at once.
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        sigaction(kReleaseSignals[i], &action, &g_previous[i]);
    }
}

// The value to write back: what was there, or the line break that clears an
// unset override.
bool ReadOldValue(const std::filesystem::path& file, HeldOverride& held)
{
    std::ifstream in(file);
    std::string value;
    if (!in || !std::getline(in, value)) {
        return false;
    }
    value = value == kUnsetOverride ? kClearOverride : value + "\n";
    // Both copies below need room for the terminating zero, so a value may have at most 127
    // characters, its line break included.
    if (value.size() >= kValueBytes || file.string().size() >= kPathBytes) {
        return false;
    }
    std::strcpy(held.value, value.c_str());
    std::strcpy(held.path, file.c_str());
    return true;
}

std::string HoldOne(const GuardPaths& paths, const std::string& device)
{
    const std::filesystem::path file =
        std::filesystem::path(paths.pciDevices) / device / "driver_override";
    const std::string refusal = "cannot keep kernel drivers off the controller " + device +
                                " for the run (" + file.string() + ": ";
    if (static_cast<std::size_t>(g_heldCount) == kMaxHeld) {
        return refusal + "more than 64 controllers)";
    }
    HeldOverride& held = g_held[static_cast<std::size_t>(g_heldCount)];
    if (!ReadOldValue(file, held)) {
        return refusal + "cannot be read; the kernel may be too old to have it)";
    }
    const std::string holding = std::string(kHoldingOverride) + "\n";
    if (!WriteValue(held.path, holding.c_str())) {
        return refusal + std::strerror(errno) + ")";
    }
    // Counted only after the write succeeded: a slot whose read or write failed is not written
    // back, and the next call reuses it.
    g_heldCount = g_heldCount + 1;
    return {};
}

}  // namespace

std::string HoldControllers(const GuardPaths& paths)
{
    InstallRelease();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(paths.pciDevices, error)) {
        const std::string device = entry.path().filename().string();
        if (!IsMassStorage(paths, device) || !BoundDriver(paths, device).empty()) {
            continue;
        }
        if (std::string refusal = HoldOne(paths, device); !refusal.empty()) {
            ReleaseControllers();
            return refusal;
        }
    }
    return {};
}

void ReleaseControllers()
{
    // Goes from the last slot to the first, so a device held twice ends with its oldest value. The
    // count ends at 0, which makes a later call, such as the one at exit, do nothing.
    while (g_heldCount > 0) {
        g_heldCount = g_heldCount - 1;
        const HeldOverride& held = g_held[static_cast<std::size_t>(g_heldCount)];
        WriteValue(held.path, held.value);
    }
}

}  // namespace linuxpc
