#include "launch/report_option.h"

namespace launch {

namespace {

constexpr std::string_view kReportOption = "--report";
constexpr std::string_view kReportPrefix = "--report=";

}  // namespace

bool IsReportOption(std::string_view argument)
{
    return argument == kReportOption || argument.starts_with(kReportPrefix);
}

std::string TakeReportOption(int argc, const char* const* argv, int& i, std::optional<std::string>& file)
{
    if (file) {
        return "option --report given twice";
    }
    const std::string_view argument = argv[i];
    if (argument.starts_with(kReportPrefix)) {
        file = std::string(argument.substr(kReportPrefix.size()));
    } else if (i + 1 < argc) {
        file = std::string(argv[++i]);
    }
    return file && !file->empty() ? std::string() : "option --report needs a value";
}

}  // namespace launch
