// The cells of a text buffer that differ from those last drawn. The painter
// reads the buffer while HDVX may be writing it, so each cell is read once:
// what is drawn is what is recorded as shown. A cell that HDVX writes while
// it is being drawn then differs again and is drawn on the next pass,
// instead of being recorded as shown with bytes the terminal never got.
#pragma once

#include <cstddef>
#include <cstdint>

namespace consoles {

struct CellBytes {
    uint8_t code;
    uint8_t attribute;
};

// draw(column, row, cell) for each changed cell, row by row; shown holds
// the cells as drawn afterwards. Both buffers hold rows x columns cells of
// two bytes, code and attribute.
template <class Draw>
void DrawChangedCells(const uint8_t* cells, uint8_t* shown, int rows, int columns, Draw&& draw)
{
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const std::size_t offset = static_cast<std::size_t>(row * columns + column) * 2;
            const CellBytes cell{cells[offset], cells[offset + 1]};
            if (cell.code != shown[offset] || cell.attribute != shown[offset + 1]) {
                draw(column, row, cell);
                shown[offset] = cell.code;
                shown[offset + 1] = cell.attribute;
            }
        }
    }
}

}  // namespace consoles
