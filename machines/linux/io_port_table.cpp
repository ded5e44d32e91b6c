#include "machines/linux/io_port_table.h"

#include <regex>
#include <sstream>

namespace linuxpc {

namespace {

constexpr int kIndentPerDepth = 2;

const std::regex& LinePattern()
{
    static const std::regex pattern(R"(^( *)([0-9a-fA-F]+)-([0-9a-fA-F]+) : (.*)$)");
    return pattern;
}

}  // namespace

std::vector<IoPortEntry> ParseIoPorts(const std::string& text)
{
    std::vector<IoPortEntry> entries;
    std::vector<int> open;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch match;
        if (!std::regex_match(line, match, LinePattern())) {
            continue;
        }
        IoPortEntry entry;
        entry.depth = static_cast<int>(match[1].length()) / kIndentPerDepth;
        entry.first = static_cast<uint32_t>(std::stoul(match[2].str(), nullptr, 16));
        entry.last = static_cast<uint32_t>(std::stoul(match[3].str(), nullptr, 16));
        entry.name = match[4].str();
        while (!open.empty() && entries[static_cast<std::size_t>(open.back())].depth >= entry.depth) {
            open.pop_back();
        }
        entry.parent = open.empty() ? -1 : open.back();
        open.push_back(static_cast<int>(entries.size()));
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool IsPciAddress(const std::string& name)
{
    static const std::regex pattern(R"(^[0-9a-fA-F]{4,}:[0-9a-fA-F]{2}:[0-9a-fA-F]{2}\.[0-7]$)");
    return std::regex_match(name, pattern);
}

}  // namespace linuxpc
