// What the console sends where the terminal is the Linux console: glyphs
// beyond ASCII from its PC character set, read back here as the kernel's
// console reads bytes (CSI 11 m enters the set, CSI 10 m, SI and SO leave
// it; in it every byte from 0x80 on is its code page 437 glyph, outside it
// UTF-8 is decoded). Every glyph drawn must arrive as itself, no control
// byte that the set would show may reach it, and the set must be off when
// the terminal is given back. Where the terminal is not known to be the
// Linux console, the set is never entered.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "consoles/cp437.h"
#include "tests/support/terminal_output.h"

namespace {

constexpr char kEscape = '\x1b';
constexpr char kShiftOut = '\x0e';
constexpr char kShiftIn = '\x0f';
constexpr uint8_t kShade = 0xB1;
constexpr int kShadeCells = 60;
constexpr int kTop = 5;
constexpr int kBottom = 12;
constexpr int kSideRows = kBottom - kTop - 1;
const std::string kEnterPcCharset = "\x1b[11m";

// The glyphs the bytes show, in the order they arrive, as the Linux console
// reads them; a fault of the stream is kept in `fault`.
struct ConsoleReading {
    std::map<std::string, int> glyphs;
    std::string fault;
    bool inPcCharsetAtEnd = false;
    int pcBytes = 0;
};

// The length of a control sequence (ESC [ ... final) at `at`, its
// parameters and final byte.
std::size_t ControlSequence(const std::string& bytes, std::size_t at, std::string& parameters, char& final)
{
    std::size_t end = at + 2;
    while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) {
        ++end;
    }
    parameters = bytes.substr(at + 2, end - at - 2);
    final = end < bytes.size() ? bytes[end] : '\0';
    return end + 1 - at;
}

// A select-graphic-rendition's effect on the set: 11 enters it, 10 leaves.
void TakeRendition(const std::string& parameters, bool& inPcCharset)
{
    std::size_t start = 0;
    while (start <= parameters.size()) {
        const std::size_t end = std::min(parameters.find(';', start), parameters.size());
        const std::string value = parameters.substr(start, end - start);
        if (value == "11") {
            inPcCharset = true;
        } else if (value == "10") {
            inPcCharset = false;
        }
        start = end + 1;
    }
}

std::size_t Utf8Length(uint8_t lead)
{
    if (lead >= 0xF0) {
        return 4;
    }
    return lead >= 0xE0 ? 3 : 2;
}

ConsoleReading ReadAsLinuxConsole(const std::string& bytes)
{
    ConsoleReading reading;
    bool inPc = false;
    for (std::size_t at = 0; at < bytes.size() && reading.fault.empty();) {
        const auto byte = static_cast<uint8_t>(bytes[at]);
        if (bytes[at] == kEscape && at + 1 < bytes.size() && bytes[at + 1] == '[') {
            std::string parameters;
            char final = '\0';
            at += ControlSequence(bytes, at, parameters, final);
            if (final == 'm' && !parameters.starts_with('?')) {
                TakeRendition(parameters, inPc);
            }
        } else if (bytes[at] == kEscape) {
            // ESC ( B and ESC ) 0 choose a table; other escapes are two bytes.
            at += at + 1 < bytes.size() && (bytes[at + 1] == '(' || bytes[at + 1] == ')') ? 3 : 2;
        } else if (bytes[at] == kShiftIn || bytes[at] == kShiftOut) {
            inPc = false;
            ++at;
        } else if (byte < 0x20) {
            if (inPc && byte != '\r' && byte != '\n' && byte != '\b') {
                reading.fault = "control byte " + std::to_string(byte) + " in the PC character set";
            }
            ++at;
        } else if (inPc) {
            if (byte == 0x7F || byte == 0x9B) {
                reading.fault = "byte " + std::to_string(byte) + " in the PC character set";
            }
            ++reading.glyphs[consoles::Cp437ToUtf8(byte)];
            reading.pcBytes += byte >= 0x80 ? 1 : 0;
            ++at;
        } else if (byte < 0x80) {
            ++reading.glyphs[std::string(1, bytes[at])];
            ++at;
        } else {
            const std::size_t length = Utf8Length(byte);
            const std::string glyph = bytes.substr(at, length);
            bool valid = byte >= 0xC0 && glyph.size() == length;
            for (std::size_t i = 1; i < glyph.size(); ++i) {
                valid = valid && (static_cast<uint8_t>(glyph[i]) & 0xC0) == 0x80;
            }
            if (!valid) {
                reading.fault = "broken UTF-8 at byte " + std::to_string(at);
            }
            ++reading.glyphs[glyph];
            at += length;
        }
    }
    reading.inPcCharsetAtEnd = inPc;
    reading.glyphs.erase(" ");
    return reading;
}

struct Cell {
    int column;
    int row;
    uint8_t code;
    uint8_t attribute;
};

