// One drive of a shelf run, as the table shows it and the report keeps it.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "shelf/screen_progress.h"

namespace shelf {

enum class DriveStatus : uint8_t {
    kWaiting,
    kRunning,
    kPassed,
    kFailed,
    kNotTested,
    kStopped,
    kCrashed
};

struct DriveRow {
    // As the user named it, and as the output names it.
    std::string given;
    std::string name;
    // Code page 437 bytes, from the child's screen or its report.
    std::string model;
    std::string serial;
    ScreenProgress progress;
    DriveStatus status = DriveStatus::kWaiting;
    // The result code (A10152) or its four digits when no report gives the
    // check characters; empty when no test ended.
    std::string code;
    // Why the status, in words: "exit 240: drive 0 cannot be used".
    std::string detail;
    std::optional<int> exitCode;
    int signal = 0;
    // Asked to stop by the supervisor.
    bool stopAsked = false;
    std::optional<std::chrono::steady_clock::time_point> started;
    std::optional<std::chrono::steady_clock::time_point> ended;
    // What the child wrote on its standard output and error.
    std::string messages;
};

bool IsEnded(DriveStatus status);
// As the table shows it ("NOT TESTED") and as the report keeps it ("not-tested").
const char* StatusWord(DriveStatus status);
const char* StatusKey(DriveStatus status);

}  // namespace shelf
