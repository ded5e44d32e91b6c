/*
 * Keeps two spellings of each drive status in one table, a word and a key, and tells ended states
 * from open ones.
 */
#include "shelf/drive_row.h"

#include <array>

namespace shelf {

namespace {

struct StatusNames {
    DriveStatus status;
    const char* word;
    const char* key;
};

// The rows must stand in the order of the enumerators, because NamesOf uses the status as an index
// and does not compare the status field.
constexpr std::array<StatusNames, 7> kStatusNames = {{
    {DriveStatus::kWaiting, "waiting", "waiting"},
    {DriveStatus::kRunning, "running", "running"},
    {DriveStatus::kPassed, "PASS", "passed"},
    {DriveStatus::kFailed, "FAIL", "failed"},
    {DriveStatus::kNotTested, "NOT TESTED", "not-tested"},
    {DriveStatus::kStopped, "STOPPED", "stopped"},
    {DriveStatus::kCrashed, "CRASHED", "crashed"},
}};

const StatusNames& NamesOf(DriveStatus status) { return kStatusNames[static_cast<std::size_t>(status)]; }

}  // namespace

bool IsEnded(DriveStatus status)
{
    // Counts by exclusion: a status added later is taken as ended unless it is named here.
    return status != DriveStatus::kWaiting && status != DriveStatus::kRunning;
}

const char* StatusWord(DriveStatus status) { return NamesOf(status).word; }

const char* StatusKey(DriveStatus status) { return NamesOf(status).key; }

}  // namespace shelf
