// What a progress cell costs on the terminal: the attributes the terminal
// already shows are not sent again, and the cursor is moved only when the
// cell is not where it stands.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/progress_bytes.h"

namespace {

constexpr int kCells = 20;
constexpr double kInPlaceBound = 16;
constexpr double kMovedBound = 24;

struct Terminal {
    const char* term;
    // The Linux console itself (HDVX_LINUX_CONSOLE), with its PC character
    // set.
    bool linuxConsole;
};

std::ostream& operator<<(std::ostream& out, const Terminal& terminal)
{
    return out << terminal.term << (terminal.linuxConsole ? " console" : "");
}

class ProgressCellBytes : public ::testing::TestWithParam<Terminal> {
protected:
    void SetUp() override
    {
        if (GetParam().linuxConsole) {
            setenv("HDVX_LINUX_CONSOLE", "1", 1);
        }
        ASSERT_GT(support::ProgressRunBytes(GetParam().term, 0, false), 0u)
            << "no run under a pseudo-terminal";
    }

    void TearDown() override { unsetenv("HDVX_LINUX_CONSOLE"); }
};

TEST_P(ProgressCellBytes, NextToTheLastCellDrawn)
{
    EXPECT_LE(support::BytesPerProgressCell(GetParam().term, kCells, false), kInPlaceBound);
}

TEST_P(ProgressCellBytes, WithACursorMove)
{
    EXPECT_LE(support::BytesPerProgressCell(GetParam().term, kCells, true), kMovedBound);
}

INSTANTIATE_TEST_SUITE_P(Terminals, ProgressCellBytes,
                         ::testing::Values(Terminal{"xterm-256color", false}, Terminal{"linux", false},
                                           Terminal{"linux", true}, Terminal{"tmux-256color", false},
                                           Terminal{"screen-256color", false}));

}  // namespace
