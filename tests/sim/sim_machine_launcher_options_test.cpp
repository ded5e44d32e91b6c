/*
 * Checks how the launcher's command line is turned into options or an error message. The tests
 * pass their arguments through one helper that supplies the program name, then look at the parsed
 * options, or at the error for input that must be refused. The launcher's own options come first;
 * what follows a bare "--" is handed on to HDVX unread.
 */
#include <gtest/gtest.h>

#include <vector>

#include "machines/sim/launcher_options.h"

namespace {

// Inserts the program name because the parser receives a main-style argument list whose first
// entry is not an option. The vector is taken by value, so the insertion leaves the tables of the
// callers unchanged, and an empty list still gives an argument count of 1.
sim::LauncherParse Parse(std::vector<const char*> args)
{
    args.insert(args.begin(), "hdvx-sim");
    return sim::ParseLauncherOptions(static_cast<int>(args.size()), args.data());
}

TEST(LauncherOptions, MachineOptionsThenHdvxArguments)
{
    // Mixes "--option value" with "--option=value". The second "--machine" stands after "--", so
    // it must arrive as a plain HDVX argument and neither repeat the option nor ask for a value.
    const sim::LauncherParse parse =
        Parse({"--machine", "hung", "--headless", "--keys=ENTER ESC", "--screen", "s.txt", "--trace",
               "t.txt", "--state", "st.json", "--", "S", "--machine"});
    ASSERT_TRUE(parse.error.empty()) << parse.error;
    const sim::LauncherOptions& o = parse.options;
    EXPECT_EQ(o.machine, "hung");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.keys, "ENTER ESC");
    EXPECT_EQ(o.screenFile, "s.txt");
    EXPECT_EQ(o.traceFile, "t.txt");
    EXPECT_EQ(o.stateFile, "st.json");
    EXPECT_EQ(o.hdvxArguments, (std::vector<std::string>{"S", "--machine"}));
}

TEST(LauncherOptions, SpeedAndScreenAtCommandTakeNumbers)
{
    // The speeds include fractions and values as far apart as 0.01 and 1000000. The command number
    // 18446744073709551615 is the largest that 64 bits hold, so parsing must not pass through a
    // narrower or signed type.
    const struct {
        std::vector<const char*> args;
        double speed;
        uint64_t command;
    } cases[] = {
        {{"--speed", "10", "--screen", "s.txt", "--screen-at-command", "2500"}, 10.0, 2500},
        {{"--speed=0.5", "--screen=s.txt", "--screen-at-command=1"}, 0.5, 1},
        {{"--speed", "0.01", "--screen", "s.txt", "--screen-at-command", "18446744073709551615"},
         0.01,
         18446744073709551615u},
        {{"--speed", "1000000", "--screen", "s.txt", "--screen-at-command", "7"}, 1000000.0, 7},
    };
    for (const auto& c : cases) {
        const sim::LauncherParse parse = Parse(c.args);
        ASSERT_TRUE(parse.error.empty()) << parse.error;
        // Exact comparison is intended: the text must convert to the same double as the literal in
        // the table, also for 0.01, which has no exact binary form.
        EXPECT_EQ(parse.options.speed, c.speed);
        EXPECT_EQ(parse.options.screenAtCommand, c.command);
    }
}

TEST(LauncherOptions, SpeedMaxLeavesTheRunUnpaced)
{
    // The first element spells out its type because the loop could not deduce one from nested
    // braces alone.
    for (const std::vector<const char*>& args :
         {std::vector<const char*>{"--speed", "max"}, {"--speed=max"}}) {
        const sim::LauncherParse parse = Parse(args);
        ASSERT_TRUE(parse.error.empty()) << parse.error;
        // "max" sets a flag of its own and leaves the speed unset, so code that uses the options
        // has to look at both.
        EXPECT_TRUE(parse.options.unpaced);
        EXPECT_FALSE(parse.options.speed);
    }
}

