// The --report FILE option as every launcher takes it: "--report FILE" or
// "--report=FILE", once.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace launch {

bool IsReportOption(std::string_view argument);

// Takes the option at argv[i] (and its value, advancing i) into file. Empty,
// or what is wrong: given twice, or without a value.
std::string TakeReportOption(int argc, const char* const* argv, int& i,
                             std::optional<std::string>& file);

}  // namespace launch
