// What the terminal shows is what was drawn: tmux runs a program that draws
// a series of screens through the terminal console (runs of shades, blanks
// in colour, frames, scattered cells: every kind of run and cursor move the
// console writes), and each screen read back from the pane, glyph by glyph
// with its colours and blink, must be the screen drawn. Blanks show only
// their background, so only that is compared for them. Where the text
// cursor shows, the terminal's cursor must stand on it.
#include <array>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/styled_pane.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_file.h"
#include "tests/support/tmux_session.h"

namespace {

#ifndef HDVX_TERMINAL_FRAMES
#define HDVX_TERMINAL_FRAMES ""
#endif

constexpr int kFrames = 4;
constexpr int kColumns = 80;
constexpr int kRows = 25;

// The ANSI colour number of each PC colour (the two orders differ).
constexpr std::array<int, 8> kAnsiColour = {0, 4, 2, 6, 1, 5, 3, 7};

struct Terminal {
    const char* term;
    int width;
    int height;
    // 16 colours; with 8, bright foregrounds show as bold.
    bool sixteenColours;
};

std::ostream& operator<<(std::ostream& out, const Terminal& terminal)
{
    return out << terminal.term << " " << terminal.width << "x" << terminal.height;
}

struct DrawnCell {
    std::string glyph;
    int attribute;
};

// The screen dump's 25 rows of glyphs and 25 rows of hex attributes.
std::vector<std::vector<DrawnCell>> DrawnScreen(const std::string& dump)
{
    const std::vector<std::string> lines = support::Lines(dump);
    std::vector<std::vector<DrawnCell>> screen;
    if (lines.size() < 2 * kRows + 1) {
        return screen;
    }
    for (int row = 0; row < kRows; ++row) {
        const std::vector<support::PaneCell> glyphs = support::StyledPaneCells(lines[row])[0];
        const std::string& attributes = lines[kRows + 1 + row];
        std::vector<DrawnCell> cells;
        for (std::size_t column = 0; column < glyphs.size() && 2 * column + 1 < attributes.size();
             ++column) {
            cells.push_back(
                {glyphs[column].glyph, std::stoi(attributes.substr(2 * column, 2), nullptr, 16)});
        }
        screen.push_back(cells);
    }
    return screen;
}

std::string Describe(const support::PaneCell& cell)
{
    std::ostringstream out;
    out << "\"" << cell.glyph << "\" fg " << cell.foreground << " bg " << cell.background
        << (cell.bold ? " bold" : "") << (cell.blink ? " blink" : "");
    return out.str();
}

// The differences of the pane from the drawn screen, at most a few; empty
// when there are none.
std::string Differences(const std::vector<std::vector<DrawnCell>>& drawn,
                        const std::vector<std::vector<support::PaneCell>>& pane, bool sixteenColours)
{
    std::ostringstream out;
    int found = 0;
    for (int row = 0; row < kRows && found < 5; ++row) {
        for (int column = 0; column < kColumns && found < 5; ++column) {
            const DrawnCell& want = drawn[row][column];
            support::PaneCell expected;
            expected.glyph = want.glyph;
            expected.background = kAnsiColour[(want.attribute >> 4) & 7];
            const bool bright = (want.attribute & 0x08) != 0;
            expected.foreground = kAnsiColour[want.attribute & 7] + (bright && sixteenColours ? 8 : 0);
            expected.bold = bright && !sixteenColours;
            expected.blink = (want.attribute & 0x80) != 0;
            const bool present =
                row < static_cast<int>(pane.size()) && column < static_cast<int>(pane[row].size());
            const support::PaneCell shown = present ? pane[row][column] : support::PaneCell{};
            const bool blank = want.glyph == " ";
            const bool same = shown.glyph == expected.glyph && shown.background == expected.background &&
                              (blank || (shown.foreground == expected.foreground &&
                                         shown.bold == expected.bold && shown.blink == expected.blink));
            if (!same) {
                out << "row " << row + 1 << " column " << column + 1 << ": drawn " << Describe(expected)
                    << ", shown " << Describe(shown) << "\n";
                ++found;
            }
        }
    }
    return out.str();
}

class TerminalReadBack : public ::testing::TestWithParam<Terminal> {
protected:
    void SetUp() override
    {
        if (!support::TmuxAvailable() || std::string(HDVX_TERMINAL_FRAMES).empty()) {
            GTEST_SKIP() << "tmux or the frames program is missing";
        }
        m_dir = std::make_unique<support::TempDir>("hdvx-read-back");
        ASSERT_FALSE(m_dir->Path().empty());
        m_tmux = std::make_unique<support::TmuxSession>("hdvx-read-back");
    }

    std::string Path(const std::string& file) const { return m_dir->Path(file); }

    // The session ends before its directory goes.
    std::unique_ptr<support::TempDir> m_dir;
    std::unique_ptr<support::TmuxSession> m_tmux;
};

TEST_P(TerminalReadBack, EveryScreenShowsWhatWasDrawn)
{
    const Terminal& terminal = GetParam();
    m_tmux->Start(terminal.width, terminal.height,
                  std::string("TERM=") + terminal.term + " " + HDVX_TERMINAL_FRAMES + " " +
                      m_dir->Path() + "; echo $? > " + Path("status") + "; sleep 60");
    for (int frame = 0; frame < kFrames; ++frame) {
        const std::string dumpPath = Path(std::to_string(frame));
        ASSERT_TRUE(support::WaitUntil([&] { return !support::ReadFile(dumpPath).empty(); }))
            << "screen " << frame << " never drawn; " << m_tmux->Pane();
        const auto drawn = DrawnScreen(support::ReadFile(dumpPath));
        ASSERT_EQ(drawn.size(), static_cast<std::size_t>(kRows));
        std::string differences;
        support::WaitUntil([&] {
            // -N: blanks in colour at the end of a line are cells too.
            const std::string pane = m_tmux->Tmux("capture-pane -N -e -p -t t");
            differences = Differences(drawn, support::StyledPaneCells(pane), terminal.sixteenColours);
            return differences.empty();
        });
        EXPECT_EQ(differences, "") << "screen " << frame;
        const std::string dump = support::ReadFile(dumpPath);
        const std::size_t cursor = dump.find("cursor ");
        if (cursor != std::string::npos) {
            int column = 0;
            int row = 0;
            std::istringstream(dump.substr(cursor + 7)) >> column >> row;
            EXPECT_EQ(m_tmux->Display("#{cursor_x} #{cursor_y}"),
                      std::to_string(column) + " " + std::to_string(row) + "\n")
                << "screen " << frame;
        }
        m_tmux->SendKeys("Space");
    }
    ASSERT_TRUE(support::WaitUntil([&] { return !support::ReadFile(Path("status")).empty(); }));
    EXPECT_EQ(support::ReadFile(Path("status")), "0\n");
}

// The terminal's own size decides whether a run may be erased to the end of
// the line and whether the last cell is the terminal's last.
INSTANTIATE_TEST_SUITE_P(Terminals, TerminalReadBack,
                         ::testing::Values(Terminal{"xterm-256color", 100, 30, true},
                                           Terminal{"xterm-256color", 80, 25, true},
                                           Terminal{"linux", 100, 30, false},
                                           Terminal{"linux", 80, 25, false},
                                           Terminal{"tmux-256color", 100, 30, true},
                                           Terminal{"screen-256color", 80, 25, true}));

}  // namespace
