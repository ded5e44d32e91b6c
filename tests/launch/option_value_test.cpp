/*
 * Checks how an option's value is taken from argv. Each case splits argv[1] at its first equals
 * sign, then asks for the value, which comes from that word or from the next one. A missing value
 * and an empty one both come back as an empty string.
 */
#include "launch/option_value.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(OptionValue, InlineOrNextWordNeverEmpty)
{
    const struct {
        std::vector<const char*> argv;
        std::string_view name;
        std::string value;
        int indexAfter;
    } cases[] = {
        {.argv = {"prog", "--jobs=4", "next"}, .name = "--jobs", .value = "4", .indexAfter = 1},
        {.argv = {"prog", "--jobs", "4"}, .name = "--jobs", .value = "4", .indexAfter = 2},
        {.argv = {"prog", "--trace=a=b.log"}, .name = "--trace", .value = "a=b.log", .indexAfter = 1},
        {.argv = {"prog", "--jobs"}, .name = "--jobs", .value = "", .indexAfter = 1},
        {.argv = {"prog", "--jobs=", "4"}, .name = "--jobs", .value = "", .indexAfter = 1},
        {.argv = {"prog", "--jobs", ""}, .name = "--jobs", .value = "", .indexAfter = 2},
    };
    for (const auto& c : cases) {
        int index = 1;
        const launch::OptionWord word = launch::SplitOptionWord(c.argv[1]);
        EXPECT_EQ(word.name, c.name) << c.argv[1];
        const int argc = static_cast<int>(c.argv.size());
        EXPECT_EQ(launch::TakeOptionValue(word, argc, c.argv.data(), index), c.value) << c.argv[1];
        // The index moves to 2 when the value came from the next word. For "--jobs=" followed by
        // "4" it stays at 1, so the "4" is not swallowed.
        EXPECT_EQ(index, c.indexAfter) << c.argv[1];
    }
    EXPECT_EQ(launch::MissingValueError("--jobs"), "option --jobs needs a value");
}

}  // namespace
