// Files the programs under test write, read back whole.
#pragma once

#include <string>
#include <vector>

namespace support {

// Empty when the file is missing.
std::string ReadFile(const std::string& path);
std::vector<std::string> Lines(const std::string& text);

}  // namespace support
