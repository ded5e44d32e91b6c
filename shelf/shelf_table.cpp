/*
 * Turns drive rows into lines of text through a list of columns, each pairing a title and a width
 * with a function that makes its cell. FormatTable has FittingColumns settle the widths once, then
 * sends the header and the drives through JoinCells, so that they line up. Cells carry a glyph
 * count beside their bytes, because padding by bytes would misplace what follows a multi-byte
 * character. StartLine, EndLine and StatusSummary build single lines from the same rows without
 * the columns. No state is kept between calls, and the current time comes in as an argument.
 */
#include "shelf/shelf_table.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>

#include "consoles/cp437.h"

namespace shelf {

namespace {

using Clock = std::chrono::steady_clock;

// A cell's text and its width in glyphs (the text may be UTF-8).
struct Cell {
    std::string text;
    int glyphs = 0;
};

// Counts one byte as one glyph, so the text must be plain ASCII. It is not cut, whatever its
// length.
Cell AsciiCell(const std::string& text) { return {text, static_cast<int>(text.size())}; }

Cell Cp437Cell(const std::string& bytes, int width)
{
    Cell cell;
    for (const char byte : bytes) {
        // Each byte of code page 437 is one glyph, so counting bytes gives the width on screen
        // even where the UTF-8 text is longer.
        if (cell.glyphs == width) {
            break;
        }
        cell.text += consoles::Cp437ToUtf8(static_cast<uint8_t>(byte));
        ++cell.glyphs;
    }
    return cell;
}

// Long names keep their end, where by-id names carry the serial number.
Cell NameCell(const std::string& name, int width)
{
    const std::string printable = PrintableName(name);
    if (static_cast<int>(printable.size()) <= width) {
        return AsciiCell(printable);
    }
    // One glyph goes to the ellipsis (three bytes of UTF-8) and the rest to the end of the name:
    // at width 12 a 20-byte name keeps its last 11 bytes. The width must be at least 1, which
    // kMinNameWidth ensures.
    return {"\xE2\x80\xA6" + printable.substr(printable.size() - static_cast<std::size_t>(width - 1)),
            width};
}

struct Column {
    const char* title;
    int width;
    bool rightAligned;
    // Gets the column's final width so that a cell can cut itself; the name, model and serial
    // cells do.
    std::function<Cell(const DriveRow&, int width, Clock::time_point now)> cell;
};

const char* TestName(TestKind test)
{
    switch (test) {
    case TestKind::kQuick:
        return "QUICK";
    case TestKind::kComprehensive:
        return "COMP";
    case TestKind::kNone:
        break;
    }
    return "";
}

// The supervisor leaves the last progress in a row when its child ends, so without this check an
// ended drive would still show a phase.
bool ShowsProgress(const DriveRow& drive) { return drive.status == DriveStatus::kRunning; }

std::string StatusText(const DriveRow& drive)
{
    // A drive asked to stop stays kRunning until its child is reaped; the flag tells the two
    // apart.
    if (drive.status == DriveStatus::kRunning && drive.stopAsked) {
        return "stopping";
    }
    return StatusWord(drive.status);
}

Clock::duration Elapsed(const DriveRow& drive, Clock::time_point now)
{
    if (!drive.started) {
        return Clock::duration::zero();
    }
    // Runs on to now while there is no end time and stands still once there is one.
    return drive.ended.value_or(now) - *drive.started;
}

std::vector<Column> AllColumns()
{
    // The order matters: FittingColumns takes index 0 for the name and drops from index 1. The
    // name's width of 0 is filled in there.
    return {
        {"DRIVE", 0, false,
         [](const DriveRow& d, int w, Clock::time_point) { return NameCell(d.name, w); }},
        {"MODEL", 17, false,
         [](const DriveRow& d, int w, Clock::time_point) { return Cp437Cell(d.model, w); }},
        {"SERIAL", 12, false,
         [](const DriveRow& d, int w, Clock::time_point) { return Cp437Cell(d.serial, w); }},
        {"TEST", 5, false,
         [](const DriveRow& d, int, Clock::time_point) {
             return AsciiCell(ShowsProgress(d) ? TestName(d.progress.test) : "");
         }},
        {"PHASE", 17, false,
         [](const DriveRow& d, int, Clock::time_point) {
             return AsciiCell(ShowsProgress(d) ? d.progress.phase : "");
         }},
        {"PROG", 4, true,
         [](const DriveRow& d, int, Clock::time_point) {
             if (!ShowsProgress(d) || !d.progress.phasePercent) {
                 return AsciiCell("");
             }
             return AsciiCell(std::to_string(*d.progress.phasePercent) + "%");
         }},
        {"ELAPSED", 7, true,
         [](const DriveRow& d, int, Clock::time_point now) {
             return AsciiCell(d.started ? FormatElapsed(Elapsed(d, now)) : "");
         }},
        {"STATUS", 10, false,
         [](const DriveRow& d, int, Clock::time_point) { return AsciiCell(StatusText(d)); }},
        {"CODE", 6, false, [](const DriveRow& d, int, Clock::time_point) { return AsciiCell(d.code); }},
    };
}

constexpr int kMinNameWidth = 12;
constexpr int kDroppableColumns = 2;

int WidthOf(const std::vector<Column>& columns)
{
    // Starts at -1 because a space stands between columns but not after the last: widths 12 and 5
    // give -1 + 13 + 6 = 18.
    int width = -1;
    for (const Column& column : columns) {
        width += column.width + 1;
    }
    return width;
}

// With the name at its minimum of 12 the nine columns take 98, without the model 80, and without
// the serial 67. So a width of 80 loses the model and 79 loses both; below 67 nothing more is
// dropped and the lines are wider than asked.
std::vector<Column> FittingColumns(const std::vector<DriveRow>& drives, int width)
{
    std::vector<Column> columns = AllColumns();
    int longestName = static_cast<int>(std::string("DRIVE").size());
    for (const DriveRow& drive : drives) {
        // The raw byte count is the printed width, since PrintableName replaces byte for byte.
        longestName = std::max(longestName, static_cast<int>(drive.name.size()));
    }
    columns[0].width = kMinNameWidth;
    // The model goes first, then the serial: the column after the name.
    for (int dropped = 0; dropped < kDroppableColumns && WidthOf(columns) > width; ++dropped) {
        columns.erase(columns.begin() + 1);
    }
    // WidthOf already includes the name's minimum, so that is added back to the spare room: at
    // width 100 a long name may take 12 + 100 - 98 = 14. Negative room falls back to the minimum.
    columns[0].width =
        std::max(kMinNameWidth, std::min(longestName, kMinNameWidth + width - WidthOf(columns)));
    return columns;
}

std::string Padded(const Cell& cell, int width, bool rightAligned)
{
    // A negative difference would become a huge size, hence the max. An overlong cell gets no
    // padding and shifts the rest of its line.
    const std::string padding(static_cast<std::size_t>(std::max(0, width - cell.glyphs)), ' ');
    return rightAligned ? padding + cell.text : cell.text + padding;
}

std::string JoinCells(const std::vector<Column>& columns,
                      const std::function<Cell(const Column&)>& cellOf)
{
    std::string line;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) {
            line += ' ';
        }
        line += Padded(cellOf(columns[i]), columns[i].width, columns[i].rightAligned);
    }
    // Drops the blanks that padding leaves at the end, such as an empty CODE cell. A line of
    // blanks alone gives npos and becomes empty.
    const std::size_t end = line.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : line.substr(0, end + 1);
}

