// The files a launcher writes for its user (a drive state, a screen, a
// report): checked before the run so that a bad path costs nothing, and
// replaced whole, so that a reader never finds half a file.
#pragma once

#include <string>
#include <string_view>

namespace launch {

// Empty when a file can be created or replaced at path, else why not. The
// check creates and removes a file beside it: only that proves the right.
std::string CheckWritable(const std::string& path);

// Writes text to a new file beside path and renames it over path, so that
// path holds the old contents or all the new ones. Empty on success, else
// why it failed; path is then untouched and nothing is left beside it.
std::string WriteAtomically(const std::string& path, std::string_view text);

}  // namespace launch
