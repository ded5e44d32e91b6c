// What the supervisor takes from a child's own report (docs/report-format.md)
// for its row: drive 0's model and serial, and the result code that stands
// last, check characters included.
#pragma once

#include <string>

namespace shelf {

struct ChildReportFacts {
    std::string model;
    std::string serial;
    // Empty when no test recorded a code (an abort, no drive).
    std::string code;
};

// Empty facts for a report that is missing or not the format.
ChildReportFacts ReadChildReport(const std::string& text);

}  // namespace shelf
