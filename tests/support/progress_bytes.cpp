/*
 * Measures how many bytes a terminal type costs per filled cell of a progress bar. A run draws the
 * shaded bar, then fills cells one by one with a refresh after each, so that every step is sent
 * separately.
 */
#include "tests/support/progress_bytes.h"

#include <optional>
#include <string>

#include "tests/support/terminal_output.h"

namespace support {

namespace {

constexpr int kBarRow = 19;
constexpr int kBarColumn = 15;
constexpr int kBarCells = 50;
constexpr uint8_t kShade = 0xB1;
constexpr uint8_t kBarAttr = 0x2F;
constexpr uint8_t kCellAttr = 0x99;

void DrawBar(consoles::TerminalConsole& console, int cells, bool spread)
{
    for (int i = 0; i < kBarCells; ++i) {
        PutConsoleCell(console, kBarColumn + i, kBarRow, kShade, kBarAttr);
    }
    console.Refresh();
    for (int i = 0; i < cells; ++i) {
        const int step = spread ? 2 : 1;
        // Spread fills take every second cell: i = 24 lands on cell 48, and i = 25 wraps to cell
        // 0.
        PutConsoleCell(console, kBarColumn + (i * step) % kBarCells, kBarRow, ' ', kCellAttr);
        console.Refresh();
    }
}

}  // namespace

std::size_t ProgressRunBytes(const char* term, int cells, bool spread)
{
    const std::optional<std::string> output = TerminalOutput(
        term, [&](consoles::TerminalConsole& console) { DrawBar(console, cells, spread); });
    return output ? output->size() : 0;
}

double BytesPerProgressCell(const char* term, int cells, bool spread)
{
    // A run without fills gives the fixed cost to subtract.
    const std::size_t none = ProgressRunBytes(term, 0, spread);
    const std::size_t filled = ProgressRunBytes(term, cells, spread);
    return static_cast<double>(filled - none) / cells;
}

}  // namespace support
