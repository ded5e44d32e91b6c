// The table of a shelf run as lines of text: one header, one line per drive,
// columns that fit the width given (the model goes first when it is narrow,
// then the serial), and a summary of the statuses. Text a drive or a user
// sent is shown as glyphs: code page 437 for the drive's words, '?' for any
// byte of a name that is not printable ASCII.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "shelf/drive_row.h"

namespace shelf {

struct TableText {
    std::string header;
    std::vector<std::string> rows;
};

TableText FormatTable(const std::vector<DriveRow>& drives, int width,
                      std::chrono::steady_clock::time_point now);

// "16 drives: 2 running, 12 PASS, 1 FAIL, 1 NOT TESTED".
std::string StatusSummary(const std::vector<DriveRow>& drives);

// "1:02:03" or "2:03".
std::string FormatElapsed(std::chrono::steady_clock::duration elapsed);

// The row's line without a terminal: "NAME: PASS B00052 in 0:42".
std::string EndLine(const DriveRow& drive, std::chrono::steady_clock::time_point now);
std::string StartLine(const DriveRow& drive);

// A name's bytes with everything but printable ASCII shown as '?'.
std::string PrintableName(const std::string& name);
// Code page 437 bytes as their UTF-8 glyphs.
std::string Cp437Text(const std::string& bytes);

}  // namespace shelf
