// The cells of the 80 x 25 text screen of the installed console, by 1-based
// column x and row y.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace support {

struct Cell {
    uint8_t character;
    uint8_t attribute;
};

inline Cell CellIn(const uint8_t* textBuffer, int x, int y)
{
    const uint8_t* cell = textBuffer + static_cast<std::ptrdiff_t>(((y - 1) * 80 + (x - 1)) * 2);
    return {cell[0], cell[1]};
}

inline uint8_t CharAt(int x, int y) { return CellIn(platform::TextBuffer(), x, y).character; }

inline uint8_t AttrAt(int x, int y) { return CellIn(platform::TextBuffer(), x, y).attribute; }

inline std::string TextAt(int x, int y, std::size_t length)
{
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        text += static_cast<char>(CharAt(x + static_cast<int>(i), y));
    }
    return text;
}

}  // namespace support
