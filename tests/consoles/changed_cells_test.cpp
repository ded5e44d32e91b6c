#include "consoles/changed_cells.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using consoles::CellBytes;
using consoles::DrawChangedCells;

constexpr int kRows = 2;
constexpr int kColumns = 3;
constexpr std::size_t kBytes = kRows * kColumns * 2;

struct Drawn {
    int column;
    int row;
    uint8_t code;
    uint8_t attribute;
};

// A pass over the buffers; during the draw of the cell at (touchColumn,
// touchRow), HDVX writes the code and attribute into that cell, as its own
// thread may while the painter draws.
std::vector<Drawn> Pass(uint8_t* cells, uint8_t* shown, int touchColumn = -1, int touchRow = -1,
                        CellBytes written = {})
{
    std::vector<Drawn> drawn;
    DrawChangedCells(cells, shown, kRows, kColumns, [&](int column, int row, CellBytes cell) {
        drawn.push_back({column, row, cell.code, cell.attribute});
        if (column == touchColumn && row == touchRow) {
            const std::size_t offset = static_cast<std::size_t>(row * kColumns + column) * 2;
            cells[offset] = written.code;
            cells[offset + 1] = written.attribute;
        }
    });
    return drawn;
}

TEST(ChangedCells, OnlyCellsThatDifferFromTheShownOnesAreDrawnInRowOrder)
{
    uint8_t cells[kBytes] = {};
    uint8_t shown[kBytes] = {};
    cells[(0 * kColumns + 1) * 2] = 'A';
    cells[(1 * kColumns + 0) * 2 + 1] = 0x1E;
    const std::vector<Drawn> drawn = Pass(cells, shown);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].column, 1);
    EXPECT_EQ(drawn[0].row, 0);
    EXPECT_EQ(drawn[0].code, 'A');
    EXPECT_EQ(drawn[1].column, 0);
    EXPECT_EQ(drawn[1].row, 1);
    EXPECT_EQ(drawn[1].attribute, 0x1E);
    EXPECT_TRUE(Pass(cells, shown).empty()) << "nothing changed since";
}

// The shade at the top left written while the painter draws the blank that
// was there: the terminal got the blank, so the next pass draws the shade.
TEST(ChangedCells, ACellWrittenWhileItIsDrawnIsDrawnAgainOnTheNextPass)
{
    uint8_t cells[kBytes] = {};
    uint8_t shown[kBytes] = {};
    for (std::size_t i = 0; i < kBytes; i += 2) {
        cells[i] = ' ';
        cells[i + 1] = 0x07;
    }
    ASSERT_EQ(Pass(cells, shown, 0, 0, CellBytes{0xB1, 0x79}).size(), kBytes / 2);
    EXPECT_EQ(shown[0], ' ');
    EXPECT_EQ(shown[1], 0x07);

    const std::vector<Drawn> again = Pass(cells, shown);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].column, 0);
    EXPECT_EQ(again[0].row, 0);
    EXPECT_EQ(again[0].code, 0xB1);
    EXPECT_EQ(again[0].attribute, 0x79);
}

}  // namespace