std::string CodeOrDetail(const DriveRow& drive)
{
    std::string text = StatusWord(drive.status);
    if (!drive.code.empty()) {
        text += " " + drive.code;
    }
    if (!drive.detail.empty()) {
        text += " (" + drive.detail + ")";
    }
    return text;
}

}  // namespace

TableText FormatTable(const std::vector<DriveRow>& drives, int width, Clock::time_point now)
{
    const std::vector<Column> columns = FittingColumns(drives, width);
    TableText table;
    table.header = JoinCells(columns, [](const Column& column) { return AsciiCell(column.title); });
    for (const DriveRow& drive : drives) {
        // Rows keep the order and number of the drives; TerminalDisplay::Show uses one index for
        // both.
        table.rows.push_back(JoinCells(
            columns, [&](const Column& column) { return column.cell(drive, column.width, now); }));
    }
    return table;
}

std::string StatusSummary(const std::vector<DriveRow>& drives)
{
    // Also the order in the summary. A status left out here would count in the total but not be
    // named.
    static constexpr std::array<DriveStatus, 7> kOrder = {
        DriveStatus::kWaiting,   DriveStatus::kRunning, DriveStatus::kPassed,  DriveStatus::kFailed,
        DriveStatus::kNotTested, DriveStatus::kStopped, DriveStatus::kCrashed,
    };
    std::string summary = std::to_string(drives.size()) + (drives.size() == 1 ? " drive" : " drives");
    // The colon comes before the first count only, so an empty list gives just "0 drives".
    const char* separator = ": ";
    for (const DriveStatus status : kOrder) {
        const auto count = std::count_if(drives.begin(), drives.end(), [status](const DriveRow& drive) {
            return drive.status == status;
        });
        if (count > 0) {
            summary += separator + std::to_string(count) + " " + StatusWord(status);
            separator = ", ";
        }
    }
    return summary;
}

std::string FormatElapsed(Clock::duration elapsed)
{
    // Fractions of a second are cut off. 3723 seconds give 1, 62 % 60 = 2 and 3, so "1:02:03"; 123
    // give "2:03".
    const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    char text[32];
    if (seconds >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                      seconds % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
    }
    return text;
}

std::string StartLine(const DriveRow& drive) { return PrintableName(drive.name) + ": started"; }

std::string EndLine(const DriveRow& drive, Clock::time_point now)
{
    std::string line = PrintableName(drive.name) + ": " + CodeOrDetail(drive);
    // A drive stopped while still waiting has no start time and gets no duration.
    if (drive.started) {
        line += " after " + FormatElapsed(Elapsed(drive, now));
    }
    return line;
}

std::string PrintableName(const std::string& name)
{
    std::string printable = name;
    for (char& byte : printable) {
        const auto code = static_cast<unsigned char>(byte);
        if (code < 0x20 || code > 0x7E) {
            byte = '?';
        }
    }
    return printable;
}

std::string Cp437Text(const std::string& bytes)
{
    return Cp437Cell(bytes, static_cast<int>(bytes.size())).text;
}

}  // namespace shelf
