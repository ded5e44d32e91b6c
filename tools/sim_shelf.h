// hdvx-sim --each MACHINE...: HDVX's automatic mode on many simulated PCs at
// once, one child hdvx-sim per machine.
#pragma once

#include <optional>

// The exit status of the shelf run; none when the command line asks for none.
std::optional<int> RunSimShelf(int argc, const char* const* argv);
