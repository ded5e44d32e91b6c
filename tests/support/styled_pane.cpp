/*
 * Turns captured terminal text into rows of styled cells in a single pass. StyledPaneCells carries
 * a running style and a line-drawing flag: a sequence ending in m changes the style through
 * Parameters and ApplySgr, other sequences are skipped, and shift bytes set the flag. Everything
 * else becomes a cell that copies the style and gets its glyph from ShownGlyph.
 */
#include "tests/support/styled_pane.h"

#include <cstdlib>
#include <iterator>
#include <sstream>

namespace support {

namespace {

// Lifts the bright codes onto colours 8 to 15: 94 becomes 94 - 90 + 8 = 12.
constexpr int kBrightOffset = 8;

// tmux marks the cells drawn from the VT100 line-drawing set with shift out
// and shift in around their letters; it shows them as these glyphs, for
// the letters from '`' on.
constexpr const char* kLineDrawingGlyphs[] = {"◆", "▒", "␉", "␌", "␍", "␊", "°", "±", "␤", "␋", "┘",
                                              "┐", "┌", "└", "┼", "⎺", "⎻", "─", "⎼", "⎽", "├", "┤",
                                              "┴", "┬", "│", "≤", "≥", "π", "≠", "£", "·"};
constexpr char kFirstLineDrawingLetter = '`';
constexpr char kShiftOut = '\x0e';
constexpr char kShiftIn = '\x0f';

// An empty field reads as 0, and empty text gives a single 0, because a sequence without
// parameters means reset. "1;31" gives 1 and 31.
std::vector<int> Parameters(const std::string& text)
{
    std::vector<int> numbers;
    std::stringstream stream(text);
    std::string number;
    while (std::getline(stream, number, ';')) {
        numbers.push_back(std::atoi(number.c_str()));
    }
    if (numbers.empty()) {
        numbers.push_back(0);
    }
    return numbers;
}

// Numbers apply from left to right on top of the present style, so a 0 wipes only what came before
// it. Unknown numbers are ignored.
void ApplySgr(const std::vector<int>& numbers, PaneCell& style)
{
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const int n = numbers[i];
        if (n == 0) {
            style = PaneCell{};
        } else if (n == 1) {
            style.bold = true;
        } else if (n == 22) {
            style.bold = false;
        } else if (n == 5) {
            style.blink = true;
        } else if (n == 25) {
            style.blink = false;
        } else if (n >= 30 && n <= 37) {
            style.foreground = n - 30;
        } else if (n == 39) {
            style.foreground = -1;
        } else if (n >= 40 && n <= 47) {
            style.background = n - 40;
        } else if (n == 49) {
            style.background = -1;
        } else if (n >= 90 && n <= 97) {
            style.foreground = n - 90 + kBrightOffset;
        } else if (n >= 100 && n <= 107) {
            style.background = n - 100 + kBrightOffset;
        } else if ((n == 38 || n == 48) && i + 2 < numbers.size() && numbers[i + 1] == 5) {
            (n == 38 ? style.foreground : style.background) = numbers[i + 2];
            // Steps over the 5 and the colour number. Otherwise 38;5;1 would also switch on blink
            // for the 5 and bold for the 1.
            i += 2;
        }
    }
}

// The UTF-8 lead byte tells the length: 0xE2 gives 3. A stray continuation byte counts as 1, so
// the scan still moves on.
std::size_t GlyphLength(unsigned char lead)
{
    if (lead >= 0xF0) {
        return 4;
    }
    if (lead >= 0xE0) {
        return 3;
    }
    return lead >= 0xC0 ? 2 : 1;
}

std::string ShownGlyph(const std::string& glyph, bool lineDrawing)
{
    // 'q' is 17 past '`' and shows as "─". A byte below '`' gives a negative difference that wraps
    // to a huge index, so the test for it comes before any lookup.
    const auto index = static_cast<std::size_t>(glyph[0] - kFirstLineDrawingLetter);
    if (!lineDrawing || glyph.size() != 1 || glyph[0] < kFirstLineDrawingLetter ||
        index >= std::size(kLineDrawingGlyphs)) {
        return glyph;
    }
    return kLineDrawingGlyphs[index];
}

}  // namespace

// Empty input gives one empty row, and a final newline leaves an empty row at the end.
std::vector<std::vector<PaneCell>> StyledPaneCells(const std::string& capture)
{
    std::vector<std::vector<PaneCell>> rows(1);
    PaneCell style;
    bool lineDrawing = false;
    std::size_t i = 0;
    while (i < capture.size()) {
        if (capture[i] == '\n') {
            rows.emplace_back();
            ++i;
        } else if (capture.compare(i, 2, "\x1b[") == 0) {
            const std::size_t end = capture.find_first_of("ABCDEFGHJKSTfmhl", i + 2);
            // A sequence cut off by the end of the text stops the scan; the rows read so far are
            // returned.
            if (end == std::string::npos) {
                break;
            }
            if (capture[end] == 'm') {
                ApplySgr(Parameters(capture.substr(i + 2, end - i - 2)), style);
            }
            i = end + 1;
        } else if (capture[i] == kShiftOut || capture[i] == kShiftIn) {
            lineDrawing = capture[i] == kShiftOut;
            ++i;
        } else {
            PaneCell cell = style;
            cell.glyph = capture.substr(i, GlyphLength(static_cast<unsigned char>(capture[i])));
            // Advances by the bytes taken from the capture, so this must precede ShownGlyph, which
            // may turn one byte into a glyph of three.
            i += cell.glyph.size();
            cell.glyph = ShownGlyph(cell.glyph, lineDrawing);
            rows.back().push_back(cell);
        }
    }
    return rows;
}

}  // namespace support
