/*
 * Takes the report options off the front of the command line and hands the rest on unchanged. The
 * scan ends at the first other argument, so a later --quiet goes to HDVX.
 */
#include "report/reporting_arguments.h"

#include <string_view>

#include "launch/report_option.h"

namespace report {

ReportingArguments SplitReportingArguments(int argc, const char* const* argv)
{
    ReportingArguments result;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--") {
            // The "--" itself is dropped: "-- --quiet" passes on one "--quiet".
            ++i;
            break;
        }
        if (argument == "--quiet") {
            result.options.quiet = true;
        } else if (launch::IsReportOption(argument)) {
            result.error = launch::TakeReportOption(argc, argv, i, result.options.reportFile);
            if (!result.error.empty()) {
                return result;
            }
        } else {
            break;
        }
    }
    result.hdvxArguments.assign(argv + i, argv + argc);
    return result;
}

}  // namespace report
