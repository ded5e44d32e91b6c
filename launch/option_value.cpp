/*
 * Cuts an option word into name and value, and fetches the value from the next word if need be.
 */
#include "launch/option_value.h"

namespace launch {

OptionWord SplitOptionWord(std::string_view word)
{
    // Later equals signs belong to the value: --report=a=b yields a=b.
    const std::size_t equals = word.find('=');
    if (equals == std::string_view::npos) {
        return {word, std::nullopt};
    }
    return {word.substr(0, equals), word.substr(equals + 1)};
}

std::string TakeOptionValue(const OptionWord& option, int argc, const char* const* argv, int& index)
{
    // An inline value counts even when empty, so --report= does not swallow the next word.
    if (option.inlineValue) {
        return std::string(*option.inlineValue);
    }
    if (index + 1 < argc) {
        return argv[++index];
    }
    return {};
}

std::string MissingValueError(std::string_view name)
{
    return "option " + std::string(name) + " needs a value";
}

}  // namespace launch
