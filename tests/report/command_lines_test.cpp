// The command lines of hdvx's report options and of hdvx-record.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "report/record_options.h"
#include "report/reporting_arguments.h"

namespace {

// Calls a parser as main would, with a program name in front, on its own copy of the list. Unlike
// main's argv, the array has no null pointer after the last argument, so the parser has to go by
// the count.
template <typename Parse>
auto Parsed(Parse parse, std::vector<const char*> args)
{
    args.insert(args.begin(), "program");
    return parse(static_cast<int>(args.size()), args.data());
}

report::ReportingArguments Split(std::vector<const char*> args)
{
    return Parsed(report::SplitReportingArguments, std::move(args));
}

report::RecordOptionsParse Record(std::vector<const char*> args)
{
    return Parsed(report::ParseRecordOptions, std::move(args));
}

TEST(SplitReportingArguments, LeadingReportOptionsThenHdvxsOwn)
{
    // Report options count only in front. The first argument that is not one of them ends the
    // search, and it and everything after it go to HDVX untouched; a "--" ends it too but is
    // itself dropped. So {"--", "--quiet"} passes --quiet on and leaves quiet false.
    const struct {
        std::vector<const char*> args;
        std::optional<std::string> report;
        bool quiet;
        std::vector<std::string> hdvx;
    } cases[] = {
        {{"S", "C"}, std::nullopt, false, {"S", "C"}},
        {{}, std::nullopt, false, {}},
        {{"--report", "r.json", "S"}, "r.json", false, {"S"}},
        {{"--quiet", "--report=r.json", "--", "S", "Q"}, "r.json", true, {"S", "Q"}},
        // What HDVX judges stays HDVX's: a bad argument is its parameter error.
        {{"--bogus", "--quiet"}, std::nullopt, false, {"--bogus", "--quiet"}},
        {{"S", "--report", "r.json"}, std::nullopt, false, {"S", "--report", "r.json"}},
        {{"--", "--quiet"}, std::nullopt, false, {"--quiet"}},
    };
    for (const auto& c : cases) {
        const report::ReportingArguments split = Split(c.args);
        EXPECT_EQ(split.error, "");
        EXPECT_EQ(split.options.reportFile, c.report);
        EXPECT_EQ(split.options.quiet, c.quiet);
        EXPECT_EQ(split.hdvxArguments, c.hdvx);
    }
    // These two are mistakes in the report options themselves, so they are told here and not left
    // to HDVX.
    EXPECT_EQ(Split({"--report"}).error, "option --report needs a value");
    EXPECT_EQ(Split({"--report", "a", "--report", "b"}).error, "option --report given twice");
}

TEST(RecordOptions, OneSourceAndItsOptions)
{
    // Fields an option does not set keep their defaults: machine "default", position 0, no JSON,
    // and an empty path for --ports, which names no file. Options may stand before or after the
    // source, and 15 is the highest position.
    const struct {
        std::vector<const char*> args;
        report::RecordSource source;
        std::string path;
        std::string machine;
        uint8_t position;
        bool json;
    } cases[] = {
        {{"/dev/sda"}, report::RecordSource::kPassThrough, "/dev/sda", "default", 0, false},
        {{"--json", "/dev/sg2"}, report::RecordSource::kPassThrough, "/dev/sg2", "default", 0, true},
        {{"--ports", "--position", "2"}, report::RecordSource::kPorts, "", "default", 2, false},
        {{"--state", "s.json", "--machine", "clean", "--position", "15"},
         report::RecordSource::kState,
         "s.json",
         "clean",
         15,
         false},
        {{"--raw", "page.bin", "--json"}, report::RecordSource::kRaw, "page.bin", "default", 0, true},
    };
    for (const auto& c : cases) {
        const report::RecordOptionsParse parse = Record(c.args);
        // Printing the first argument on failure needs a case to have one; the empty list is
        // tested with the usage errors instead.
        ASSERT_EQ(parse.error, "") << c.args[0];
        EXPECT_EQ(parse.options.source, c.source);
        EXPECT_EQ(parse.options.path, c.path);
        EXPECT_EQ(parse.options.machine, c.machine);
        EXPECT_EQ(parse.options.position, c.position);
        EXPECT_EQ(parse.options.json, c.json);
    }
}

TEST(RecordOptions, UsageErrorsAreNamed)
{
    // Each error text is searched for as a part of the message, so a case may give just its
    // beginning, as the one for position "x" does.
    const struct {
        std::vector<const char*> args;
        const char* error;
    } cases[] = {
        {{}, "no source"},
        {{"/dev/sda", "--ports"}, "more than one source"},
        {{"--state", "a", "--raw", "b"}, "more than one source"},
        {{"--state"}, "option --state needs a value"},
        {{"--position", "16", "--ports"},
         "option --position: expected a drive position from 0 to 15, not 16"},
        {{"--position", "x", "--ports"}, "option --position"},
        {{"--ports", "--machine", "clean"}, "option --machine needs --state FILE"},
        {{"--raw", "f", "--position", "1"}, "option --position does not apply to --raw"},
        {{"--write", "/dev/sda"}, "unknown option --write"},
    };
    for (const auto& c : cases) {
        // A message that lacks the text is printed next to the one expected.
        EXPECT_NE(Record(c.args).error.find(c.error), std::string::npos)
            << c.error << ": " << Record(c.args).error;
    }
    // Help and version are accepted without a source, although an empty command line is refused
    // with "no source".
    EXPECT_TRUE(Record({"--help"}).options.help);
    EXPECT_EQ(Record({"--help"}).error, "");
    EXPECT_TRUE(Record({"-h"}).options.help);
    EXPECT_TRUE(Record({"--version"}).options.version);
    EXPECT_EQ(Record({"--version"}).error, "") << "no source is needed to name the version";
}

}  // namespace
