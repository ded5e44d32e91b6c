// A launcher's shelf run from start to end: the checks before it (HDVX's
// automatic mode, a writable report), the children's command lines, the live
// table or the lines, the combined report and the exit status.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shelf/shelf_command.h"
#include "shelf/shelf_report.h"

namespace shelf {

struct ShelfDrive {
    // As the user gave it, and as the table names it.
    std::string given;
    std::string name;
    // The launcher's options that choose this drive in a child ("--machine
    // NAME", or a device path).
    std::vector<std::string> options;
};

struct ShelfLaunch {
    std::string launcher;
    std::vector<ShelfDrive> drives;
    std::vector<SkippedDevice> skipped;
    // Options every child gets before its own (e.g. --headless).
    std::vector<std::string> childOptions;
    // The children write their own report when given "--report FILE".
    bool childReports = false;
};

// Runs the drives and returns the exit status of the shelf run.
int RunShelf(const ShelfCommand& command, const ShelfLaunch& launch);

}  // namespace shelf