TEST(LauncherOptions, HelpAndVersionAsk)
{
    EXPECT_TRUE(Parse({"-h"}).options.help);
    EXPECT_TRUE(Parse({"--help"}).options.help);
    EXPECT_TRUE(Parse({"--version"}).options.version);
    EXPECT_FALSE(Parse({"--", "--version"}).options.version) << "HDVX's own arguments";
}

TEST(LauncherOptions, ReportFileAndQuiet)
{
    const sim::LauncherParse parse = Parse({"--report", "r.json", "--quiet", "--", "S"});
    ASSERT_TRUE(parse.error.empty()) << parse.error;
    EXPECT_EQ(parse.options.reportFile, "r.json");
    EXPECT_TRUE(parse.options.quiet);
    EXPECT_EQ(Parse({"--report=x.json"}).options.reportFile, "x.json");
    EXPECT_FALSE(Parse({}).options.reportFile);
    EXPECT_FALSE(Parse({}).options.quiet) << "the verdict line is written by default";
}

// An empty command line is valid. Options that were not given stay unset instead of holding a
// made-up value, apart from the machine, which falls back to a name.
TEST(LauncherOptions, DefaultsWithoutOptions)
{
    const sim::LauncherParse parse = Parse({});
    ASSERT_TRUE(parse.error.empty());
    EXPECT_EQ(parse.options.machine, "default");
    EXPECT_FALSE(parse.options.headless);
    EXPECT_FALSE(parse.options.keys);
    EXPECT_FALSE(parse.options.speed) << "the run's default pace";
    EXPECT_FALSE(parse.options.unpaced);
    EXPECT_FALSE(parse.options.screenAtCommand);
    EXPECT_TRUE(parse.options.hdvxArguments.empty());
}

TEST(LauncherOptions, BadOptionsAreNamed)
{
    // Pairs bad input with text the error must contain. A repeated option is refused even if its
    // two spellings differ, as in "--speed 2 --speed=3". Of two options that exclude each other,
    // the second is named. "1e3" is refused for its notation, as 1000 itself lies between accepted
    // speeds, while 2000000 is refused for its size. "--screen-at-command" counts from 1 and
    // depends on "--screen".
    const struct {
        std::vector<const char*> args;
        const char* named;
    } cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--machine"}, "--machine"},
        {{"--screen", ""}, "--screen"},
        {{"--trace", "a", "--trace", "b"}, "--trace"},
        {{"--headless=yes"}, "--headless"},
        {{"S"}, "S"},
        {{"--keys", "ENTER", "--key-file", "k.txt"}, "--key-file"},
        {{"-x"}, "-x"},
        {{"--speed", "0"}, "--speed"},
        {{"--speed", "-1"}, "--speed"},
        {{"--speed", "fast"}, "--speed"},
        {{"--speed", "1e3"}, "--speed"},
        {{"--speed", "inf"}, "--speed"},
        {{"--speed", "2000000"}, "--speed"},
        {{"--speed", "2", "--speed=3"}, "--speed"},
        {{"--speed", "max", "--speed", "2"}, "--speed"},
        {{"--speed", "maximum"}, "--speed"},
        {{"--screen", "s.txt", "--screen-at-command", "0"}, "--screen-at-command"},
        {{"--screen", "s.txt", "--screen-at-command", "12x"}, "--screen-at-command"},
        {{"--screen-at-command", "100"}, "--screen-at-command needs --screen"},
        {{"--report"}, "--report"},
        {{"--report", "a", "--report", "b"}, "--report"},
        {{"--quiet=no"}, "--quiet"},
    };
    for (const auto& c : cases) {
        const sim::LauncherParse parse = Parse(c.args);
        // An accepted option leaves the error empty, which contains no name, so this one check
        // also catches bad input that was let through.
        EXPECT_NE(parse.error.find(c.named), std::string::npos) << c.named << ": " << parse.error;
    }
}

}  // namespace
