// A test screen built cell by cell at the places where HDVX's test screens
// put their words, bar cells and highlights (1-based column and row).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace shelf_test {

struct ScreenFrame {
    uint8_t cells[platform::kTextBufferBytes] = {};

    ScreenFrame()
    {
        for (std::size_t i = 0; i < sizeof cells; i += 2) {
            cells[i] = ' ';
            cells[i + 1] = 0x07;
        }
    }

    ScreenFrame& Text(int column, int row, const std::string& text, uint8_t attribute = 0x20)
    {
        for (std::size_t i = 0; i < text.size(); ++i) {
            uint8_t* cell = At(column + static_cast<int>(i), row);
            cell[0] = static_cast<uint8_t>(text[i]);
            cell[1] = attribute;
        }
        return *this;
    }

    // Painted progress cells: blanks in 0x99.
    ScreenFrame& Painted(int row, int firstColumn, int count)
    {
        return Text(firstColumn, row, std::string(static_cast<std::size_t>(count), ' '), 0x99);
    }

    uint8_t* At(int column, int row) { return cells + ((row - 1) * 80 + (column - 1)) * 2; }
};

}  // namespace shelf_test
