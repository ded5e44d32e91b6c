#include "shelf/drive_row.h"

namespace shelf {

bool IsEnded(DriveStatus status) { return status != DriveStatus::kWaiting && status != DriveStatus::kRunning; }

const char* StatusWord(DriveStatus status)
{
    switch (status) {
    case DriveStatus::kWaiting:
        return "waiting";
    case DriveStatus::kRunning:
        return "running";
    case DriveStatus::kPassed:
        return "PASS";
    case DriveStatus::kFailed:
        return "FAIL";
    case DriveStatus::kNotTested:
        return "NOT TESTED";
    case DriveStatus::kStopped:
        return "STOPPED";
    case DriveStatus::kCrashed:
        return "CRASHED";
    }
    return "";
}

}  // namespace shelf
