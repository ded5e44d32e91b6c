// The report options of a launcher whose command line is otherwise HDVX's
// own (hdvx): leading --report FILE and --quiet, then an optional "--".
#pragma once

#include <string>
#include <vector>

#include "report/launcher_reporting.h"

namespace report {

struct ReportingArguments {
    ReportingOptions options;
    // What goes to HDVX, unchanged.
    std::vector<std::string> hdvxArguments;
    // Empty on success, else a message naming the option.
    std::string error;
};

// argv[0] is the launcher's name and is skipped. Anything that is not one of
// the leading options goes to HDVX, which judges it.
ReportingArguments SplitReportingArguments(int argc, const char* const* argv);

}  // namespace report
