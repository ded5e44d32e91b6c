/*
 * Reads a text buffer as a person would read the screen, by fixed rows, columns and colours.
 * ReadScreenProgress takes the test from the title row first, because that decides whether the
 * header and phase are read at all and which row holds the bar. The phase comes from the
 * highlighted label, matched against kPhases, and the percentage from counting painted cells in
 * that phase's part of the bar. No state is kept between frames.
 */
#include "shelf/screen_progress.h"

#include <array>
#include <string_view>

#include "consoles/screen_dump.h"
#include "diagnostics/test_screen.h"
#include "platform/platform.h"

namespace shelf {

namespace {

// Attributes the test screens use: a running item's label, a painted cell.
constexpr uint8_t kRunningLabel = 0xAF;
constexpr uint8_t kPaintedCell = 0x99;

constexpr int kTitleRow = 10;
constexpr int kFirstItemRow = 11;
constexpr int kLastItemRow = 17;
constexpr int kLabelColumn = 18;
constexpr int kModelRow = 7;
constexpr int kModelColumn = 55;
constexpr int kModelWidth = 20;
constexpr int kSerialRow = 8;
constexpr int kSerialColumn = 27;
constexpr int kSerialWidth = 13;

struct PhaseShare {
    std::string_view labelStart;
    std::string_view shortName;
    // First column and number of cells of the phase's share; 0 cells: none.
    int firstColumn;
    int cells;
};

// Matched by the start of the label, so text after it on the screen does no harm. Entries with 0
// cells give a phase name but no percentage.
constexpr std::array<PhaseShare, 7> kPhases = {{
    {"Pre-SMART Check", "Pre-SMART Check", 0, 0},
    {"Buffer Write/Read Test", "Buffer Write/Read", diag::kBufferFirstColumn, diag::kCellsPerQuickPhase},
    {"Media Scan for Outer Area", "Outer Area Scan", diag::kOuterFirstColumn, diag::kCellsPerQuickPhase},
    {"Media Scan for Inner Area", "Inner Area Scan", diag::kInnerFirstColumn, diag::kCellsPerQuickPhase},
    // The seek half and the read half share one item.
    {"Fundamental Seek Test", "Seek and Read", diag::kSeekFirstColumn, 2 * diag::kCellsPerQuickPhase},
    {"Post-SMART Check", "Post-SMART Check", 0, 0},
    {"Media Scan for All Area", "All Area Scan", diag::kAllAreaFirstColumn, diag::kCellsOfAllArea},
}};

const uint8_t* CellAt(const uint8_t* frame, int column, int row)
{
    // Columns and rows count from 1, and a cell is two bytes, the character and then its
    // attribute. With 80 columns, column 55 of row 7 starts at (6 * 80 + 54) * 2 = byte 1068.
    return frame + static_cast<std::size_t>(((row - 1) * platform::kScreenColumns + (column - 1)) * 2);
}

std::string Trimmed(std::string text)
{
    const std::size_t first = text.find_first_not_of(' ');
    // Text of blanks alone must stop here, as substr would throw when given npos as its start.
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string TextAt(const uint8_t* frame, int column, int row, int width)
{
    std::string text;
    for (int i = 0; i < width && column + i <= platform::kScreenColumns; ++i) {
        text += static_cast<char>(*CellAt(frame, column + i, row));
    }
    return text;
}

TestKind ReadTest(const uint8_t* frame)
{
    const std::string title = consoles::ScreenRowWords(frame, kTitleRow);
    if (title.find("COMPREHENSIVE TEST") != std::string::npos) {
        return TestKind::kComprehensive;
    }
    if (title.find("QUICK TEST") != std::string::npos) {
        return TestKind::kQuick;
    }
    return TestKind::kNone;
}

std::string RunningLabel(const uint8_t* frame)
{
    for (int row = kFirstItemRow; row <= kLastItemRow; ++row) {
        std::string label;
        for (int column = kLabelColumn; column <= platform::kScreenColumns; ++column) {
            const uint8_t* cell = CellAt(frame, column, row);
            // The label ends at the first cell in another colour. A row whose first label cell is
            // not highlighted gives an empty label, and the search goes on to the next row.
            if (cell[1] != kRunningLabel) {
                break;
            }
            label += static_cast<char>(cell[0]);
        }
        if (!label.empty()) {
            return Trimmed(label);
        }
    }
    return {};
}

int PaintedCells(const uint8_t* frame, int row, int firstColumn, int cells)
{
    int painted = 0;
    for (int column = firstColumn; column < firstColumn + cells; ++column) {
        painted += CellAt(frame, column, row)[1] == kPaintedCell ? 1 : 0;
    }
    return painted;
}

void ReadPhase(const uint8_t* frame, ScreenProgress& progress)
{
    const std::string label = RunningLabel(frame);
    for (const PhaseShare& phase : kPhases) {
        // An empty label matches no entry, so phase stays empty and phasePercent unset.
        if (!label.starts_with(phase.labelStart)) {
            continue;
        }
        progress.phase = phase.shortName;
        if (phase.cells > 0) {
            const int row =
                progress.test == TestKind::kQuick ? diag::kQuickBarRow : diag::kComprehensiveBarRow;
            // The division rounds down, so 100 appears only when the whole share is painted: 3 of
            // 7 cells give 42. The check for cells above keeps the divisor from being 0.
            progress.phasePercent =
                PaintedCells(frame, row, phase.firstColumn, phase.cells) * 100 / phase.cells;
        }
        return;
    }
}

bool ShowsQuitQuestion(const uint8_t* frame)
{
    for (int row = 1; row <= platform::kScreenRows; ++row) {
        if (consoles::ScreenRowWords(frame, row).find("Are you sure you want to quit?") !=
            std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace

ScreenProgress ReadScreenProgress(const uint8_t* frame)
{
    ScreenProgress progress;
    progress.test = ReadTest(frame);
    // Looked for before the return below, so the question is reported even when no test title is
    // on the screen.
    progress.askingToQuit = ShowsQuitQuestion(frame);
    if (progress.test == TestKind::kNone) {
        return progress;
    }
    // The caption in columns 40 to 51 must be there before the fields are read, else other text at
    // those places would pass for a model and serial number.
    if (TextAt(frame, kModelColumn - 15, kModelRow, 12) == "Model Number") {
        progress.model = Trimmed(TextAt(frame, kModelColumn, kModelRow, kModelWidth));
        progress.serial = Trimmed(TextAt(frame, kSerialColumn, kSerialRow, kSerialWidth));
    }
    ReadPhase(frame, progress);
    return progress;
}

}  // namespace shelf
