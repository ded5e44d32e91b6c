/*
 * Checks which command lines ask only for help or the version: the word must be the sole argument
 * and match exactly, case included, or the request is None. The wording of the version text is
 * checked too.
 */
#include <gtest/gtest.h>

#include <vector>

#include "launch/program_info.h"
#include "launch/version.h"

namespace {

launch::InfoRequest Request(std::vector<const char*> args)
{
    // The program name goes in front as argv[0], so {"-h"} arrives with an argc of 2.
    args.insert(args.begin(), "hdvx");
    return launch::SoleInfoRequest(static_cast<int>(args.size()), args.data());
}

TEST(ProgramInfo, OnlyASoleHelpOrVersionArgumentIsTheLaunchers)
{
    const struct {
        std::vector<const char*> args;
        launch::InfoRequest request;
    } cases[] = {
        {{"-h"}, launch::InfoRequest::Help},
        {{"--help"}, launch::InfoRequest::Help},
        {{"--version"}, launch::InfoRequest::Version},
        {{}, launch::InfoRequest::None},
        {{"S"}, launch::InfoRequest::None},
        {{"--help", "S"}, launch::InfoRequest::None},
        {{"S", "--version"}, launch::InfoRequest::None},
        {{"-H"}, launch::InfoRequest::None},
        {{"--versions"}, launch::InfoRequest::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Request(c.args), c.request) << (c.args.empty() ? "" : c.args[0]);
    }
}

TEST(ProgramInfo, VersionNamesProgramToolAndTheProjectVersion)
{
    EXPECT_EQ(launch::VersionText("hdvx-sat"), std::string("hdvx-sat (HDVX) ") + launch::kVersion +
                                                   "\nKorvane ATA Hard Disk Drive Diagnostic Tool\n");
    // The comparison above would also hold with an empty version, so that is ruled out here.
    EXPECT_STRNE(launch::kVersion, "");
}

}  // namespace
