// How every launcher reads an option's value: "--name VALUE" or
// "--name=VALUE", never empty.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace launch {

// A command-line word cut at its first '=': the option's name, and the
// value written into the word itself, if any.
struct OptionWord {
    std::string_view name;
    std::optional<std::string_view> inlineValue;
};

OptionWord SplitOptionWord(std::string_view word);

// The value of the option at argv[index]: its inline value, or else the next
// word (index moves onto it). Empty when there is none, or it is empty.
std::string TakeOptionValue(const OptionWord& option, int argc, const char* const* argv, int& index);

// What a launcher says of an option given without its value.
std::string MissingValueError(std::string_view name);

}  // namespace launch
