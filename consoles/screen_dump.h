// Text forms of the 80 x 25 cell buffer: the screen dump of a headless run,
// and the words of a row.
#pragma once

#include <cstdint>
#include <string>

namespace consoles {

// 25 lines of 80 code page 437 glyphs in UTF-8, a blank line, then 25 lines
// of 80 attributes as two uppercase hex digits each; every line ends in '\n'.
std::string ScreenDump(const uint8_t* cells);

// The text of row 1..25 with frames, shades and runs of blanks reduced to
// single blanks, trimmed; empty for a row without text.
std::string ScreenRowWords(const uint8_t* cells, int row);

}  // namespace consoles
