// Cell writes of the console layer that the window code builds on.
#pragma once

#include <cstdint>

namespace console {

// Writes one character in the current attribute at (x, y) through the
// cursor. The last cell of the screen is stored directly, so that filling it
// never scrolls; cells outside the screen are not written.
void WriteAt(int x, int y, uint8_t character);

// Writes a text from (x, y) on, one cell per byte, in the current attribute.
void WriteTextAt(int x, int y, const char* text);

}  // namespace console
