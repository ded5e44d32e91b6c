// What every launcher answers to --version, and the one command line that
// asks a launcher without options of its own (hdvx) for its help.
#pragma once

#include <string>
#include <string_view>

namespace launch {

enum class InfoRequest { None, Help, Version };

// "PROGRAM (HDVX) VERSION" and the tool's name, one line each.
std::string VersionText(std::string_view program);

// Help or Version when the only argument is -h, --help or --version; None
// for every other command line, which then belongs to HDVX.
InfoRequest SoleInfoRequest(int argc, const char* const* argv);

}  // namespace launch
