// The combined report of a shelf run (docs/shelf-report.md): the run, one
// entry per drive with its child's own report nested whole, and the devices
// that were skipped with the reason.
#pragma once

#include <string>
#include <vector>

#include "shelf/supervisor.h"

namespace shelf {

struct SkippedDevice {
    std::string device;
    std::string reason;
};

struct ShelfRunFacts {
    std::string launcher;
    std::vector<std::string> hdvxArguments;
    // Seconds since 1970, from the calendar clock.
    long long started = 0;
    long long ended = 0;
    bool stopped = false;
    int exitStatus = 0;
};

std::string ShelfReportJson(const ShelfRunFacts& run, const std::vector<DriveResult>& results,
                            const std::vector<SkippedDevice>& skipped);

}  // namespace shelf
