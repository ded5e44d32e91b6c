// The command line of hdvx-sat: the devices, in the order of their drive
// positions, the options that accept a risk, then "--" and HDVX's own
// arguments.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace sat {

inline constexpr int kLauncherError = 2;
// A headless run in which HDVX waits for a key that no one can give.
inline constexpr int kNoKeyboard = 125;
// Four controllers of four positions: as many channels as HDVX addresses.
inline constexpr std::size_t kMaxDevices = 16;

inline constexpr const char* kAllowMountedOption = "--allow-writes-to-mounted-disk";
inline constexpr const char* kAllowMemberOption = "--allow-writes-to-raid-or-lvm-member";

struct SatOptions {
    std::vector<std::string> devices;
    bool allowMounted = false;
    bool allowMember = false;
    bool help = false;
    bool version = false;
    // The JSON report of the run, written at exit; quiet: no verdict line.
    std::optional<std::string> reportFile;
    bool quiet = false;
    std::vector<std::string> hdvxArguments;
};

struct SatOptionsParse {
    SatOptions options;
    // Empty on success.
    std::string error;
};

// argv[0] is the launcher's name and is skipped.
SatOptionsParse ParseSatOptions(int argc, const char* const* argv);

std::string SatUsage();

}  // namespace sat
