// What a progress cell costs on the terminal: the attributes the terminal
// already shows are not sent again, and the cursor is moved only when the
// cell is not where it stands.
#include <gtest/gtest.h>

#include "tests/support/progress_bytes.h"

namespace {

constexpr int kCells = 20;
constexpr double kInPlaceBound = 16;
constexpr double kMovedBound = 24;

class ProgressCellBytes : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        ASSERT_GT(support::ProgressRunBytes(GetParam(), 0, false), 0u)
            << "no run under a pseudo-terminal";
    }
};

TEST_P(ProgressCellBytes, NextToTheLastCellDrawn)
{
    EXPECT_LE(support::BytesPerProgressCell(GetParam(), kCells, false), kInPlaceBound);
}

TEST_P(ProgressCellBytes, WithACursorMove)
{
    EXPECT_LE(support::BytesPerProgressCell(GetParam(), kCells, true), kMovedBound);
}

INSTANTIATE_TEST_SUITE_P(Terminals, ProgressCellBytes,
                         ::testing::Values("xterm-256color", "linux", "tmux-256color",
                                           "screen-256color"));

}  // namespace