// A shaded row, a double-framed window whose title and text change the
// attributes (bright, blinking: the linux entry sends sgr with SI for
// them), and glyphs the set lacks or would take as a control (☺ ► ⌂ ¢)
// among those it has.
std::vector<Cell> Screen()
{
    std::vector<Cell> cells;
    for (int column = 10; column < 10 + kShadeCells; ++column) {
        cells.push_back({column, 2, kShade, 0x17});
    }
    constexpr int kLeft = 20;
    constexpr int kRight = 50;
    for (int row = kTop; row <= kBottom; ++row) {
        const bool edge = row == kTop || row == kBottom;
        cells.push_back({kLeft, row, static_cast<uint8_t>(row == kTop ? 0xC9 : edge ? 0xC8 : 0xBA), 0x1F});
        cells.push_back({kRight, row, static_cast<uint8_t>(row == kTop ? 0xBB : edge ? 0xBC : 0xBA), 0x1F});
        for (int column = kLeft + 1; column < kRight && edge; ++column) {
            cells.push_back({column, row, 0xCD, 0x1F});
        }
    }
    const std::string title = "Title";
    for (std::size_t i = 0; i < title.size(); ++i) {
        cells.push_back({30 + static_cast<int>(i), kTop, static_cast<uint8_t>(title[i]), 0x9E});
    }
    const std::vector<uint8_t> mixed = {0xDA, 0x01, 0xC4, 0x10, 0xC4, 0x7F, 0xB3, 0x9B, 0xB0, 'A', 0xDB};
    for (std::size_t i = 0; i < mixed.size(); ++i) {
        cells.push_back({22 + static_cast<int>(i), 8, mixed[i], static_cast<uint8_t>(i % 2 ? 0x1E : 0x1F)});
    }
    // The same among shades long enough to be sent from the set.
    int column = 0;
    for (const uint8_t odd : {0x01, 0x10, 0x7F, 0x9B}) {
        for (int i = 0; i < 10; ++i) {
            cells.push_back({column++, 20, kShade, 0x17});
        }
        cells.push_back({column++, 20, odd, 0x17});
    }
    return cells;
}

// The glyphs on the screen once every cell is drawn (the title stands on
// the frame).
std::map<std::string, int> DrawnGlyphs(const std::vector<Cell>& cells)
{
    std::map<std::pair<int, int>, uint8_t> screen;
    for (const Cell& cell : cells) {
        screen[{cell.row, cell.column}] = cell.code;
    }
    std::map<std::string, int> glyphs;
    for (const auto& [place, code] : screen) {
        ++glyphs[consoles::Cp437ToUtf8(code)];
    }
    return glyphs;
}

struct Terminal {
    const char* term;
    // HDVX_LINUX_CONSOLE, or null.
    const char* declared;
    bool pcCharset;
};

std::ostream& operator<<(std::ostream& out, const Terminal& terminal)
{
    return out << terminal.term << " HDVX_LINUX_CONSOLE=" << (terminal.declared ? terminal.declared : "unset");
}

class LinuxConsoleBytes : public ::testing::TestWithParam<Terminal> {
protected:
    std::optional<std::string> Draw()
    {
        const Terminal& terminal = GetParam();
        if (terminal.declared != nullptr) {
            setenv("HDVX_LINUX_CONSOLE", terminal.declared, 1);
        }
        const std::vector<Cell> cells = Screen();
        std::optional<std::string> output =
            support::TerminalOutput(terminal.term, [&](consoles::TerminalConsole& console) {
                for (const Cell& cell : cells) {
                    support::PutConsoleCell(console, cell.column, cell.row, cell.code, cell.attribute);
                }
                console.Refresh();
            });
        unsetenv("HDVX_LINUX_CONSOLE");
        return output;
    }
};

TEST_P(LinuxConsoleBytes, EveryGlyphArrivesAsItselfAndTheSetIsLeftAtTheEnd)
{
    const std::optional<std::string> output = Draw();
    ASSERT_TRUE(output) << "no run under a pseudo-terminal";
    const ConsoleReading reading = ReadAsLinuxConsole(*output);
    EXPECT_EQ(reading.fault, "");
    EXPECT_FALSE(reading.inPcCharsetAtEnd);
    EXPECT_EQ(reading.glyphs, DrawnGlyphs(Screen()));
    if (GetParam().pcCharset) {
        // The shade row in one byte a cell, and the frame's sides too.
        EXPECT_NE(output->find(kEnterPcCharset + std::string(kShadeCells, static_cast<char>(kShade))),
                  std::string::npos);
        EXPECT_GE(reading.pcBytes, kShadeCells + 2 * kSideRows);
    } else {
        EXPECT_EQ(output->find(kEnterPcCharset), std::string::npos);
        EXPECT_EQ(reading.pcBytes, 0);
    }
}

// Only a terminal that is the Linux console, by its name and its device or
// as declared, gets the set: a pseudo-terminal is none by itself, and
// putty's entry has the set's switches but not the console's meaning of
// them.
INSTANTIATE_TEST_SUITE_P(Terminals, LinuxConsoleBytes,
                         ::testing::Values(Terminal{"linux", "1", true}, Terminal{"linux-basic", "1", true},
                                           Terminal{"linux", nullptr, false}, Terminal{"linux", "0", false},
                                           Terminal{"putty", "1", false}));

}  // namespace
