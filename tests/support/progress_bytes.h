// What the terminal console sends to a terminal for the cells of a
// progress bar: a child process draws the test screen's bar under a
// pseudo-terminal of the given type, and the bytes it writes are counted.
#pragma once

#include <cstddef>

namespace support {

// Bytes the console writes in a whole run that draws the bar and then
// fills `cells` of it one refresh each: next to the last cell drawn, or
// (spread) every other cell, so that each needs a cursor move (at most 25
// then). Zero when
// no pseudo-terminal could be had.
std::size_t ProgressRunBytes(const char* term, int cells, bool spread);

// Bytes per progress cell: the difference of a run that fills `cells` and
// one that fills none.
double BytesPerProgressCell(const char* term, int cells, bool spread);

}  // namespace support
