#include "shelf/line_display.h"

#include <cstdio>

#include "shelf/shelf_table.h"

namespace shelf {

namespace {

// Wide enough for every column and a long by-id name.
constexpr int kLogWidth = 160;

}  // namespace

void LineDisplay::Started(const DriveRow& drive)
{
    std::printf("%s\n", StartLine(drive).c_str());
    std::fflush(stdout);
}

void LineDisplay::Ended(const DriveRow& drive, TimePoint now)
{
    std::printf("%s\n", EndLine(drive, now).c_str());
    std::fflush(stdout);
}

void LineDisplay::Close(const std::vector<DriveRow>& drives, TimePoint now)
{
    PrintFinalTable(drives, now, kLogWidth);
}

}  // namespace shelf
