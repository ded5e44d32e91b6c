// The part of a launcher's command line that makes it a shelf run:
// "--each ITEM..." (machines or devices) or "--all", "--jobs N" and
// "--report FILE" for the combined report. Everything else before "--" is
// the launcher's own and goes to every child; what follows "--" is HDVX's.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace shelf {

inline constexpr const char* kEachOption = "--each";
inline constexpr const char* kAllOption = "--all";

struct ShelfCommand {
    bool all = false;
    std::vector<std::string> items;
    // 0: all at once.
    unsigned jobs = 0;
    std::optional<std::string> reportFile;
    // The launcher's own options, in their order.
    std::vector<std::string> launcherOptions;
    std::vector<std::string> hdvxArguments;
};

struct ShelfParse {
    // None when the command line asks for no shelf run.
    std::optional<ShelfCommand> command;
    // Empty on success, else a message naming the option.
    std::string error;
};

// argv[0] is the launcher's name and is skipped. allowAll: the launcher
// can find its drives itself.
ShelfParse ParseShelfCommand(int argc, const char* const* argv, bool allowAll);

// "-- S C" asks for the COMPREHENSIVE TEST after the QUICK TEST.
bool AsksComprehensive(const std::vector<std::string>& hdvxArguments);

// The message for an HDVX part that is not the automatic mode; empty when it
// is. An empty HDVX part becomes "S".
std::string AutomaticModeError(std::vector<std::string>& hdvxArguments);

// The option lines of the launchers' usage texts.
std::string ShelfUsage(bool allowAll, const std::string& itemName);

}  // namespace shelf
