#include <gtest/gtest.h>

#include <vector>

#include "machines/sim/launcher_options.h"

namespace {

sim::LauncherParse Parse(std::vector<const char*> args)
{
    args.insert(args.begin(), "hdvx-sim");
    return sim::ParseLauncherOptions(static_cast<int>(args.size()), args.data());
}

TEST(LauncherOptions, MachineOptionsThenHdvxArguments)
{
    const sim::LauncherParse parse = Parse({"--machine", "hung", "--headless", "--keys=ENTER ESC",
                                            "--screen", "s.txt", "--trace", "t.txt", "--state",
                                            "st.json", "--", "S", "--machine"});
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

TEST(LauncherOptions, DefaultsWithoutOptions)
{
    const sim::LauncherParse parse = Parse({});
    ASSERT_TRUE(parse.error.empty());
    EXPECT_EQ(parse.options.machine, "default");
    EXPECT_FALSE(parse.options.headless);
    EXPECT_FALSE(parse.options.keys);
    EXPECT_TRUE(parse.options.hdvxArguments.empty());
}

TEST(LauncherOptions, BadOptionsAreNamed)
{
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
        {{"-h"}, "-h"},
    };
    for (const auto& c : cases) {
        const sim::LauncherParse parse = Parse(c.args);
        EXPECT_NE(parse.error.find(c.named), std::string::npos) << c.named << ": " << parse.error;
    }
}

}  // namespace
