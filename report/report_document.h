// The JSON report of a run (docs/report-format.md, schema beside it): built
// from what the run recorder observed and what the launcher knows of its
// machine and command line. A supervisor of many runs nests the documents.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "report/observed_run.h"

namespace report {

// Keys in the order the format documents them, for people reading a report.
using Json = nlohmann::ordered_json;

inline constexpr int kFormatVersion = 1;

struct RunContext {
    // The launcher's name and its whole command line, argv[0] included.
    std::string program;
    std::vector<std::string> commandLine;
    // What HDVX itself was given.
    std::vector<std::string> hdvxArguments;
    // The launcher's description of its machine: "kind" and its own fields.
    Json machine;
    int exitCode = 0;
};

// The whole document.
Json BuildReport(const RunContext& context, const ObservedRun& run);

// One position's part of it; exitCode is the run's, which an automatic run
// gives its drive's last test.
Json DriveReport(const DriveObservation& drive, bool automatic, int exitCode);

// "interactive", "quick", "quick-then-comprehensive" or "parameter-error",
// as HDVX reads its arguments.
std::string RunModeName(const std::vector<std::string>& hdvxArguments);

}  // namespace report
