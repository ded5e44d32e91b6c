// The command line of hdvx-sim: machine options, then "--" and HDVX's own
// arguments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

inline constexpr int kLauncherUsageError = 2;
// The exit status of a headless run that waited for a key the script did not
// have; HDVX itself never returns it.
inline constexpr int kLauncherOutOfKeys = 125;

struct LauncherOptions {
    std::string machine = "default";
    bool listMachines = false;
    bool help = false;
    bool version = false;
    bool headless = false;
    std::optional<std::string> keys;
    std::optional<std::string> keyFile;
    std::optional<std::string> screenFile;
    std::optional<std::string> traceFile;
    std::optional<std::string> stateFile;
    // The JSON report of the run, written at exit.
    std::optional<std::string> reportFile;
    // No verdict line on standard error.
    bool quiet = false;
    // Virtual seconds per wall-clock second; none: the run's default pace
    // (RunSpeed).
    std::optional<double> speed;
    // --speed max: as fast as the host runs, also where a pace is the default.
    bool unpaced = false;
    // The --screen file shows the screen as it stood when the drives had
    // executed this many commands, instead of the final screen.
    std::optional<uint64_t> screenAtCommand;
    // Everything after "--".
    std::vector<std::string> hdvxArguments;
};

struct LauncherParse {
    LauncherOptions options;
    // Empty on success, else a message naming the option.
    std::string error;
};

// argv[0] is the launcher's name and is skipped.
LauncherParse ParseLauncherOptions(int argc, const char* const* argv);

std::string LauncherUsage();

}  // namespace sim
