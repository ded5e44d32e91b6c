// Where a shelf run shows its drives: a live table on a terminal, or one line
// per drive when it starts and when it ends. Both end with the final table on
// standard output.
#pragma once

#include <chrono>
#include <vector>

#include "shelf/drive_row.h"

namespace shelf {

class ShelfDisplay {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~ShelfDisplay() = default;
    virtual void Started(const DriveRow& drive) = 0;
    virtual void Ended(const DriveRow& drive, TimePoint now) = 0;
    // Called at least once a second and after every change.
    virtual void Show(const std::vector<DriveRow>& drives, TimePoint now, bool stopping) = 0;
    // A descriptor to poll for the user's keys, or -1.
    virtual int InputFd() const { return -1; }
    virtual void TakeInput() {}
    virtual void Resize() {}
    // Gives the terminal back and writes the final table.
    virtual void Close(const std::vector<DriveRow>& drives, TimePoint now) = 0;
};

// The final table and its summary as text lines, the width of a terminal or
// wide enough for every column.
void PrintFinalTable(const std::vector<DriveRow>& drives, std::chrono::steady_clock::time_point now,
                     int width);

}  // namespace shelf
