/*
 * Writes the closing table of a shelf run to standard output: header, rows, summary, then
 * explanations for some drives.
 */
#include "shelf/shelf_display.h"

#include <cstdio>

#include "shelf/shelf_table.h"

namespace shelf {

void PrintFinalTable(const std::vector<DriveRow>& drives, std::chrono::steady_clock::time_point now,
                     int width)
{
    const TableText table = FormatTable(drives, width, now);
    std::printf("\n%s\n", table.header.c_str());
    for (const std::string& row : table.rows) {
        std::printf("%s\n", row.c_str());
    }
    std::printf("%s\n", StatusSummary(drives).c_str());
    // Drives that neither passed nor failed get their end line again below the table, provided
    // there is a detail to explain them.
    for (const DriveRow& drive : drives) {
        if (!drive.detail.empty() && drive.status != DriveStatus::kPassed &&
            drive.status != DriveStatus::kFailed) {
            std::printf("%s\n", EndLine(drive, now).c_str());
        }
    }
    std::fflush(stdout);
}

}  // namespace shelf
