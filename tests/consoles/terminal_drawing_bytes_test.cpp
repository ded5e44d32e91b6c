// What the console sends for the drawings HDVX makes most: rows of shade,
// through the terminal's line-drawing set where the terminal draws it in
// UTF-8 and as Unicode where it does not, a window that grows a column on
// each side a step, whose sides go down one side and then the other, and a
// window's rows, whose cells go out look by look rather than colour after
// colour along each row.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/terminal_output.h"

namespace {

constexpr uint8_t kShade = 0xB1;
constexpr uint8_t kShadeAttr = 0x17;
constexpr int kShadeCells = 60;

struct ShadeCase {
    const char* term;
    // NCURSES_NO_UTF8_ACS, or null.
    const char* noLineDrawing;
    bool lineDrawing;
};

std::ostream& operator<<(std::ostream& out, const ShadeCase& shade)
{
    return out << shade.term << (shade.noLineDrawing != nullptr ? " NCURSES_NO_UTF8_ACS" : "");
}

std::string Repeated(const std::string& text, int count)
{
    std::string repeated;
    for (int i = 0; i < count; ++i) {
        repeated += text;
    }
    return repeated;
}

class ShadeRow : public ::testing::TestWithParam<ShadeCase> {};

TEST_P(ShadeRow, GoesOutAsTheLineDrawingLetterRepeatedOnlyWhereTheTerminalDrawsIt)
{
    const ShadeCase& shade = GetParam();
    if (shade.noLineDrawing != nullptr) {
        setenv("NCURSES_NO_UTF8_ACS", shade.noLineDrawing, 1);
    }
    const std::optional<std::string> output =
        support::TerminalOutput(shade.term, [](consoles::TerminalConsole& console) {
            for (int column = 10; column < 10 + kShadeCells; ++column) {
                support::PutConsoleCell(console, column, 5, kShade, kShadeAttr);
            }
            console.Refresh();
        });
    unsetenv("NCURSES_NO_UTF8_ACS");
    ASSERT_TRUE(output) << "no run under a pseudo-terminal";
    if (shade.lineDrawing) {
        // xterm's switch into the set; the letter and its repeat.
        const std::size_t into = output->find("\x1b(0");
        EXPECT_NE(into, std::string::npos);
        EXPECT_NE(output->find("a\x1b[59b", into), std::string::npos);
        EXPECT_EQ(output->find("▒"), std::string::npos);
        // Once the terminal is given back (out of the alternate screen),
        // the set is never switched on again.
        const std::size_t givenBack = output->find("\x1b[?1049l");
        ASSERT_NE(givenBack, std::string::npos);
        EXPECT_EQ(output->find("\x1b(0", givenBack), std::string::npos);
    } else {
        EXPECT_NE(output->find(Repeated("▒", kShadeCells)), std::string::npos);
        // The switch into the set of these terminals.
        EXPECT_EQ(output->find('\x0e'), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, ShadeRow,
                         ::testing::Values(ShadeCase{"xterm-256color", nullptr, true},
                                           ShadeCase{"xterm-256color", "1", false},
                                           ShadeCase{"linux", nullptr, false},
                                           ShadeCase{"tmux-256color", nullptr, false},
                                           ShadeCase{"screen-256color", nullptr, false}));

constexpr int kTop = 6;
constexpr int kBottom = 18;
constexpr int kRows = kBottom - kTop + 1;
constexpr int kSteps = 10;
// Down a side a row costs the side's two cells, two steps back and one down
// (4 + 3 bytes); across every row it would take a column move too.
constexpr double kMostBytesPerRow = 16;

void PutWindow(consoles::TerminalConsole& console, int left, int right)
{
    constexpr uint8_t kAttr = 0x1F;
    for (int row = kTop; row <= kBottom; ++row) {
        const bool edge = row == kTop || row == kBottom;
        const uint8_t leftCorner = row == kTop ? 0xC9 : 0xC8;
        const uint8_t rightCorner = row == kTop ? 0xBB : 0xBC;
        support::PutConsoleCell(console, left, row, edge ? leftCorner : 0xBA, kAttr);
        support::PutConsoleCell(console, right, row, edge ? rightCorner : 0xBA, kAttr);
        for (int column = left + 1; column < right; ++column) {
            support::PutConsoleCell(console, column, row, edge ? 0xCD : ' ', kAttr);
        }
    }
}

std::size_t GrowingWindowBytes(const char* term, int steps)
{
    const std::optional<std::string> output =
        support::TerminalOutput(term, [&](consoles::TerminalConsole& console) {
            for (int row = 0; row < 24; ++row) {
                for (int column = 0; column < 80; ++column) {
                    support::PutConsoleCell(console, column, row, kShade, kShadeAttr);
                }
            }
            PutWindow(console, 30, 49);
            console.Refresh();
            for (int step = 1; step <= steps; ++step) {
                PutWindow(console, 30 - step, 49 + step);
                console.Refresh();
            }
        });
    return output ? output->size() : 0;
}

class GrowingWindow : public ::testing::TestWithParam<const char*> {};

TEST_P(GrowingWindow, WritesEachSideDownItsColumn)
{
    const std::size_t none = GrowingWindowBytes(GetParam(), 0);
    ASSERT_GT(none, 0u) << "no run under a pseudo-terminal";
    const std::size_t grown = GrowingWindowBytes(GetParam(), kSteps);
    EXPECT_LE(static_cast<double>(grown - none) / (kSteps * kRows), kMostBytesPerRow);
}

INSTANTIATE_TEST_SUITE_P(Terminals, GrowingWindow,
                         ::testing::Values("xterm-256color", "linux", "tmux-256color"));

// Rows that each hold the same five looks in the same order, as a window on
// a shaded background does: shade, frame, text, frame, shadow, shade.
void PutWindowRows(consoles::TerminalConsole& console)
{
    constexpr uint8_t kFrameAttr = 0x78;
    constexpr uint8_t kTextAttr = 0x20;
    constexpr uint8_t kShadowAttr = 0x07;
    for (int row = 2; row < 22; ++row) {
        int column = 0;
        const auto put = [&](uint8_t code, uint8_t attribute, int count) {
            for (int i = 0; i < count; ++i) {
                support::PutConsoleCell(console, column++, row, code, attribute);
            }
        };
        put(kShade, kShadeAttr, 4);
        put(0xB3, kFrameAttr, 1);
        put('T', kTextAttr, 60);
        put(0xB3, kFrameAttr, 1);
        put(' ', kShadowAttr, 2);
        put(kShade, kShadeAttr, 12);
    }
}

// The attribute changes of the output: each unbroken series of SGR
// sequences and shifts.
int AttributeChanges(const std::string& output)
{
    int changes = 0;
    bool inChange = false;
    for (std::size_t at = 0; at < output.size();) {
        std::size_t end = at;
        if (output.compare(at, 2, "\x1b[") == 0) {
            end = output.find_first_not_of("0123456789;", at + 2);
        }
        const bool sgr = end != at && end < output.size() && output[end] == 'm';
        const bool shift = output[at] == '\x0e' || output[at] == '\x0f';
        if ((sgr || shift) && !inChange) {
            ++changes;
        }
        inChange = sgr || shift;
        at = sgr ? end + 1 : at + 1;
    }
    return changes;
}

class LookOrder : public ::testing::TestWithParam<const char*> {};

// Colour after colour along each row would take five changes a row, a
// hundred in all.
TEST_P(LookOrder, CellsOfOneLookGoOutTogether)
{
    constexpr int kLooks = 4;
    constexpr int kMostChangesPerLook = 3;
    const std::optional<std::string> output =
        support::TerminalOutput(GetParam(), [](consoles::TerminalConsole& console) {
            PutWindowRows(console);
            console.Refresh();
        });
    ASSERT_TRUE(output) << "no run under a pseudo-terminal";
    EXPECT_LE(AttributeChanges(*output), kLooks * kMostChangesPerLook);
}

INSTANTIATE_TEST_SUITE_P(Terminals, LookOrder,
                         ::testing::Values("xterm-256color", "linux", "tmux-256color"));

}  // namespace
