// The files a launcher reads for its user (a machine description, a state
// file, a key script): read whole, but never more than kMaxInputFileBytes,
// and never from something that is not a file.
#pragma once

#include <cstddef>
#include <string>

namespace launch {

// Far above the largest sane input (a machine of many drives with full log
// pages is well under 1 MiB), low enough that parsing stays within memory.
inline constexpr std::size_t kMaxInputFileBytes = std::size_t{8} << 20;

struct InputFile {
    bool missing = false;
    std::string text;
    // Empty on success, else why the file cannot be read, naming it.
    std::string error;
};

// A regular file or a pipe (as in --machine <(...)); a directory, a device
// or a socket is refused unopened, a file larger than the limit unread.
InputFile ReadInputFile(const std::string& path);

}  // namespace launch
