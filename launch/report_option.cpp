/*
 * Recognises the --report option and stores its value, using the shared option splitting.
 */
#include "launch/report_option.h"

#include "launch/option_value.h"

namespace launch {

namespace {

constexpr std::string_view kReportOption = "--report";

}  // namespace

bool IsReportOption(std::string_view argument)
{
    // The whole name is compared, so --report=x matches and --reports=x does not.
    return SplitOptionWord(argument).name == kReportOption;
}

std::string TakeReportOption(int argc, const char* const* argv, int& i, std::optional<std::string>& file)
{
    // A filled file is itself the record of an earlier --report.
    if (file) {
        return "option --report given twice";
    }
    file = TakeOptionValue(SplitOptionWord(argv[i]), argc, argv, i);
    return file->empty() ? MissingValueError(kReportOption) : std::string();
}

}  // namespace launch
