/*
 * Builds the version text and recognises a command line that asks for nothing but help or the
 * version.
 */
#include "launch/program_info.h"

#include "launch/version.h"

namespace launch {

std::string VersionText(std::string_view program)
{
    return std::string(program) + " (HDVX) " + kVersion + "\n" + kToolName + "\n";
}

InfoRequest SoleInfoRequest(int argc, const char* const* argv)
{
    // The program's name counts too, so 2 means one argument; --help beside another word gives
    // None.
    if (argc != 2) {
        return InfoRequest::None;
    }
    const std::string_view argument = argv[1];
    if (argument == "-h" || argument == "--help") {
        return InfoRequest::Help;
    }
    if (argument == "--version") {
        return InfoRequest::Version;
    }
    return InfoRequest::None;
}

}  // namespace launch
