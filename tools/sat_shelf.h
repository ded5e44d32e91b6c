// hdvx-sat --each DEVICE... and --all: HDVX's automatic mode on many disks at
// once, one child hdvx-sat per disk, each holding its own disk.
#pragma once

#include <optional>

// The exit status of the shelf run; none when the command line asks for none.
std::optional<int> RunSatShelf(int argc, const char* const* argv);
